// UCI's identity and options.
#include <string>

#include "front/uci.h"
#include "platform/build_config.h"

namespace {

// A check's value as UCI writes it, in any case.
bool parse_check(const std::string& value, bool* on) {
    // *on is written only when the text is recognised; for anything else the caller's variable
    // keeps its value and the false result must be checked.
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

// The text after "option name NAME ".
std::string declaration(const EngineOption& o) {
    switch (o.kind) {
        case OptionKind::spin:
            return "type spin default " + std::to_string(o.default_value) + " min " + std::to_string(o.min) +
                   " max " + std::to_string(o.max);
        case OptionKind::check:
            return std::string("type check default ") + (o.default_value != 0 ? "true" : "false");
        case OptionKind::button:
            break;
    }
    return "type button";
}

// What a value of the option must look like, for the message on a bad one.
std::string expected_value(const EngineOption& o) {
    switch (o.kind) {
        case OptionKind::spin:
            // The unit is left out when it is empty: with unit "MB", min 1 and max 64 this gives
            // "a whole number of MB from 1 to 64".
            return std::string("a whole number") + (o.unit[0] != '\0' ? std::string(" of ") + o.unit : "") +
                   " from " + std::to_string(o.min) + " to " + std::to_string(o.max);
        case OptionKind::check:
            return "true or false";
        case OptionKind::button:
            break;
    }
    return "a button takes no value";
}

// Sets the option; false when the value does not fit it.
bool set_option(const EngineOption& o, bool has_value, const std::string& value) {
    switch (o.kind) {
        case OptionKind::spin:
            return has_value && set_spin_option(o, value);
        case OptionKind::check: {
            bool on = false;
            // The order matters: apply runs only once a value was given and parsed, and its own
            // refusal also comes back as false.
            return has_value && parse_check(value, &on) && o.apply(on ? 1 : 0);
        }
        case OptionKind::button:
            break;
    }
    // A button given any value is refused before apply runs, even if nothing follows the word
    // "value".
    return !has_value && o.apply(0);
}

}  // namespace

void uci_identify() {
    uci_send(std::string("id name ") + ENGINE_NAME + " " + BRANTOCK_VERSION);
    uci_send(std::string("id author ") + ENGINE_AUTHORS);
    for (const EngineOption& o : engine_options) uci_send(std::string("option name ") + o.name + " " + declaration(o));
    uci_send("uciok");
}

void uci_set_option(const std::vector<std::string>& words) {
    std::size_t i = 1;
    if (i >= words.size() || words[i] != "name") {
        uci_info("setoption needs: name <option> [value <value>]");
        return;
    }
    // Names may have several words. In "setoption name A B value 3" the join starts at index 2 and
    // stops at 4, giving "A B" with i on "value"; without that word i ends at words.size().
    const std::string name = join_until(words, i + 1, "value", &i);
    // This must be read before the next join, which moves i again.
    const bool has_value = i < words.size();
    const std::string value = has_value ? join_until(words, i + 1, "", &i) : "";
    const EngineOption* o = find_engine_option(name);
    if (o == nullptr)
        uci_info("No such option: " + name);
    else if (!set_option(*o, has_value, value))
        uci_info("Invalid value for " + name + ": '" + value + "' (" + expected_value(*o) + ")");
}
