// Compiled into each build of the program with its own TERMSET_SYSTEM_TYPE.
#include "termset/state.h"

#ifndef TERMSET_SYSTEM_TYPE
#define TERMSET_SYSTEM_TYPE 2
#endif

extern const int16_t system_type = TERMSET_SYSTEM_TYPE;
