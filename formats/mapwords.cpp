#include "formats/mapwords.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "formats/filename.h"
#include "formats/numberwords.h"

namespace {

int blank(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\v':
    case '\f':
        return 1;
    default:
        return 0;
    }
}

}  // namespace

// To the word's end first, then one copy of what fits: a word too long or
// holding a NUL byte is unusable, as it always was.
int MapWords::next(MapWord &w) {
    while (at < length && blank(data[at])) at++;
    if (at >= length) return 0;
    size_t start = at;
    while (at < length && !blank(data[at])) at++;
    size_t n = at - start;
    w.unusable = n >= sizeof w.text || std::memchr(data + start, '\0', n) != nullptr;
    if (n >= sizeof w.text) n = sizeof w.text - 1;
    std::memcpy(w.text, data + start, n);
    w.text[n] = '\0';
    return 1;
}

// The keyword's bytes standing between blanks (or the text's ends) are a
// word equal to it, and such a word is never unusable: the same answer as
// reading every word from the start, without copying each one.
int MapWords::find(const char *keyword) {
    size_t n = std::strlen(keyword);
    for (size_t from = 0; n > 0 && n <= length - from;) {
        const char *hit = static_cast<const char *>(memmem(data + from, length - from, keyword, n));
        if (!hit) break;
        size_t p = size_t(hit - data);
        if ((p == 0 || blank(data[p - 1])) && (p + n == length || blank(data[p + n]))) {
            at = p + n;
            return 1;
        }
        from = p + 1;
    }
    at = length;
    return 0;
}

int mapwholenumber(const MapWord &w, int32_t &out) {
    long v = 0;
    if (w.unusable || !wholenumber(w.text, INT32_MIN, INT32_MAX, &v)) return 0;
    out = int32_t(v);
    return 1;
}

int mapfraction(const MapWord &w, float &out) { return !w.unusable && wordfraction(w.text, &out); }

int readmapsphere(MapWords &words, MapSphere &r, MapWord (&w)[spherefields]) {
    r.refused = spherefields;
    for (MapWord &one : w)
        if (!words.next(one)) return 0;
    const MapWord &label = w[spherelabel];
    r.refused = spherelabel;
    if (label.unusable || std::strlen(label.text) >= size_t(spherelabellength) || !barefilename(label.text)) return 0;
    std::memcpy(r.label, label.text, std::strlen(label.text) + 1);
    r.refused = sphereteam;
    if (!mapwholenumber(w[sphereteam], r.team) || r.team < 0) return 0;
    r.refused = spherekind;
    if (!mapwholenumber(w[spherekind], r.kind)) return 0;
    // 0, or a divisor so small that the factor is not a number, would send
    // everything in the sphere to infinity.
    r.refused = spheredivisor;
    if (!mapfraction(w[spheredivisor], r.divisor) || r.divisor == 0.0f || !std::isfinite(1.0f / r.divisor)) return 0;
    // However small, a sphere is an arena: placement and the grids cope with
    // a shell that leaves no room.
    r.refused = sphereradius;
    if (!mapfraction(w[sphereradius], r.radius) || !(r.radius > 0.0f) || r.radius > maxsphereradius) return 0;
    r.refused = sphereshape;
    if (!mapwholenumber(w[sphereshape], r.shape)) return 0;
    r.refused = -1;
    return 1;
}
