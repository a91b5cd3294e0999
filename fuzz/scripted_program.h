// Runs the programs' own code in the fuzz process: keys from the fuzz input,
// console bytes captured, DOS requests answered by an in-memory drive, and
// the end of the program (program_exit) turned into a ProgramEnded
// exception that comes back to the target.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "memory_drive.h"
#include "platform/host.h"

// Thrown where the program would end; status is the low 8 bits.
struct ProgramEnded {
    int status;
};

class ScriptedProgram {
public:
    // drive may be null for code that makes no DOS request.
    ScriptedProgram(std::string keys, MemoryDrive* drive);
    ~ScriptedProgram();
    ScriptedProgram(const ScriptedProgram&) = delete;
    ScriptedProgram& operator=(const ScriptedProgram&) = delete;

    static const std::string& console();
    // How many times a key was asked for, the end of input included.
    static size_t key_requests();
    // At each key request, in order: the console bytes written so far, and
    // the number of requests that the drive had answered.
    static const std::vector<size_t>& console_at_key_requests();
    static const std::vector<size_t>& accesses_at_key_requests();

private:
    HostOps saved_;
};
