#include "termset/config_menu.h"

namespace {

constexpr uint8_t COMMON = 0;
constexpr uint8_t MENU = 1;
constexpr uint8_t NONE = 0xFF;

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_name(const ConfigBlock& block, const char* name, uint8_t length) {
    if (block.length != length) return false;
    for (uint8_t i = 0; i < length; ++i) {
        if (upper(block.name[i]) != upper(name[i])) return false;
    }
    return true;
}

// The block of that name, added when it is new; NONE when the table is full
// or the name is longer than a block's can be.
uint8_t block_named(ConfigMenu& menu, const char* name, uint8_t length) {
    if (length == 0 || length > CONFIG_BLOCK_NAME_MAX) return NONE;
    for (uint8_t i = 0; i < menu.count; ++i) {
        if (same_name(menu.blocks[i], name, length)) return i;
    }
    if (menu.count == CONFIG_BLOCK_COUNT) return NONE;
    ConfigBlock& block = menu.blocks[menu.count];
    block = ConfigBlock{};
    for (uint8_t i = 0; i < length; ++i) block.name[i] = name[i];
    block.name[length] = '\0';
    block.length = length;
    return menu.count++;
}

// Adds a link to the list unless it holds it already; false when full.
bool link(uint8_t* list, uint8_t* count, uint8_t block) {
    for (uint8_t i = 0; i < *count; ++i) {
        if (list[i] == block) return true;
    }
    if (*count == CONFIG_BLOCK_LINKS) return false;
    list[(*count)++] = block;
    return true;
}

// What a choice reads of its block, the blocks it includes and theirs.
void read_block(const ConfigMenu& menu, uint8_t block, uint32_t* seen, bool* device, bool* files) {
    if ((*seen & (uint32_t{1} << block)) != 0) return;
    *seen |= uint32_t{1} << block;
    const ConfigBlock& b = menu.blocks[block];
    *device = *device || b.loads_ansi_sys;
    *files = *files || b.sets_enough_files;
    for (uint8_t i = 0; i < b.include_count; ++i) read_block(menu, b.includes[i], seen, device, files);
}

// The choices a menu block offers, and those of its submenus.
void collect_choices(const ConfigMenu& menu, uint8_t block, uint32_t* menus, uint32_t* taken,
                     ConfigChoices& choices) {
    if ((*menus & (uint32_t{1} << block)) != 0) return;
    *menus |= uint32_t{1} << block;
    const ConfigBlock& b = menu.blocks[block];
    for (uint8_t i = 0; i < b.item_count; ++i) {
        const uint8_t item = b.items[i];
        // DOS shows no choice whose block is not in the file.
        if (!menu.blocks[item].headed || (*taken & (uint32_t{1} << item)) != 0) continue;
        *taken |= uint32_t{1} << item;
        choices.block[choices.count++] = item;
    }
    for (uint8_t i = 0; i < b.submenu_count; ++i) {
        if (menu.blocks[b.submenus[i]].headed) collect_choices(menu, b.submenus[i], menus, taken, choices);
    }
}

}  // namespace

void config_menu_start(ConfigMenu& menu) {
    menu.overflow = false;
    menu.has_menu = false;
    menu.current = COMMON;
    menu.count = 0;
    // The first two places, as COMMON and MENU say.
    (void)block_named(menu, "COMMON", 6);
    (void)block_named(menu, "MENU", 4);
    menu.blocks[COMMON].headed = true;
}

void config_menu_line(ConfigMenu& menu, const ConfigLine& facts) {
    ConfigBlock& current = menu.blocks[menu.current];
    if (facts.loads_ansi_sys) current.loads_ansi_sys = true;
    if (facts.sets_enough_files) current.sets_enough_files = true;
    if (facts.named == ConfigNamed::nothing) return;
    const uint8_t named = facts.common_block ? COMMON : block_named(menu, facts.name, facts.name_length);
    if (named == NONE) {
        // A header whose block cannot be kept apart: the lines after it
        // would be taken for another block's.
        menu.overflow = true;
        return;
    }
    bool kept = true;
    switch (facts.named) {
        case ConfigNamed::header:
            menu.current = named;
            menu.blocks[named].headed = true;
            if (named == MENU) menu.has_menu = true;
            break;
        case ConfigNamed::include: kept = link(current.includes, &current.include_count, named); break;
        case ConfigNamed::menu_item: kept = link(current.items, &current.item_count, named); break;
        case ConfigNamed::submenu: kept = link(current.submenus, &current.submenu_count, named); break;
        case ConfigNamed::nothing: break;
    }
    if (!kept) menu.overflow = true;
}

bool config_menu_choices(const ConfigMenu& menu, ConfigChoices& choices) {
    choices.count = 0;
    if (!menu.has_menu || menu.overflow) return false;
    uint32_t menus = 0;
    uint32_t taken = 0;
    collect_choices(menu, MENU, &menus, &taken, choices);
    for (uint8_t i = 0; i < choices.count; ++i) {
        uint32_t seen = 0;
        bool device = false;
        bool files = false;
        read_block(menu, COMMON, &seen, &device, &files);
        read_block(menu, choices.block[i], &seen, &device, &files);
        choices.reads[i] = seen;
        choices.loads_ansi_sys[i] = device;
        choices.sets_enough_files[i] = files;
    }
    return choices.count > 0;
}

uint32_t config_menu_targets(const ConfigChoices& choices, const bool* has) {
    bool any = false;
    for (uint8_t i = 0; i < choices.count; ++i) any = any || has[i];
    if (!any) return CONFIG_COMMON_BLOCK;
    uint32_t targets = 0;
    for (uint8_t i = 0; i < choices.count; ++i) {
        if (has[i] || (choices.reads[i] & targets) != 0) continue;
        const uint32_t block = uint32_t{1} << choices.block[i];
        bool safe = true;
        for (uint8_t j = 0; j < choices.count && safe; ++j) {
            if ((choices.reads[j] & block) != 0 && (has[j] || (choices.reads[j] & targets) != 0)) safe = false;
        }
        if (safe) targets |= block;
    }
    return targets;
}
