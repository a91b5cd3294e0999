// Console bytes collected and handed to standard output in larger writes.
#pragma once

void console_output_put(unsigned char byte);
// Writes everything collected so far.
void console_output_flush();
