#pragma once

// Creates a complete CONFIGUR.DAT: the header, the machine's default terminal
// from the catalog in all console records, and the spare zero records; the
// file is closed again on return. Does not return on a failure.
void create_configuration_file();
