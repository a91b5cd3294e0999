/*
 * Runs termset code inside a test by replacing the host's console, termination and DOS calls with
 * functions that work on one shared Session. Keys come from a script, output is gathered in a
 * string, and DOS calls go on to the saved host function unless a planted fault steps in. SetUp
 * clears the Session, so keys and faults are set after it; TearDown puts the saved host back.
 */
#include "scripted_host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/scratch.h"
#include "fio/fio.h"
#include "platform/host.h"
#include "runtime/console.h"
#include "runtime/text.h"
#include "termset/state.h"

namespace {

struct Session {
    HostOps saved{};
    std::string keys;
    std::size_t next_key = 0;
    std::string console;
    bool fault_planted = false;
    DosFault fault;
    std::string armed_by_open_of;
    bool armed = false;
    int matching_requests = 0;
    std::map<uint16_t, std::string> open_files;  // DOS handle -> DOS name
    std::map<uint16_t, bool> written;
};

Session session;

void capture(unsigned char byte) { session.console += static_cast<char>(byte); }

// The cast keeps key bytes from 0x80 up from turning negative.
int scripted_key() {
    if (session.next_key >= session.keys.size()) return HOST_END_OF_INPUT;
    return static_cast<unsigned char>(session.keys[session.next_key++]);
}

// Throwing unwinds to the test instead of ending its process; the status keeps its low byte, so -1
// arrives as 255.
[[noreturn]] void end_program(int status) { throw ProgramEnded{status & 0xFF}; }

char folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// An empty name matches nothing, so an unset arming name cannot arm a fault.
bool same_name(const std::string& a, const std::string& b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i])) return false;
    }
    return true;
}

// These requests carry the file name in data; the others are traced through the handle in bx.
bool names_a_file(uint8_t function) {
    return function == DOS_OPEN || function == DOS_CREATE || function == DOS_DELETE;
}

bool fault_applies(const DosRequest& request) {
    if (!session.fault_planted || !session.armed) return false;
    const uint8_t function = static_cast<uint8_t>(request.ax >> 8);
    if (function != session.fault.function) return false;
    if (names_a_file(function)) {
        const char* name = static_cast<const char*>(request.data);
        if (name == nullptr || !same_name(name, session.fault.file)) return false;
    } else {
        const auto file = session.open_files.find(request.bx);
        if (file == session.open_files.end() || !same_name(file->second, session.fault.file)) return false;
    }
    // Counts only requests that match while armed. With skip 8 the first eight pass, and the ninth
    // and all later ones fail until the fault is cleared.
    return session.matching_requests++ >= session.fault.skip;
}

int faulty_dos_call(DosRequest& request) {
    const uint8_t function = static_cast<uint8_t>(request.ax >> 8);
    if (fault_applies(request)) {
        // A DOS error is answered here, without the request reaching the real call.
        if (session.fault.dos_error != 0) {
            request.ax = static_cast<uint16_t>(session.fault.dos_error);
            return session.fault.dos_error;
        }
        // A count of 0 is left alone, as it would wrap to 65535.
        if (request.cx > 0) --request.cx;  // a full disk takes one byte less
    }
    const uint16_t handle = request.bx;
    const int result = session.saved.dos_call(request);
    if (result != 0) return result;
    if (function == DOS_OPEN || function == DOS_CREATE) {
        session.open_files[request.ax] = static_cast<const char*>(request.data);
        session.written[request.ax] = false;
        // Arming follows the successful call, so the opening that arms the fault is not hit by it.
        if (same_name(session.open_files[request.ax], session.armed_by_open_of)) session.armed = true;
    } else if (function == DOS_WRITE) {
        session.written[handle] = true;
    } else if (function == DOS_CLOSE) {
        // Only closing a handle that was written to arms the fault; a file merely read does not.
        if (session.written[handle] &&
            same_name(session.open_files[handle], session.fault.armed_by_close_of)) {
            session.armed = true;
        }
        session.open_files.erase(handle);
        session.written.erase(handle);
    }
    return result;
}

// These globals outlive a test, so leftovers would reach the next one.
void reset_program_state() {
    exit_status = 0;
    catalog_missing = false;
    catalog_handle = -1;
    config_handle = -1;
    mem_fill(record_buffer, RECORD_SIZE, 0);
    set_end_of_input_action(nullptr);
}

}  // namespace

void ScriptedHost::SetUp() {
    directory_ = make_scratch_directory("termset-unit-");
    ASSERT_FALSE(directory_.empty());
    previous_directory_ = std::filesystem::current_path().string();
    std::filesystem::current_path(directory_);
    set_environment("BREVANDOR_DRIVE", directory_.c_str());

    session = Session{};
    session.saved = host();
    host().console_write = capture;
    host().console_read = scripted_key;
    host().terminate = end_program;
    host().dos_call = faulty_dos_call;
    reset_program_state();
}

void ScriptedHost::TearDown() {
    // Comes first so that the closes below do not meet the fault.
    session.fault_planted = false;
    // A run that ended in the middle leaves FIO handles open; the slots must
    // be free for the next test.
    for (int16_t handle = 0; handle <= 16; ++handle) fio(FIO_CLOSE, handle);
    host() = session.saved;
    set_environment("BREVANDOR_DRIVE", nullptr);
    std::filesystem::current_path(previous_directory_);
    std::filesystem::remove_all(directory_);
}

void ScriptedHost::keys(const std::string& script) {
    session.keys = script;
    session.next_key = 0;
}

// The fault is armed at once unless an opening or a closing is named; if both are, whichever comes
// first arms it.
void ScriptedHost::plant(const DosFault& fault, const std::string& armed_by_open_of) {
    session.fault = fault;
    session.armed_by_open_of = armed_by_open_of;
    session.fault_planted = true;
    session.armed = fault.armed_by_close_of.empty() && armed_by_open_of.empty();
    session.matching_requests = 0;
}

void ScriptedHost::clear_fault() { session.fault_planted = false; }

const std::string& ScriptedHost::console() const { return session.console; }

void ScriptedHost::write_file(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so file_exists is needed to tell the two apart.
std::string ScriptedHost::read_file(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool ScriptedHost::file_exists(const std::string& name) const {
    return std::filesystem::exists(path(name));
}
