// Power cuts under whole termset runs. A clean run of each fixture is
// recorded with what every host file call did to the files. A model of the
// disk replays it: the data of a file is on the disk once the file was
// flushed after it, a name (a create, a rename, an unlink) once its
// directory was flushed after it, and nothing else is. A cut before any
// call leaves what was flushed, and of the rest any of: none, all, all but
// one, only one, or all with one write torn after its first sector. A
// sector reaches the disk with every write made to it before: a write is
// not lost alone where a later one shares a sector with it. Each state is written
// out, the next start of a program finds it, and then:
//   - every file is as at the last prompt before the cut, or as at the next
//     (what a screen has shown as set is never undone, nothing is torn);
//   - a clean run of termset afterwards repairs everything, as after a
//     kill.
// POWER_CUTS=full takes every variant of every cut; by default a sample:
// all but one and only one are taken for the names alone, and for writes
// at every fourth call; a write is torn after its first sector alone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "kit_runs.h"
#include "platform/system/file_calls.h"

namespace {

using namespace kit_runs;

// ---------------------------------------------------------------------------
// The model of the disk

struct File {
    std::string bytes;
    uint32_t mode = 0644;
    bool directory = false;
};

struct Disk {
    std::map<std::string, int> names;  // path → file
    std::vector<File> files;
};

// One change to the disk, as the replay makes it.
struct Change {
    enum Kind { LINK, UNLINK, RENAME, WRITE, TRUNCATE, CHMOD, GROW } kind;  // GROW: a length that only grows
    long call;           // the call that made it
    int file = -1;       // of LINK and the data changes
    std::string path;    // of the name changes
    std::string target;  // of RENAME
    int64_t offset = 0;  // of WRITE; the length of TRUNCATE
    std::string bytes;   // of WRITE
    uint32_t mode = 0;   // of CHMOD
    std::string directory;       // where a name change is made
    long durable_at = 1L << 40;  // the call whose flush made it durable
    bool names() const { return kind == LINK || kind == UNLINK || kind == RENAME; }
};

void apply(Disk& disk, const Change& c, size_t torn_length = std::string::npos) {
    switch (c.kind) {
    case Change::LINK:
        disk.names[c.path] = c.file;
        break;
    case Change::UNLINK:
        disk.names.erase(c.path);
        break;
    case Change::RENAME: {
        const auto from = disk.names.find(c.path);
        if (from == disk.names.end()) break;  // its create did not reach the disk
        const int file = from->second;
        disk.names.erase(from);
        disk.names[c.target] = file;
        break;
    }
    case Change::WRITE: {
        std::string& bytes = disk.files[static_cast<size_t>(c.file)].bytes;
        const size_t length = std::min(c.bytes.size(), torn_length);
        const size_t end = static_cast<size_t>(c.offset) + length;
        if (bytes.size() < end) bytes.resize(end, '\0');
        bytes.replace(static_cast<size_t>(c.offset), length, c.bytes, 0, length);
        break;
    }
    case Change::TRUNCATE:
        disk.files[static_cast<size_t>(c.file)].bytes.resize(static_cast<size_t>(c.offset), '\0');
        break;
    case Change::CHMOD:
        disk.files[static_cast<size_t>(c.file)].mode = c.mode;
        break;
    case Change::GROW: {
        std::string& bytes = disk.files[static_cast<size_t>(c.file)].bytes;
        if (bytes.size() < static_cast<size_t>(c.offset)) bytes.resize(static_cast<size_t>(c.offset), '\0');
        break;
    }
    }
}

std::string from_hex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// The disk before the run, and the changes the run made, each marked with
// the flush that made it durable.
struct Replay {
    Disk before;
    std::vector<Change> changes;
    size_t files_made = 0;
    std::vector<uint64_t> inodes;  // of every file as the run saw it; 0: never opened
    long last_call = 0;
};

Replay replay_of(const Recording& clean, const Kit& kit) {
    Replay r;
    const auto normal = [&](const std::string& path) {
        fs::path p = path.empty() || path[0] != '/' ? clean.data / path : fs::path(path);
        p = p.lexically_normal();
        std::string text = p.string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    };
    const auto add = [&](Disk& disk, const std::string& path, File file) {
        disk.files.push_back(std::move(file));
        disk.names[path] = static_cast<int>(disk.files.size()) - 1;
    };
    for (const fs::path& dir : {clean.data, clean.drive}) add(r.before, normal(dir.string()), {"", 0755, true});
    for (const auto& [name, bytes] : kit.drive) add(r.before, normal((clean.drive / name).string()), {bytes});
    for (const auto& [name, bytes] : kit.data) add(r.before, normal((clean.data / name).string()), {bytes});

    Disk live = r.before;
    std::map<int, int> descriptors;  // fd → file
    std::map<int, std::string> directory_of;
    for (const auto& [path, file] : live.names) {
        if (live.files[static_cast<size_t>(file)].directory) directory_of[file] = path;
    }
    for (const std::string& line : clean.effects) {
        std::istringstream fields(line);
        long call = 0;
        std::string kind;
        fields >> call >> kind;
        r.last_call = std::max(r.last_call, call);
        Change c{};
        c.kind = Change::WRITE;
        c.call = call;
        const auto parent = [&](const std::string& path) { return fs::path(path).parent_path().string(); };
        if (kind == "open") {
            int fd = 0;
            int flags = 0;
            uint64_t device = 0;
            uint64_t inode = 0;
            std::string path;
            fields >> fd >> flags >> device >> inode >> std::ws;
            std::getline(fields, path);
            path = normal(path);
            auto found = live.names.find(path);
            if (found == live.names.end()) {
                live.files.push_back({});
                c.kind = Change::LINK;
                c.file = static_cast<int>(live.files.size()) - 1;
                c.path = path;
                c.directory = parent(path);
                r.changes.push_back(c);
                apply(live, c);
                found = live.names.find(path);
            } else if ((flags & HOST_OPEN_TRUNCATE) != 0) {
                c.kind = Change::TRUNCATE;
                c.file = found->second;
                r.changes.push_back(c);
                apply(live, c);
            }
            descriptors[fd] = found->second;
            const auto file = static_cast<size_t>(found->second);
            if (r.inodes.size() <= file) r.inodes.resize(file + 1, 0);
            r.inodes[file] = inode;
        } else if (kind == "pwrite") {
            int fd = 0;
            std::string hex;
            fields >> fd >> c.offset >> hex;
            c.file = descriptors.at(fd);
            c.bytes = from_hex(hex);
            r.changes.push_back(c);
            apply(live, c);
        } else if (kind == "ftruncate" || kind == "fchmod") {
            int fd = 0;
            int64_t value = 0;
            fields >> fd >> value;
            c.kind = kind == "ftruncate" ? Change::TRUNCATE : Change::CHMOD;
            c.file = descriptors.at(fd);
            c.offset = value;
            c.mode = static_cast<uint32_t>(value);
            r.changes.push_back(c);
            apply(live, c);
        } else if (kind == "unlink" || kind == "rename") {
            std::string rest;
            std::getline(fields >> std::ws, rest);
            c.kind = kind == "unlink" ? Change::UNLINK : Change::RENAME;
            const size_t tab = rest.find('\t');
            c.path = normal(rest.substr(0, tab));
            if (tab != std::string::npos) c.target = normal(rest.substr(tab + 1));
            c.directory = parent(c.path);
            r.changes.push_back(c);
            apply(live, c);
        } else if (kind == "fsync") {
            int fd = 0;
            fields >> fd;
            const int file = descriptors.at(fd);
            const auto dir = directory_of.find(file);
            for (Change& earlier : r.changes) {
                if (earlier.durable_at <= call) continue;
                const bool flushed = dir != directory_of.end() ? earlier.names() && earlier.directory == dir->second
                                                               : !earlier.names() && earlier.file == file;
                if (flushed) earlier.durable_at = call;
            }
        } else if (kind == "dup") {
            int fd = 0;
            int moved = 0;
            fields >> fd >> moved;
            descriptors[moved] = descriptors.at(fd);
        } else if (kind == "close") {
            int fd = 0;
            fields >> fd;
            descriptors.erase(fd);
        }
    }
    r.files_made = live.files.size();
    r.inodes.resize(r.files_made, 0);
    return r;
}

// ---------------------------------------------------------------------------
// The states a cut can leave

struct CutState {
    long cut;  // before this call
    std::string how;
    Disk disk;
};

bool full_form() {
    const char* form = std::getenv("POWER_CUTS");
    return form != nullptr && std::strcmp(form, "full") == 0;
}

constexpr size_t NOT_TORN = std::string::npos;
constexpr size_t SECTOR = 512;
constexpr size_t PAGE = 4096;

// Whether two changes of one file's data reach into one sector; a length
// cut reaches into every sector from there on.
bool shares_a_sector(const Change& a, const Change& b) {
    if (a.names() || b.names() || a.file != b.file) return false;
    const auto span = [](const Change& c) -> std::pair<int64_t, int64_t> {
        if (c.kind == Change::WRITE) {
            return {c.offset / static_cast<int64_t>(SECTOR),
                    (c.offset + static_cast<int64_t>(c.bytes.size()) - 1) / static_cast<int64_t>(SECTOR)};
        }
        if (c.kind == Change::TRUNCATE) return {c.offset / static_cast<int64_t>(SECTOR), INT64_MAX};
        return {-1, -1};  // the mode
    };
    const auto [a_first, a_last] = span(a);
    const auto [b_first, b_last] = span(b);
    if (a_first < 0 || b_first < 0) return a.kind == b.kind;
    return a_first <= b_last && b_first <= a_last;
}

// The keys read before the call.
int keys_before(const Recording& clean, long call) {
    const long known = std::min<long>(call, static_cast<long>(clean.calls.size()));
    return known >= 1 ? clean.calls[static_cast<size_t>(known - 1)].keys_read : 0;
}

// Every state of every cut, each distinct state once for the keys read
// before the cut.
std::vector<CutState> cut_states(const Replay& r, const Recording& clean) {
    const bool full = full_form();
    std::vector<CutState> states;
    std::set<std::string> seen;
    // instead: what reaches the disk of change torn, in its place.
    const auto keep = [&](long cut, const std::string& how, const std::vector<bool>& taken, size_t torn,
                          size_t torn_length = std::string::npos, const std::vector<Change>* instead = nullptr) {
        Disk disk = r.before;
        disk.files.resize(r.files_made);
        for (size_t i = 0; i < r.changes.size(); ++i) {
            if (!taken[i]) continue;
            if (i == torn && instead != nullptr) {
                for (const Change& part : *instead) apply(disk, part);
                continue;
            }
            apply(disk, r.changes[i], i == torn ? torn_length : std::string::npos);
        }
        std::string key = std::to_string(keys_before(clean, cut)) + '\0';
        for (const auto& [path, file] : disk.names) {
            const File& f = disk.files[static_cast<size_t>(file)];
            key += path + '\0' + std::to_string(f.mode) + '\0' + f.bytes + '\0';
        }
        if (seen.insert(key).second) states.push_back({cut, how, std::move(disk)});
    };
    for (long cut = 1; cut <= r.last_call + 1; ++cut) {
        std::vector<bool> durable(r.changes.size());
        std::vector<size_t> pending;
        for (size_t i = 0; i < r.changes.size(); ++i) {
            if (r.changes[i].call >= cut) continue;
            if (r.changes[i].durable_at < cut) {
                durable[i] = true;
            } else {
                pending.push_back(i);
            }
        }
        std::vector<bool> all = durable;
        for (size_t i : pending) all[i] = true;
        keep(cut, "only what was flushed", durable, NOT_TORN);
        keep(cut, "everything", all, NOT_TORN);
        // The pending changes in the order they were made, up to each.
        std::vector<bool> prefix = durable;
        for (size_t n = 0; n < pending.size(); ++n) {
            prefix[pending[n]] = true;
            keep(cut, "the changes up to call " + std::to_string(r.changes[pending[n]].call), prefix, NOT_TORN);
        }
        // Names in any order: every subset of the pending name changes, with
        // the data of all or of none.
        std::vector<size_t> names;
        for (size_t i : pending) {
            if (r.changes[i].names()) names.push_back(i);
        }
        if (names.size() <= 8) {
            for (unsigned subset = 1; subset + 1 < (1u << names.size()); ++subset) {
                for (const std::vector<bool>* data : {&durable, &all}) {
                    std::vector<bool> taken = *data;
                    std::string which;
                    for (size_t b = 0; b < names.size(); ++b) {
                        taken[names[b]] = (subset >> b & 1u) != 0;
                        if (taken[names[b]]) which += " " + std::to_string(r.changes[names[b]].call);
                    }
                    keep(cut, "of the names only those of calls" + which + (data == &all ? ", all data" : ", no data"),
                         taken, NOT_TORN);
                }
            }
        }
        const bool writes_too = full || cut % 4 == 0;
        for (size_t n = 0; n < pending.size(); ++n) {
            const size_t i = pending[n];
            const Change& c = r.changes[i];
            if (!c.names() && !writes_too) continue;
            // A sector reaches the disk with every write made to it so far:
            // a write is lost alone only where no later one shares a sector
            // with it, and arrives alone only where no earlier one does.
            const auto shares = [&](size_t from, size_t to) {
                for (size_t m = from; m < to; ++m) {
                    if (m != n && shares_a_sector(c, r.changes[pending[m]])) return true;
                }
                return false;
            };
            if (c.names() || !shares(n + 1, pending.size())) {
                std::vector<bool> but = all;
                but[i] = false;
                keep(cut, "all but the change of call " + std::to_string(c.call), but, NOT_TORN);
            }
            if (c.names() || !shares(0, n)) {
                std::vector<bool> only = durable;
                only[i] = true;
                keep(cut, "only the change of call " + std::to_string(c.call), only, NOT_TORN);
            }
            // Torn at the end of a sector: its first one, or (the full form)
            // each.
            if (c.kind != Change::WRITE) continue;
            for (size_t part = SECTOR - static_cast<size_t>(c.offset) % SECTOR; part < c.bytes.size();
                 part += SECTOR) {
                Change rest = c;
                rest.offset += static_cast<int64_t>(part);
                rest.bytes.erase(0, part);
                bool later = false;
                for (size_t m = n + 1; m < pending.size(); ++m) {
                    later = later || shares_a_sector(rest, r.changes[pending[m]]);
                }
                if (!later) {
                    keep(cut, "the write of call " + std::to_string(c.call) + " torn after " + std::to_string(part) +
                                  " bytes", all, i, part);
                }
                if (!full) break;
            }
            // A page of the write lost while the rest, and the file's new
            // length, arrive: the first page (a journal's header), or (the
            // full form) each.
            for (int64_t page = c.offset - c.offset % static_cast<int64_t>(PAGE);
                 page < c.offset + static_cast<int64_t>(c.bytes.size()); page += static_cast<int64_t>(PAGE)) {
                const int64_t lost_from = std::max(page, c.offset);
                const int64_t lost_to = std::min(page + static_cast<int64_t>(PAGE),
                                                 c.offset + static_cast<int64_t>(c.bytes.size()));
                Change lost_span = c;
                lost_span.offset = lost_from;
                lost_span.bytes.assign(static_cast<size_t>(lost_to - lost_from), '\0');
                bool later = false;
                for (size_t m = n + 1; m < pending.size(); ++m) {
                    later = later || shares_a_sector(lost_span, r.changes[pending[m]]);
                }
                if (!later) {
                    // The bytes before and after the page, and the length.
                    std::vector<Change> arrived;
                    Change before = c;
                    before.bytes = c.bytes.substr(0, static_cast<size_t>(lost_from - c.offset));
                    Change after = c;
                    after.offset = lost_to;
                    after.bytes = c.bytes.substr(static_cast<size_t>(lost_to - c.offset));
                    Change length = c;
                    length.kind = Change::GROW;
                    length.offset = c.offset + static_cast<int64_t>(c.bytes.size());
                    if (!before.bytes.empty()) arrived.push_back(before);
                    if (!after.bytes.empty()) arrived.push_back(after);
                    arrived.push_back(length);
                    keep(cut, "the write of call " + std::to_string(c.call) + " without its page at " +
                                  std::to_string(page), all, i, NOT_TORN, &arrived);
                }
                if (!full) break;
            }
        }
    }
    return states;
}

// ---------------------------------------------------------------------------
// The check of each state

// Writes the state's files into the scratch kit's two directories, each
// with the identity the run saw, for the programs started there.
void write_out(const Disk& disk, const Replay& r, const Recording& clean, const fs::path& base, Scratch& scratch) {
    const fs::path map = base / "inodes";
    std::ofstream identities(map);
    for (const auto& [path, index] : disk.names) {
        const File& file = disk.files[static_cast<size_t>(index)];
        if (file.directory) continue;
        const fs::path p(path);
        const fs::path dir = p.parent_path() == clean.data ? scratch.data() : scratch.drive();
        const fs::path out = dir / p.filename();
        write_bytes(out, file.bytes);
        chmod(out.c_str(), file.mode & 07777);
        struct stat info;
        const uint64_t seen = r.inodes[static_cast<size_t>(index)];
        if (seen != 0 && stat(out.c_str(), &info) == 0) {
            identities << info.st_dev << ' ' << info.st_ino << ' ' << seen << '\n';
        }
    }
    scratch.pass_to_every_run("BREVANDOR_FAULT_INODES=" + map.string());
}

std::string check_state(const fs::path& base, const Replay& r, const Recording& clean, const CutState& s) {
    Scratch scratch(base, {});
    write_out(s.disk, r, clean, base, scratch);
    scratch.next_start();

    // The keys read before the cut: the files are as the commit before the
    // last of them left them, or as the commit after.
    const int keys = keys_before(clean, s.cut);
    const State& at_prompt = keys == 0 ? clean.before : clean.states[static_cast<size_t>(keys - 1)];
    const State& next = clean.states[std::min(static_cast<size_t>(keys), clean.states.size() - 1)];
    std::ostringstream problems;
    const State now = scratch.state();
    for (int f = 0; f < 3; ++f) {
        const auto& file = now.*kFiles[f];
        const auto& then = at_prompt.*kFiles[f];
        const auto& later = next.*kFiles[f];
        if (file != then && file != later) {
            problems << kFileNames[f] << " is " << describe(file) << ": not as at prompt " << keys << " ("
                     << describe(then) << difference(file, then) << ") nor as at the next (" << describe(later)
                     << difference(file, later) << "); ";
        }
    }
    expect_repaired_by_the_next_run(scratch, clean, problems);
    return problems.str();
}

struct Tally {
    size_t states = 0;
    std::vector<std::string> broken;
};

Tally simulate_power_cuts(const Fixture& f) {
    const fs::path base = fs::temp_directory_path() / ("powercut-" + std::string(f.name) + "-" +
                                                       std::to_string(getpid()));
    const Recording clean = record(base / "clean", f.kit, f.keys);
    EXPECT_FALSE(clean.effects.empty()) << "no effects of host file calls were recorded";
    const Replay replay = replay_of(clean, f.kit);
    const std::vector<CutState> states = cut_states(replay, clean);

    Tally tally;
    tally.states = states.size();
    std::mutex lock;
    on_workers(base, states.size(), 8, [&](const fs::path& scratch, size_t i) {
        const std::string problem = check_state(scratch, replay, clean, states[i]);
        if (problem.empty()) return;
        const CutState& s = states[i];
        const std::string call = s.cut <= static_cast<long>(clean.calls.size())
                                     ? clean.calls[static_cast<size_t>(s.cut - 1)].name + " " +
                                           clean.calls[static_cast<size_t>(s.cut - 1)].detail
                                     : std::string("the end");
        std::lock_guard<std::mutex> hold(lock);
        tally.broken.push_back("cut before call " + std::to_string(s.cut) + " (" + call + "), " + s.how + ": " +
                               problem);
    });
    fs::remove_all(base);
    std::sort(tally.broken.begin(), tally.broken.end());
    std::printf("%s: %ld host file calls, %zu changes, %zu disk states (%s form); %zu broken\n", f.name,
                replay.last_call, replay.changes.size(), tally.states, full_form() ? "full" : "quick",
                tally.broken.size());
    return tally;
}

void expect_whole(const Tally& tally) {
    EXPECT_TRUE(tally.broken.empty());
    const size_t shown = std::min<size_t>(tally.broken.size(), 25);
    for (size_t i = 0; i < shown; ++i) ADD_FAILURE() << tally.broken[i];
}

TEST(PowerCuts, EmptyDrive) { expect_whole(simulate_power_cuts(empty_drive())); }
TEST(PowerCuts, IncompleteConfigSys) { expect_whole(simulate_power_cuts(incomplete_config_sys())); }
TEST(PowerCuts, TwoSelections) { expect_whole(simulate_power_cuts(two_selections())); }

// A \CONFIG.SYS of many sectors and blocks, backed up and extended.
TEST(PowerCuts, LargeConfigSys) {
    Fixture f = incomplete_config_sys();
    f.name = "large-config-sys";
    std::string text;
    for (int line = 0; text.size() < 20000; ++line) text += "REM line " + std::to_string(line) + " of the operator's own\r\n";
    f.kit.drive["CONFIG.SYS"] = text;
    expect_whole(simulate_power_cuts(f));
}

}  // namespace
