// Telling the end of a file from a failed read. FIO_READ answers 5 both when
// the file ended inside the record and when DOS failed the read (a read
// fault); a reader of a text that must not take a fault for its end asks
// which it was.
#pragma once

// After an FIO_READ that failed: true when it failed only because the file
// ended within the record, false when DOS failed the read or its
// positioning.
bool fio_read_met_end_of_file();
