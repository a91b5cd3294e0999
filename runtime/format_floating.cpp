// The floating conversions. The value is brought to one digit before the
// point and a decimal exponent by plain multiplying or dividing by ten,
// rounded by adding five units in the first position that is not printed,
// and printed digit by digit. Only 16 significant digits are worked out;
// any position printed beyond them is 0.
#include <cmath>
#include <cstdint>

#include "runtime/format_convert.h"

namespace {

constexpr int COMPUTED_DIGITS = 16;

// Beyond this many digits, five units are below what a double can hold
// next to a leading digit, so adding them changes nothing.
constexpr int ROUNDING_REACH = COMPUTED_DIGITS + 2;

// Appends to the conversion area and drops whatever does not fit.
struct Area {
    char* text;
    int used = 0;

    void put(char ch) {
        if (used < FLOATING_AREA) text[used++] = ch;
    }
    void put_text(const char* s) {
        while (*s != '\0') put(*s++);
    }
    bool full() const { return used >= FLOATING_AREA; }
};

// value = mantissa * 10^exponent, 1 <= mantissa < 10, or mantissa 0 for zero.
struct Decimal {
    double mantissa;
    int exponent;
};

constexpr uint64_t ONE_AT_16_DIGITS = 1'000'000'000'000'000;  // 10^15
constexpr uint64_t TEN_AT_16_DIGITS = 10 * ONE_AT_16_DIGITS;

// The mantissa as the nearest integer of 16 digits. Taking the nearest one
// rather than cutting keeps a value such as 2.2999999999999998, which is
// 2.3 worked out in binary, from printing as 2.2.
uint64_t sixteen_digits(double mantissa) {
    return static_cast<uint64_t>(mantissa * static_cast<double>(ONE_AT_16_DIGITS) + 0.5);
}

// A mantissa that is 10 at 16 digits (9.9999999999999998) is 1 with the
// exponent raised.
void settle_at_ten(Decimal& d) {
    if (sixteen_digits(d.mantissa) >= TEN_AT_16_DIGITS) {
        d.mantissa = 1.0;
        ++d.exponent;
    }
}

// The tens are multiplied or divided out in wider arithmetic, so that the
// hundreds of steps a large exponent takes leave no error in 16 digits.
Decimal normalise(double value) {
    if (value == 0.0) return Decimal{0.0, 0};
    long double mantissa = value;
    int exponent = 0;
    while (mantissa >= 10.0L) {
        mantissa /= 10.0L;
        ++exponent;
    }
    while (mantissa < 1.0L) {
        mantissa *= 10.0L;
        --exponent;
    }
    Decimal d{static_cast<double>(mantissa), exponent};
    settle_at_ten(d);
    return d;
}

// Rounds for printing `kept` significant digits, then settles the digits.
// When kept is negative the value lies below half a unit of the last
// printed position and every printed digit is 0, so nothing is added.
void round_to(Decimal& d, int kept) {
    if (d.mantissa != 0.0 && kept >= 0 && kept <= ROUNDING_REACH) {
        double five_units = 5.0;
        for (int i = 0; i < kept; ++i) five_units /= 10.0;
        d.mantissa += five_units;
        if (d.mantissa >= 10.0) {  // carry into a new leading digit
            d.mantissa /= 10.0;
            ++d.exponent;
        }
    }
    settle_at_ten(d);
}

struct Digits {
    char at[COMPUTED_DIGITS];

    explicit Digits(double mantissa) : at{} {
        uint64_t value = sixteen_digits(mantissa);
        for (int i = COMPUTED_DIGITS - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    }
    // Digit `index` counted from the leading one; 0 outside what was worked out.
    char operator()(int index) const {
        return (index >= 0 && index < COMPUTED_DIGITS) ? at[index] : '0';
    }
};

void put_exponent(Area& area, int exponent) {
    area.put('e');
    if (exponent < 0) {
        area.put('-');
        exponent = -exponent;
    }
    if (exponent >= 100) area.put(static_cast<char>('0' + exponent / 100));
    area.put(static_cast<char>('0' + exponent / 10 % 10));
    area.put(static_cast<char>('0' + exponent % 10));
}

void put_e_form(Area& area, Decimal d, int decimals) {
    round_to(d, decimals + 1);
    const Digits digits(d.mantissa);
    area.put(digits(0));
    if (decimals > 0) {
        area.put('.');
        for (int i = 1; i <= decimals && !area.full(); ++i) area.put(digits(i));
    }
    put_exponent(area, d.exponent);
}

// A value below 1 keeps its point even without decimals: "0.".
void put_f_form(Area& area, Decimal d, int decimals) {
    round_to(d, d.exponent + 1 + decimals);
    const Digits digits(d.mantissa);
    if (d.exponent < 0) {
        area.put('0');
    } else {
        for (int i = 0; i <= d.exponent && !area.full(); ++i) area.put(digits(i));
    }
    if (decimals > 0 || d.exponent < 0) {
        area.put('.');
        for (int j = 1; j <= decimals && !area.full(); ++j) area.put(digits(d.exponent + j));
    }
}

// The form is chosen by the exponent before rounding; either way the text
// has `significant` digits, and trailing zeros stay.
void put_g_form(Area& area, Decimal d, int significant) {
    if (significant == 0) significant = 1;
    if (d.exponent < -4 || d.exponent >= significant) {
        put_e_form(area, d, significant - 1);
    } else {
        put_f_form(area, d, significant - 1 - d.exponent);
    }
}

}  // namespace

void floating_to_text(double value, char form, int precision, char* text) {
    Area area{text};
    if (std::isnan(value)) {
        area.put_text("nan");
    } else {
        if (value < 0.0) {
            area.put('-');
            value = -value;
        }
        if (std::isinf(value)) {
            area.put_text("inf");
        } else {
            const Decimal d = normalise(value);
            if (form == 'e') put_e_form(area, d, precision);
            else if (form == 'f') put_f_form(area, d, precision);
            else put_g_form(area, d, precision);
        }
    }
    text[area.used] = '\0';
}
