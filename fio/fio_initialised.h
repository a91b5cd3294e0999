// Set by the first call of fio, which marks the file table free; never
// cleared afterwards.
#pragma once

extern bool fio_initialised;
