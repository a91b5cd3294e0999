/*
 * Scans the table in order for an exact match or a longer string, which together tell a reader
 * whether to stop or wait.
 */
#include "platform/keys/key_table.h"

const TableKey* key_table_find(const KeyTable& table, const unsigned char* bytes, int length) {
    for (int i = 0; i < table.count; ++i) {
        const TableKey& key = table.keys[i];
        if (key.length != length) continue;
        int same = 0;
        while (same < length && key.string[same] == bytes[same]) ++same;
        if (same == length) return &key;
    }
    return nullptr;
}

bool key_table_continues(const KeyTable& table, const unsigned char* bytes, int length) {
    for (int i = 0; i < table.count; ++i) {
        const TableKey& key = table.keys[i];
        // Skipping equal lengths keeps an exact match from counting as its own continuation.
        if (key.length <= length) continue;
        int same = 0;
        while (same < length && key.string[same] == bytes[same]) ++same;
        if (same == length) return true;
    }
    return false;
}
