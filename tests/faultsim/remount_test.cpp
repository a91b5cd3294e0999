// A disk that comes back under another device number: the kit on a disk
// image of each file system (ext4 and xfs; btrfs gives a mount's files a
// device number of its own, which a mount again may give out the same), a run killed at each of its host file calls
// in turn, the image unmounted and mounted again on another loop device
// (so every file's device number changes, as after a power loss with a USB
// disk in another port, or loop and LVM minors given out anew), and the
// next start. It must find what the killed run left beside its files and
// put the kit right as on the same device: the files as the clean run left
// them or as before, none torn, no companion left. The images are mounted
// in a mount namespace of the test's own; it needs root and the file
// systems' mkfs, and is skipped without them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "kit_files.h"
#include "kit_runs.h"

namespace {

using namespace kit_runs;

struct FileSystem {
    const char* name;
    const char* mkfs;  // the command that makes one on the image named after it
    const char* size;  // of the sparse image: each tool's smallest and some room
};

const FileSystem kFileSystems[] = {
    {"Ext4", "mkfs.ext4 -q -F", "64M"},
    {"Xfs", "mkfs.xfs -q -f", "320M"},
};

void PrintTo(const FileSystem& fs, std::ostream* out) { *out << fs.name; }

bool quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool have(const std::string& tool) { return quietly("command -v " + tool); }

// A command's first line of output, without its line end.
std::string output_of(const std::string& command) {
    FILE* out = popen((command + " 2>/dev/null").c_str(), "r");
    if (out == nullptr) return "";
    char line[256] = {};
    std::string text = std::fgets(line, sizeof line, out) != nullptr ? line : "";
    pclose(out);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

uint64_t device_of(const fs::path& path) {
    struct stat facts = {};
    return stat(path.c_str(), &facts) == 0 ? static_cast<uint64_t>(facts.st_dev) : 0;
}

// The image mounted at a point of its own; mounted again, it is on another
// loop device, while a spare image holds the one it had.
class LoopMount {
public:
    LoopMount(const fs::path& scratch, const FileSystem& kind)
        : image_(scratch / "disk.img"), spare_(scratch / "spare.img"), point_(scratch / "mnt") {
        fs::create_directories(point_);
        made_ = quietly("truncate -s " + std::string(kind.size) + " " + image_.string()) &&
                quietly("truncate -s 1M " + spare_.string()) &&
                quietly(std::string(kind.mkfs) + " " + image_.string()) && mount();
    }
    ~LoopMount() {
        quietly("umount " + point_.string());
        release_spare();
    }
    bool made() const { return made_; }
    const fs::path& point() const { return point_; }

    // Unmounted (every byte on the image) and mounted on another device:
    // the spare image is put on the loop device the disk had, so that the
    // mount cannot have it again, whatever else takes and frees devices.
    bool mount_elsewhere() {
        const uint64_t before = device_of(point_);
        const std::string had = output_of("findmnt -n -o SOURCE " + point_.string());
        if (had.empty() || !quietly("umount " + point_.string())) return false;
        release_spare();
        if (quietly("losetup " + had + " " + spare_.string())) spare_device_ = had;
        return mount() && device_of(point_) != before;
    }

private:
    bool mount() { return quietly("mount -o loop " + image_.string() + " " + point_.string()); }
    void release_spare() {
        if (!spare_device_.empty()) quietly("losetup -d " + spare_device_);
        spare_device_.clear();
    }

    fs::path image_;
    fs::path spare_;
    fs::path point_;
    std::string spare_device_;
    bool made_ = false;
};

// CONFIG.SYS extended and two selections: every kit file changed.
Fixture extended_and_selected() {
    Fixture f = incomplete_config_sys();
    f.name = "remount";
    f.keys = "b3\r5\rq\r";
    return f;
}

class MountedAgain : public ::testing::TestWithParam<FileSystem> {
protected:
    static void SetUpTestSuite() {
        // A mount namespace of the test's own, which no mount leaves.
        private_mounts_ = geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                          ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    static bool private_mounts_;
};
bool MountedAgain::private_mounts_ = false;

TEST_P(MountedAgain, UnderAnotherDeviceNumberTheNextStartPutsTheKitRight) {
    const FileSystem& kind = GetParam();
    if (!private_mounts_) GTEST_SKIP() << "needs root and a mount namespace of its own";
    const std::string mkfs = std::string(kind.mkfs).substr(0, std::string(kind.mkfs).find(' '));
    if (!have(mkfs) || !have("losetup")) GTEST_SKIP() << mkfs << " or losetup is not installed";
    const fs::path scratch = fs::temp_directory_path() / ("remount-" + std::string(kind.name) + "-" +
                                                          std::to_string(getpid()));
    fs::create_directories(scratch);
    {
        LoopMount disk(scratch, kind);
        if (!disk.made()) GTEST_SKIP() << "no loop device could be had for a " << kind.name << " image";
        const Fixture f = extended_and_selected();
        const Recording clean = record(disk.point() / "clean", f.kit, f.keys);
        ASSERT_FALSE(clean.calls.empty()) << "no host file calls were traced";
        std::vector<std::string> broken;
        int moved = 0;
        const size_t step = static_cast<size_t>(call_step());
        for (size_t call = 0; call < clean.calls.size(); call += step) {
            Scratch kit(disk.point() / "case", f.kit);
            (void)kit.termset(f.keys, {"BREVANDOR_FAULT_AT=" + std::to_string(call + 1), "BREVANDOR_FAULT_CRASH=1"});
            kit.wait_for_the_dead_runs_locks();
            if (!disk.mount_elsewhere()) {
                broken.push_back("call " + std::to_string(call + 1) + ": the image was not mounted again elsewhere");
                break;
            }
            ++moved;
            std::ostringstream problems;
            expect_repaired_by_the_next_run(kit, clean, problems);
            if (!problems.str().empty()) {
                broken.push_back("killed before call " + std::to_string(call + 1) + " (" + clean.calls[call].name +
                                 " " + clean.calls[call].detail + "): " + problems.str());
            }
        }
        std::printf("%s: %zu host file calls, killed before every %zu., mounted again under another device "
                    "number %d times; %zu broken\n",
                    kind.name, clean.calls.size(), step, moved, broken.size());
        EXPECT_TRUE(broken.empty());
        for (size_t i = 0; i < broken.size() && i < 20; ++i) ADD_FAILURE() << broken[i];
    }
    fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, MountedAgain, ::testing::ValuesIn(kFileSystems),
                         [](const ::testing::TestParamInfo<FileSystem>& info) { return std::string(info.param.name); });

}  // namespace
