// The argument list of the formatting engine: a fixed array of typed items,
// consumed strictly left to right. A conversion that finds no item of its
// kind reads zero (or an empty text), so a short list is never undefined.
#pragma once

#include <concepts>
#include <cstdint>

struct FormatArg {
    enum Kind : uint8_t { NONE, INTEGER, TEXT, FLOATING };

    Kind kind = NONE;
    int32_t integer = 0;      // 16-bit ints and 32-bit longs alike
    const char* text = nullptr;
    double floating = 0.0;

    constexpr FormatArg() = default;
    template <std::integral T>
    constexpr FormatArg(T value)
        : kind(INTEGER),
          integer(static_cast<int32_t>(static_cast<uint32_t>(value))) {}
    constexpr FormatArg(const char* value) : kind(TEXT), text(value) {}
    constexpr FormatArg(double value) : kind(FLOATING), floating(value) {}
};

struct FormatArgs {
    const FormatArg* items;
    int count;
};

// Packs a call's arguments into an array on the caller's stack.
template <typename... A>
struct FormatArgPack {
    FormatArg items[sizeof...(A) + 1];
    explicit constexpr FormatArgPack(A... args) : items{FormatArg(args)..., FormatArg()} {}
    constexpr FormatArgs list() const { return {items, static_cast<int>(sizeof...(A))}; }
};
