// A pseudo-terminal whose slave side a program takes as its terminal and
// whose master side types keys and collects the output.
#pragma once

#include <string>

struct termios;
struct winsize;

class PtyTerminal {
public:
    PtyTerminal() = default;
    ~PtyTerminal();
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Opens a new pair, with its size when given. False with errno set.
    bool open(const struct winsize* size = nullptr);

    int master() const { return master_; }
    int slave() const { return slave_; }
    const std::string& slave_name() const { return slave_name_; }
    // The program holds the slave side now: only its end is to show.
    void close_slave();
    // The terminal hangs up.
    void close_master();

    // Sends the bytes as keys, in one piece. False with errno set when the
    // terminal takes no more.
    bool type(const std::string& keys);

    // Appends what arrives within the time to the output. False when nothing
    // can come any more: every descriptor of the slave side is closed.
    bool read_some(int timeout_ms);
    const std::string& output() const { return output_; }

private:
    int master_ = -1;
    int slave_ = -1;
    bool closed_ = false;
    std::string slave_name_;
    std::string output_;
};
