// A DOS create, made so that it can be undone until the next commit point:
// the new file is made beside its name, as NAME+part, and takes the name at
// its commit (over the committed file, if any); an existing file that
// cannot be replaced so has its bytes journalled. The last part of the
// journal: it calls the changes and commits, and nothing calls it but the
// drive.
#pragma once

#include <cstddef>

#include "platform/system/file_calls.h"

// Makes a new empty file for path, which does not exist, open for reading
// and writing, so that its creation can be undone: it is made beside its
// name (dos_journal_made_as) and takes the name at its commit. *fd and
// *file (held once) on success. 0 or errno.
int dos_journal_create_new(const char* path, bool read_only, int* fd, int* file);

// A create over the existing regular file at path, so that its committed
// content can be put back: a file of this user with one name stays whole
// until a new one made beside it replaces it at its commit, any other is
// cut to nothing with its bytes journalled. entry is what the name found
// (lstat), target the file it leads to (stat). *fd, open for reading and
// writing, and *file (held once) on success. 0 or errno.
int dos_journal_create_over(const char* path, const HostFileInfo& entry, const HostFileInfo& target,
                            int* fd, int* file);

// When path names a file this run is making and has not yet committed: the
// host path it is made under, into part (size bytes). The same directory
// reached by another path names it too.
bool dos_journal_made_as(const char* path, char* part, size_t size);
