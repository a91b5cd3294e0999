// Prints the code of every key it reads, as decimal numbers each followed
// by a space, until the key '!' or the end of input. For the tests of the
// terminal types' keys on a pseudo-terminal.
#include "platform/host.h"

namespace {

void print_number(int n) {
    char digits[4];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) host().console_write(static_cast<unsigned char>(digits[--count]));
    host().console_write(' ');
}

}  // namespace

int main() {
    host_start();
    for (int key; (key = host().console_read()) != HOST_END_OF_INPUT && key != '!';) {
        print_number(key);
    }
    host().console_write('\r');
    host().console_write('\n');
    host().terminate(0);
}
