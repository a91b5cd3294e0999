// termset's logic in the fuzz process: its program state, the record file
// service and the runtime's end-of-input action put back as a fresh start
// of the program finds them, before every input. The targets are the PC
// build of termset (system type 2).
#pragma once

void reset_termset();
