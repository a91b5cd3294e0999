/*
 * Puts a static function into the host's dos_call pointer for as long as the object lives, and the
 * constructor asserts that no other seam is active. dispatch hands a request to that active
 * object, whose handle answers it from a scripted reply or the real host and logs it. Scripts and
 * log are cleared separately, by pass_through and forget.
 */
#include "dos_seam.h"

#include <cassert>

#include "platform/host.h"

namespace {
DosSeam* active_seam = nullptr;
}

DosSeam::DosSeam() : saved_(host().dos_call) {
    assert(active_seam == nullptr);
    active_seam = this;
    host().dos_call = &DosSeam::dispatch;
}

DosSeam::~DosSeam() {
    host().dos_call = saved_;
    active_seam = nullptr;
}

void DosSeam::fail(uint8_t function, int code) {
    answer(function, [code](DosRequest& request) {
        request.ax = static_cast<uint16_t>(code);
        return code;
    });
}

void DosSeam::answer(uint8_t function, std::function<int(DosRequest&)> reply) {
    replies_[function] = std::move(reply);
}

void DosSeam::pass_through() { replies_.clear(); }

int DosSeam::count(uint8_t function) const { return static_cast<int>(of(function).size()); }

std::vector<DosSeam::Call> DosSeam::of(uint8_t function) const {
    std::vector<Call> found;
    for (const Call& call : calls) {
        if (call.function() == function) found.push_back(call);
    }
    return found;
}

int DosSeam::dispatch(DosRequest& request) { return active_seam->handle(request); }

int DosSeam::handle(DosRequest& request) {
    // Copied before the reply runs, since the reply writes its results into the same registers, AH
    // included.
    const DosRequest issued = request;
    const auto function = static_cast<uint8_t>(request.ax >> 8);
    std::string name;
    const bool names_a_file = function == DOS_CREATE || function == DOS_OPEN || function == DOS_DELETE;
    if (names_a_file && request.data != nullptr) name = static_cast<const char*>(request.data);
    const auto it = replies_.find(function);
    // Has to be host_system(): host().dos_call now leads back here and would recurse.
    const int result = it != replies_.end() ? it->second(request) : host_system().dos_call(request);
    calls.push_back({issued, request, result, name});
    return result;
}
