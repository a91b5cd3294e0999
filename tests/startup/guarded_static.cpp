// A function-local static whose first value is known only at run time: the
// compiler guards its set-up with the C++ runtime's __cxa_guard_acquire and
// __cxa_guard_release.
#include <cstdlib>
#include <cstring>

namespace {

int environment_size(const char* name) {
    static const int size = static_cast<int>(std::strlen(std::getenv(name) ? std::getenv(name) : ""));
    return size;
}

}  // namespace

int main() { return environment_size("HOME") > 0 ? 0 : 1; }
