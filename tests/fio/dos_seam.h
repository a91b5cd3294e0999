// Stands in for the DOS service behind fio_doscall: records every request
// and answers it from the real host, or with a scripted error code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dos_request.h"

class DosSeam {
public:
    struct Call {
        DosRequest issued;    // the registers as the request went out
        DosRequest answered;  // and as they came back
        int result;
        std::string name;     // the file name of a create, open or delete
        uint8_t function() const { return static_cast<uint8_t>(issued.ax >> 8); }
    };

    DosSeam();
    ~DosSeam();
    DosSeam(const DosSeam&) = delete;
    DosSeam& operator=(const DosSeam&) = delete;

    // From now on, requests of this function (AH) fail with the code.
    void fail(uint8_t function, int code);
    // From now on, requests of this function are answered by the callable
    // (which sets the registers and returns 0 or an error code).
    void answer(uint8_t function, std::function<int(DosRequest&)> reply);
    // Back to the real host for every function.
    void pass_through();

    int count(uint8_t function) const;
    std::vector<Call> of(uint8_t function) const;
    void forget() { calls.clear(); }

    std::vector<Call> calls;

private:
    static int dispatch(DosRequest& request);
    int handle(DosRequest& request);

    std::map<uint8_t, std::function<int(DosRequest&)>> replies_;
    int (*saved_)(DosRequest&);
};
