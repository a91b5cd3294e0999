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

// In cwd (empty: the test's own directory).
ToolRun run_termcat(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& cwd = "");
