// UCI's identity and options.
#include <string>

#include "front/uci.h"
#include "hash/hash.h"
#include "platform/build_config.h"

namespace {

bool parse_check(const std::string& value, bool* on) {
    if (equal_ignoring_case(value, "true")) {
        *on = true;
        return true;
    }
    if (equal_ignoring_case(value, "false")) {
        *on = false;
        return true;
    }
    return false;
}

// One setoption as a handler sees it; bad_value reports a value the option
// cannot take (the option is then unchanged).
struct OptionValue {
    const std::string& name;
    bool has_value;
    const std::string& value;
    void bad_value(const std::string& expected) const {
        uci_info("Invalid value for " + name + ": '" + value + "' (" + expected + ")");
    }
};

void set_hash(const OptionValue& o) {
    long long mb = 0;
    if (!o.has_value || !read_integer(o.value, UCI_HASH_RANGE.min_mb, UCI_HASH_RANGE.max_mb, &mb) ||
        !set_hash_megabytes(mb, UCI_HASH_RANGE))
        o.bad_value("a whole number of megabytes from " + std::to_string(UCI_HASH_RANGE.min_mb) + " to " +
                    std::to_string(UCI_HASH_RANGE.max_mb));
}

// Ponder is checked and otherwise ignored: the GUI sends "go ponder" when it
// wants a ponder search, and nothing else depends on it.
void set_ponder(const OptionValue& o) {
    bool on = false;
    if (!o.has_value || !parse_check(o.value, &on)) o.bad_value("true or false");
}

void set_own_book(const OptionValue& o) {
    bool on = false;
    if (!o.has_value || !parse_check(o.value, &on))
        o.bad_value("true or false");
    else
        own_book = on;
}

void set_multipv_lines(const OptionValue& o) {
    long long lines = 0;
    if (!o.has_value || !read_integer(o.value, 1, MULTIPV_MAX, &lines))
        o.bad_value("a whole number from 1 to " + std::to_string(MULTIPV_MAX));
    else
        set_multipv(static_cast<long>(lines));
}

void clear_hash_button(const OptionValue& o) {
    if (o.has_value)
        o.bad_value("a button takes no value");
    else
        clear_hash();
}

// The search's thread count for the searches that follow (none runs while
// a setoption is read).
void set_threads(const OptionValue& o) {
    long long n = 0;
    if (!o.has_value || !read_integer(o.value, 1, MAX_THREADS, &n) || !set_thread_count(static_cast<long>(n)))
        o.bad_value("a whole number of threads from 1 to " + std::to_string(MAX_THREADS));
}

// Milliseconds the clock keeps a move for the GUI and the machine.
void set_move_overhead_option(const OptionValue& o) {
    long long ms = 0;
    if (!o.has_value || !read_integer(o.value, MOVE_OVERHEAD_MIN_MS, MOVE_OVERHEAD_MAX_MS, &ms) ||
        !set_move_overhead(ms))
        o.bad_value("a whole number of milliseconds from " + std::to_string(MOVE_OVERHEAD_MIN_MS) + " to " +
                    std::to_string(MOVE_OVERHEAD_MAX_MS));
}

// The options: the line "uci" announces for each, and its setter. Names are
// matched in any case. A new option adds one entry.
struct Option {
    const char* name;
    std::string (*declaration)();  // the text after "option name NAME "
    void (*set)(const OptionValue&);
};
const Option OPTIONS[] = {
    {"Hash",
     [] {
         return "type spin default " + std::to_string(UCI_HASH_DEFAULT_MB) + " min " +
                std::to_string(UCI_HASH_RANGE.min_mb) + " max " + std::to_string(UCI_HASH_RANGE.max_mb);
     },
     set_hash},
    {"Ponder", [] { return std::string("type check default false"); }, set_ponder},
    {"OwnBook", [] { return std::string("type check default true"); }, set_own_book},
    {"Clear Hash", [] { return std::string("type button"); }, clear_hash_button},
    {"Threads", [] { return "type spin default 1 min 1 max " + std::to_string(MAX_THREADS); }, set_threads},
    {"MultiPV",
     [] {
         return "type spin default " + std::to_string(MULTIPV_DEFAULT) + " min 1 max " +
                std::to_string(MULTIPV_MAX);
     },
     set_multipv_lines},
    {"Move Overhead",
     [] {
         return "type spin default " + std::to_string(MOVE_OVERHEAD_DEFAULT_MS) + " min " +
                std::to_string(MOVE_OVERHEAD_MIN_MS) + " max " + std::to_string(MOVE_OVERHEAD_MAX_MS);
     },
     set_move_overhead_option},
};

}  // namespace

void uci_identify() {
    uci_send(std::string("id name ") + ENGINE_NAME + " " + BRANTOCK_VERSION);
    uci_send(std::string("id author ") + ENGINE_AUTHORS);
    for (const Option& o : OPTIONS) uci_send(std::string("option name ") + o.name + " " + o.declaration());
    uci_send("uciok");
}

// "setoption name NAME [value VALUE]": names and check values in any case. A
// name that is no option or a value the option cannot take changes nothing
// and is reported with an info string.
void uci_set_option(const std::vector<std::string>& words) {
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") {
        uci_info("setoption needs: name <option> [value <value>]");
        return;
    }
    const std::string name = join_until(words, i + 1, "value", &i);
    const bool has_value = i < words.size();
    const std::string value = has_value ? join_until(words, i + 1, "", &i) : "";
    for (const Option& o : OPTIONS) {
        if (!equal_ignoring_case(name, o.name)) continue;
        o.set(OptionValue{name, has_value, value});
        return;
    }
    uci_info("No such option: " + name);
}
