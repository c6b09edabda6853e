// Reading a map file's text word by word: the world's loader and the
// dedicated server's sphere reader take the same file, so they share one
// tokenizer and one rule for its numbers and can never read it apart.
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
