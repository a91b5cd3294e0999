/*
 * Gives a test a temporary directory of its own and small helpers that read, write and look up
 * files byte for byte.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "harness/process_runner.h"

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/brevandor-test-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary directory from " << pattern;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Files a test made read-only must not keep the directory alive.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string, with no failure reported; a test that
    // must tell the two apart needs file_exists.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool file_exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}
