// Data files that are symbolic links. A DOS drive has none: a link is
// followed only when the file it leads to lies inside the drive root or
// the current directory (or a directory below either), so that no name of
// the kit can make a program write elsewhere.
#pragma once

// Whether the link at path, which leads to an existing file, leads inside
// the drive root or the current directory.
bool dos_link_leads_inside(const char* path);
