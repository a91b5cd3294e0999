/*
 * Turns a build, keys and tweaks into one process run on two temporary directories, and reads back
 * what it left there. Tests arrange the files first; a later run of the same Kit starts from
 * whatever the earlier one changed. The start settings come from options(), so a test that
 * launches the program itself gets the same environment but not the catalog checks of run().
 */
#include "kit_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit_screen.h"

namespace kit {

const char* const kCompleteConfigSys = "DEVICE=ANSI.SYS\r\nFILES=20\r\n";

const char* build_name(Build build) { return build == Build::pc ? "pc" : "multiuser"; }

std::string prelude(Build build) { return build == Build::pc ? quiet_check() : std::string(); }

Kit::Kit() {
    put_root("ANSI.SYS", "driver");
    put_root("CONFIG.SYS", kCompleteConfigSys);
}

void Kit::put(const std::string& name, const std::string& bytes) { write_file(dir_.file(name), bytes); }
void Kit::put_root(const std::string& name, const std::string& bytes) {
    write_file(drive_.file(name), bytes);
}
// The result of unlink is ignored, so removing an absent file is no error.
void Kit::remove(const std::string& name) { ::unlink(dir_.file(name).c_str()); }
void Kit::remove_root(const std::string& name) { ::unlink(drive_.file(name).c_str()); }
void Kit::make_read_only(const std::string& name) { ::chmod(dir_.file(name).c_str(), 0444); }
void Kit::make_root_read_only(const std::string& name) { ::chmod(drive_.file(name).c_str(), 0444); }
bool Kit::has(const std::string& name) const { return file_exists(dir_.file(name)); }
bool Kit::has_root(const std::string& name) const { return file_exists(drive_.file(name)); }
std::string Kit::get(const std::string& name) const { return read_file(dir_.file(name)); }
std::string Kit::get_root(const std::string& name) const { return read_file(drive_.file(name)); }
std::string Kit::root_path(const std::string& name) const { return drive_.file(name); }

// Tests read the drive path as env[0].second, so BREVANDOR_DRIVE must stay the first entry.
RunOptions Kit::options(Build build, const RunTweaks& tweaks) const {
    const std::string program = build == Build::pc ? TERMSET_PC_PATH : TERMSET_MULTIUSER_PATH;
    RunOptions options;
    // The launcher takes the program's place and gets it as an argument: a limit of 3000 gives the
    // arguments "3000" and the program path.
    if (tweaks.file_size_limit > 0) {
        options.program = LIMIT_EXEC_PATH;
        options.args = {std::to_string(tweaks.file_size_limit), program};
    } else {
        options.program = program;
    }
    options.cwd = dir_.path();
    // On a terminal: an xterm in a UTF-8 locale, whatever the tests run in.
    options.env = {{"BREVANDOR_DRIVE", drive_.path()}, {"TERM", "xterm"}, {"LC_ALL", "C.UTF-8"}};
    options.pty = tweaks.pty;
    options.close_input = tweaks.hang_up;
    options.timeout_ms = tweaks.timeout_ms;
    return options;
}

RunResult Kit::run(Build build, const std::string& keys, const RunTweaks& tweaks) const {
    RunOptions options = this->options(build, tweaks);
    options.input = keys;

    const bool had_catalog = has("SCRNDEF.DAT");
    const std::string catalog_before = had_catalog ? get("SCRNDEF.DAT") : std::string();
    RunResult result = run_program(options);
    // Non-fatal checks, because ASSERT macros do not compile in a function that returns a value;
    // the caller still gets the result.
    EXPECT_FALSE(result.timed_out) << build_name(build) << " build did not end";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(has("SCRNDEF.DAT"), had_catalog) << "SCRNDEF.DAT created or removed";
    // A removed catalog is already reported above, so its bytes are compared only if it is still
    // there.
    if (had_catalog && has("SCRNDEF.DAT")) {
        EXPECT_TRUE(same_bytes(catalog_before, get("SCRNDEF.DAT"))) << "SCRNDEF.DAT was modified";
    }
    return result;
}

}  // namespace kit
