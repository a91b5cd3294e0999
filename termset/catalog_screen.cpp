#include "termset/catalog_screen.h"

#include "runtime/console.h"
#include "termset/state.h"

namespace {

constexpr char TITLE[] =
    "                                Quick Specify Terminal               Ver:";
constexpr int16_t SLOT_WIDTH = 26;
constexpr int16_t SLOTS_PER_ROW = 3;
constexpr int16_t ROW_SIZE = SLOT_WIDTH * SLOTS_PER_ROW + 1;

// The screen reads into its own buffer so that a redraw leaves record_buffer
// alone. The byte past the record stays NUL, so even a record without any
// NUL is a terminated text.
unsigned char entry_record[RECORD_SIZE + 1];

void read_catalog_record(FioHandle catalog, int32_t record) {
    const int error = fio(FIO_READ, static_cast<void*>(entry_record), record, RECORD_SIZE, catalog);
    if (error != 0) report_fio_error(static_cast<int16_t>(error), catalog_file_name);
}

void print_title() {
    con_print("%26r%44s%s\n%79r\n", '\n', TITLE, program_version, '-');
    if (!is_blank(catalog_version)) {
        con_print("%24r*** SCRNDEF.DAT Ver.:%s: ***\n", ' ', catalog_version);
    }
}

// Prints the full rows of the current page; an unfinished last row stays in
// row for the custom slot. Returns the number of entries put on the page.
int16_t print_catalog_page(FioHandle catalog, char* row) {
    read_catalog_record(catalog, 0);
    const int16_t count = catalog_entry_count(entry_record);
    if (first_shown > count || first_shown < 1) first_shown = 1;
    int32_t last = first_shown + (ENTRIES_PER_SCREEN - 1);
    if (count < last) last = count;

    int16_t shown = 0;
    for (int32_t entry = first_shown; entry <= last; ++entry) {
        read_catalog_record(catalog, entry);
        buf_print(row + SLOT_WIDTH * (shown % SLOTS_PER_ROW), "%3ld-%-22.22s", entry,
                  terminal_name(entry_record));
        ++shown;
        if (shown % SLOTS_PER_ROW == 0) con_print("%s\n", row);
    }
    return shown;
}

}  // namespace

void draw_catalog_screen(FioHandle catalog) {
    char row[ROW_SIZE] = {};
    print_title();
    const int16_t shown = catalog_missing ? 0 : print_catalog_page(catalog, row);
    buf_print(row + SLOT_WIDTH * (shown % SLOTS_PER_ROW), " 99-Custom Terminal");
    con_print("%s\n%80r\n", row, '-');
    con_print("Currently Set Up As:%s: For Console Number:%d:\n\n", current_terminal,
              console_record - 1);
    con_print("Select- Quit,Roll,#:");
}
