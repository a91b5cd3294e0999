// A scratch directory and the environment, for the unit suites that run
// on Linux and under wine alike.
#pragma once

#include <string>

// Makes a new directory for one test under the system's temporary
// directory; its path, or "" when none could be made.
std::string make_scratch_directory(const std::string& prefix);

// Sets (or, with nullptr, removes) an environment variable of the test.
void set_environment(const char* name, const char* value);
