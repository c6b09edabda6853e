#include "formats/mapwords.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formats/numberwords.h"

namespace {

int blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

int MapWords::next(MapWord &w) {
    while (at < length && blank(data[at])) at++;
    if (at >= length) return 0;
    size_t n = 0;
    w.unusable = 0;
    while (at < length && !blank(data[at])) {
        if (data[at] == '\0') w.unusable = 1;
        if (n + 1 < sizeof w.text)
            w.text[n++] = data[at];
        else
            w.unusable = 1;
        at++;
    }
    w.text[n] = '\0';
    return 1;
}

int MapWords::find(const char *keyword) {
    at = 0;
    MapWord w;
    while (next(w)) {
        if (!w.unusable && std::strcmp(w.text, keyword) == 0) return 1;
    }
    return 0;
}

int mapwholenumber(const MapWord &w, int32_t &out) {
    long v = 0;
    if (w.unusable || !wholenumber(w.text, INT32_MIN, INT32_MAX, &v)) return 0;
    out = int32_t(v);
    return 1;
}

int mapfraction(const MapWord &w, float &out) {
    if (w.unusable || w.text[0] == '\0') return 0;
    char *end = nullptr;
    float v = std::strtof(w.text, &end);
    if (end == w.text || *end != '\0' || !std::isfinite(v)) return 0;
    out = v;
    return 1;
}
