// The unit tests run the logic of the PC build.
#include "termset/state.h"

extern const int16_t system_type = SYSTEM_TYPE_PC;
