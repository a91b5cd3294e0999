#pragma once

#include "fio/fio.h"

// Draws the whole screen afresh: title, catalog version, one page of the
// catalog in three columns, the custom choice, the console's setup and the
// prompt. Brings first_shown back into range, which makes Roll wrap round.
void draw_catalog_screen(FioHandle catalog);
