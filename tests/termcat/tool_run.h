// Runs the built termcat as a user's shell would: arguments, standard input
// from a string, both output streams and the exit status collected.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

enum class Input { file, pipe };

// In cwd (empty: the test's own directory). Standard input is a file that
// holds input, or a pipe that input is written into.
ToolRun run_termcat(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& cwd = "", Input how = Input::file);
