// The engine under -uci in a fresh directory, driven line by line as a GUI
// drives it: each send marks the output, and waits look only at what comes
// after the mark.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine_process.h"

class UciDriver {
   public:
    // args come before "-uci"; a book, when given, is the directory's book.opn.
    explicit UciDriver(std::vector<std::string> args = {}, const std::string& book = "") {
        if (!book.empty()) dir_.write("book.opn", book);
        args.push_back("-uci");
        engine_ = std::make_unique<EngineProcess>(args, dir_.path());
    }
    // Sends one line; later waits look only at what comes after it.
    void send(const std::string& line) {
        mark_ = engine_->output().size();
        engine_->send(line + "\n");
    }
    // Waits for a whole output line starting with prefix, printed after the
    // last send; returns it, or "" when none came in time.
    std::string await(const std::string& prefix, double seconds = E2E_DEADLINE) {
        const std::string needle = "\n" + prefix;
        const std::size_t from = mark_ > 0 ? mark_ - 1 : 0;
        if (!engine_->wait_for(needle, seconds, from)) return "";
        const std::size_t at = engine_->output().find(needle, from) + 1;
        if (!engine_->wait_for("\n", seconds, at)) return "";
        return engine_->output().substr(at, engine_->output().find('\n', at) - at);
    }
    // Whether a line starting with prefix comes, after the last send, within the given time.
    bool comes(const std::string& prefix, double seconds) { return !await(prefix, seconds).empty(); }
    // Whether a line starting with prefix has come since the start, or comes in time.
    bool answered(const std::string& prefix, double seconds = E2E_DEADLINE) {
        return engine_->wait_for("\n" + prefix, seconds, 0);
    }
    int finish() { return engine_->finish(E2E_DEADLINE); }
    const std::string& output() const { return engine_->output(); }

   private:
    TempDir dir_;
    std::unique_ptr<EngineProcess> engine_;
    std::size_t mark_ = 0;
};
