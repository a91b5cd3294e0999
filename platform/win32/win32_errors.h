// Win32 errors in the one vocabulary of <cerrno>, for the whole folder.
#pragma once

// The errno value of a Win32 error code (GetLastError()).
int errno_from_win32(unsigned long error);

// Sets errno from GetLastError() and returns -1, as a failed call answers.
int fail_from_last_error();

// Sets errno and returns -1.
int fail_with(int error);
