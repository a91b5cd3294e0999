// Reading the traces the benchmark takes: system calls from strace -f,
// heap use from valgrind, shared libraries from the dynamic loader.
#pragma once

#include <string>
#include <vector>

// The system calls of a strace -f log, one per entry (a call that strace
// shows cut in two, "<unfinished ...>" and "<... resumed>", is one).
std::vector<std::string> trace_calls(const std::string& log);

// A wait for a key: a read of standard input, or a poll or select that may
// block (any timeout but zero).
bool is_wait_for_input(const std::string& call);

// Calls from the start to the first wait for a key, that wait included;
// -1 when there is none.
int calls_to_first_wait(const std::vector<std::string>& calls);

// Calls after the read that took the Enter of the first command (the
// first read of "\r" after the first wait) up to the next wait, that wait
// included; -1 when the trace does not show them.
int calls_for_command(const std::vector<std::string>& calls);

// "total heap usage: N allocs, ..." of a valgrind log: N and the bytes;
// false when the log has no such line.
bool heap_usage(const std::string& log, long& allocations, long& bytes);

// The shared libraries that the dynamic loader maps for a program, from
// its LD_TRACE_LOADED_OBJECTS listing (the loader and the vDSO left out).
std::vector<std::string> shared_libraries(const std::string& listing);
