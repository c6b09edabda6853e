#include "formats/numberwords.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

int wordnumber(const char *word, int *found) {
    const char *p = word;
    int negative = 0;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (found) *found = *p >= '0' && *p <= '9';
    // Held at the end of the range while the digits go on, so a long run of
    // them can never overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

int wholenumber(const char *word, long lo, long hi, long *out) {
    if (!word || !*word) return 0;
    char *end = nullptr;
    errno = 0;
    long value = std::strtol(word, &end, 10);
    if (errno != 0 || end == word || *end != '\0' || value < lo || value > hi) return 0;
    *out = value;
    return 1;
}

namespace {

const char *digits(const char *p, int *count) {
    *count = 0;
    while (*p >= '0' && *p <= '9') p++, ++*count;
    return p;
}

}  // namespace

int wordfraction(const char *word, float *out) {
    if (!word) return 0;
    // The shape is checked first: the C library's reader also takes
    // hexadecimal, "inf" and "nan", which no file of ours writes.
    const char *p = word;
    if (*p == '+' || *p == '-') p++;
    int whole = 0, part = 0;
    p = digits(p, &whole);
    if (*p == '.') p = digits(p + 1, &part);
    if (whole + part == 0) return 0;
    if (*p == 'e' || *p == 'E') {
        p++;
        if (*p == '+' || *p == '-') p++;
        int exponent = 0;
        p = digits(p, &exponent);
        if (exponent == 0) return 0;
    }
    if (*p != '\0') return 0;
    float value = std::strtof(word, nullptr);
    if (!std::isfinite(value)) return 0;
    *out = value;
    return 1;
}
