// Reading a map file's text word by word: the world's loader and the
// dedicated server's sphere reader take the same file, so they share one
// tokenizer, one rule for its numbers and one reader of its sphere records,
// and can never read it apart.
//
// A word is a run of characters between white space. One longer than the
// buffer is read to its end and marked unusable, so it can never be mistaken
// for a shorter word or spill over its field; a word that holds a NUL byte is
// unusable too: as text it would end early and name something else.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t mapwordlength = 256;  // the longest field, a label, is 253 characters

struct MapWord {
    char text[mapwordlength];
    int unusable;  // too long for the buffer, or holding a NUL byte
};

struct MapWords {
    const char *data;
    size_t length;
    size_t at;

    // The next word, or 0 at the end of the text.
    int next(MapWord &w);
    // Reads from the start until a word equals the keyword; 1 when found,
    // with the text positioned after it.
    int find(const char *keyword);
};

// A whole decimal number that fits an int32; 0 for anything else.
int mapwholenumber(const MapWord &w, int32_t &out);
// A finite decimal fraction; 0 for anything else.
int mapfraction(const MapWord &w, float &out);

// Larger files are refused: the generated maps are a few kilobytes.
constexpr size_t maxmapfilesize = 4u << 20;
// A sphere's label (its skin's file name) is a bare file name shorter than this.
constexpr int spherelabellength = 254;
// A sphere's radius is above 0 and at most this: far larger than any arena
// is refused.
constexpr float maxsphereradius = 100000.0f;

// The fields of a SPHERES record, in the file's order.
enum MapSphereField { spherelabel, sphereteam, spherekind, spheredivisor, sphereradius, sphereshape, spherefields };

// One SPHERES record as the file gives it.
struct MapSphere {
    char label[spherelabellength];
    int32_t team;   // 0 or more; 7 or more is resolved by whoever applies it
    int32_t kind;   // any: the unknown ones keep the sphere's colour
    float divisor;  // the speed factor is 1 / divisor
    float radius;
    int32_t shape;
    int refused;  // the field that refused the record, spherefields when the text ended first; -1 when taken
};

// Reads one SPHERES record's six words into `w` and takes the record when
// every field is usable: a bare label that fits, a team of 0 or more, whole
// numbers for kind and shape, a divisor whose 1 / divisor is finite and a
// radius above 0 and at most maxsphereradius. 1 when taken; 0 with
// `r.refused` naming the field at fault, its word in `w`.
int readmapsphere(MapWords &words, MapSphere &r, MapWord (&w)[spherefields]);
