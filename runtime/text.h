// Number parsing and the byte-string helpers. Note the argument orders:
// source before destination for mem_move, count before value for mem_fill.
#pragma once

#include <cstdint>

int32_t text_to_long(const char* text);
int16_t text_to_int(const char* text);

uint16_t text_length(const char* text);
char* text_copy(char* destination, const char* source);
char* text_copy_n(char* destination, const char* source, uint16_t n);
int text_compare_n(const char* a, const char* b, uint16_t n);
char* text_upper(char* text);
int char_upper(int ch);
void mem_move(const void* source, void* destination, uint16_t count);
void mem_fill(void* destination, uint16_t count, int value);
