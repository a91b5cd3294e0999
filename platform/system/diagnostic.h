// One-line diagnostics on standard error: what the operator should know
// that is none of the screen's, as "PROGRAM: SUBJECT: MESSAGE". The folder
// of each operating system writes them (linux/diagnostic.cpp), with the
// program's name as it was started.
#pragma once

// Writes the line at once, as much of it as standard error takes; a line
// longer than a host path and its message is cut.
void diagnostic(const char* subject, const char* message);
