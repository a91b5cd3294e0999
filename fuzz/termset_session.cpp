/*
 * Sets termset's globals, the record file slots and the end-of-input action back to starting
 * values, so that nothing one input left behind reaches the next in the same process.
 */
#include "termset_session.h"

#include "fio/fio_initialised.h"
#include "fio/fio_last_error.h"
#include "fio/fio_slots.h"
#include "runtime/console.h"
#include "runtime/text.h"
#include "termset/state.h"

// A const at namespace scope is internal by default; extern lets other units link to it.
extern const int16_t system_type = SYSTEM_TYPE_PC;

void reset_termset() {
    exit_status = 0;
    station_number = 0;
    console_record = 0;
    catalog_missing = false;
    catalog_handle = -1;
    config_handle = -1;
    catalog_count = 0;
    mem_fill(catalog_version, sizeof catalog_version, 0);
    mem_fill(current_terminal, sizeof current_terminal, 0);
    first_shown = 1;
    mem_fill(record_buffer, RECORD_SIZE, 0);
    mem_fill(program_version, sizeof program_version, 0);
    // A run that ended in the middle leaves slots in use.
    fio_init();
    fio_initialised = true;
    fio_last_error = 0;
    set_end_of_input_action(nullptr);
}
