// Puts a scripted keyboard and a recording screen in place of the host's
// console for the lifetime of one object, and restores the table after.
#pragma once

#include <cstddef>
#include <string>

#include "platform/host.h"

class ScriptedConsole {
public:
    explicit ScriptedConsole(std::string keys = {}) : saved_(host()) {
        keys_ = std::move(keys);
        next_ = 0;
        written_.clear();
        host().console_read = read_key;
        host().console_write = record_byte;
    }
    ~ScriptedConsole() { host() = saved_; }
    ScriptedConsole(const ScriptedConsole&) = delete;
    ScriptedConsole& operator=(const ScriptedConsole&) = delete;

    // Every byte written to the console so far.
    static const std::string& written() { return written_; }
    // The keys not read yet.
    static std::string unread() { return keys_.substr(next_); }

private:
    static int read_key() {
        if (next_ >= keys_.size()) return HOST_END_OF_INPUT;
        return static_cast<unsigned char>(keys_[next_++]);
    }
    static void record_byte(unsigned char byte) { written_.push_back(static_cast<char>(byte)); }

    HostOps saved_;
    static inline std::string keys_;
    static inline std::size_t next_ = 0;
    static inline std::string written_;
};
