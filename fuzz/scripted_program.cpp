/*
 * Swaps entries of the host table for functions that take keys from a string, collect console
 * bytes and throw at the program's end. Those functions get no context argument, so the run lives
 * in one global session, and two ScriptedProgram objects must not be alive together. The
 * constructor commits the drive's contents, and each key request commits them again.
 */
#include "scripted_program.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Session {
    std::string keys;
    size_t next_key = 0;
    std::string console;
    std::vector<size_t> console_at_key_requests;
    std::vector<size_t> accesses_at_key_requests;
    MemoryDrive* drive = nullptr;
};

Session session;

void capture(unsigned char byte) { session.console += static_cast<char>(byte); }

int scripted_key() {
    // A wait for a key is a commit point.
    if (session.drive != nullptr) session.drive->commit();
    session.console_at_key_requests.push_back(session.console.size());
    session.accesses_at_key_requests.push_back(session.drive != nullptr ? session.drive->accesses().size() : 0);
    // The request is already logged when no key is left, so reading "ab" to its end counts three.
    // The cast below keeps keys in 0 to 255.
    if (session.next_key >= session.keys.size()) return HOST_END_OF_INPUT;
    return static_cast<unsigned char>(session.keys[session.next_key++]);
}

[[noreturn]] void end_program(int status) { throw ProgramEnded{status & 0xFF}; }

}  // namespace

// saved_ copies the host table before an entry changes, so the destructor can put it back.
ScriptedProgram::ScriptedProgram(std::string keys, MemoryDrive* drive) : saved_(host()) {
    session = Session{};
    session.keys = std::move(keys);
    session.drive = drive;
    host().console_write = capture;
    host().console_read = scripted_key;
    host().terminate = end_program;
    MemoryDrive::current = drive;
    host().dos_call = MemoryDrive::dispatch;
    host().dos_rollback = MemoryDrive::rollback_current;
    // What the drive holds before the run is its first committed state.
    if (drive != nullptr) drive->commit();
}

ScriptedProgram::~ScriptedProgram() {
    // For a look at what a kept input does: its screen on standard error.
    if (std::getenv("BREVANDOR_FUZZ_CONSOLE") != nullptr) {
        std::fwrite(session.console.data(), 1, session.console.size(), stderr);
        std::fputc('\n', stderr);
    }
    // The session itself is kept, so its results can still be read until the next run begins.
    host() = saved_;
    MemoryDrive::current = nullptr;
}

const std::string& ScriptedProgram::console() { return session.console; }

size_t ScriptedProgram::key_requests() { return session.console_at_key_requests.size(); }

const std::vector<size_t>& ScriptedProgram::console_at_key_requests() {
    return session.console_at_key_requests;
}

const std::vector<size_t>& ScriptedProgram::accesses_at_key_requests() {
    return session.accesses_at_key_requests;
}
