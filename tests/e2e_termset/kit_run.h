// A kit directory for one termset run: the current directory with the data
// files and a second directory as the root of the drive (\CONFIG.SYS,
// \CONFIG.OLD, \ANSI.SYS).
#pragma once

#include <string>

#include "harness/process_runner.h"

namespace kit {

enum class Build { pc, multiuser };   // system type 2, and any other

const char* build_name(Build build);

// What the PC build prints before its screen in a kit made by Kit(): the
// driver is there and \CONFIG.SYS is complete. Nothing for the other build.
std::string prelude(Build build);

// The \CONFIG.SYS a Kit starts with; complete for the check.
extern const char* const kCompleteConfigSys;

struct RunTweaks {
    bool pty = false;
    bool hang_up = false;       // pty: close the terminal once the keys are typed
    long file_size_limit = 0;   // bytes; 0 = no limit
    int timeout_ms = 10000;
};

class Kit {
public:
    // Starts with \ANSI.SYS and a complete \CONFIG.SYS on the drive and no
    // data files.
    Kit();

    void put(const std::string& name, const std::string& bytes);
    void put_root(const std::string& name, const std::string& bytes);
    void remove(const std::string& name);
    void remove_root(const std::string& name);
    void make_read_only(const std::string& name);
    void make_root_read_only(const std::string& name);
    bool has(const std::string& name) const;
    bool has_root(const std::string& name) const;
    std::string get(const std::string& name) const;
    std::string get_root(const std::string& name) const;
    // The host path of a file of the drive root.
    std::string root_path(const std::string& name) const;

    // How run() starts the build, for a session driven step by step.
    RunOptions options(Build build, const RunTweaks& tweaks = {}) const;

    // Runs the build with these keys. Checks on the way that the run left
    // SCRNDEF.DAT as it found it.
    RunResult run(Build build, const std::string& keys, const RunTweaks& tweaks = {}) const;

private:
    TempDir dir_;
    TempDir drive_;
};

}  // namespace kit
