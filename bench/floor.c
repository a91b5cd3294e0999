/* The floor of the benchmark: the least a program can do to show a screen
 * and wait for a key. It writes its first argument (the screen, taken from
 * a run of instmenu) in one write and reads one byte. */
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const size_t length = strlen(argv[1]);
    if (write(STDOUT_FILENO, argv[1], length) != (ssize_t)length) return 1;
    char key;
    return read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
