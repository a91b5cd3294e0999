#pragma once

// Reads and carries out commands until Q, ^Z or a file failure ends the run.
[[noreturn]] void run_command_loop();
