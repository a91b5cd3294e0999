/*
 * Gives tests a fresh directory under a randomly drawn name, and sets or removes environment
 * variables on Windows and POSIX.
 */
#include "common/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

std::string make_scratch_directory(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / (prefix + std::to_string(random() % 1000000000));
        std::error_code error;
        // A name already taken returns false without throwing, as does a failure, so either leads
        // to another draw.
        if (std::filesystem::create_directory(candidate, error)) return candidate.string();
    }
    return "";
}

void set_environment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}
