#pragma once

// Ends the run as the Q command does: closes the catalog and the
// configuration file and ends with exit_status. Also what happens when the
// console's input ends.
[[noreturn]] void quit_program();

// Ends the run as ^Z does: closes every FIO handle, open or not, and ends
// with exit_status.
[[noreturn]] void close_all_and_quit();
