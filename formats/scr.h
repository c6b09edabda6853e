// Demo scripts (".SCR"): text of words separated by white space, read one
// word at a time. The reader holds the whole file (bounded) and cuts a word
// longer than the caller's buffer to fit; the writer builds the text of a
// script and writes it through replacefile (a link at the path is refused).
#pragma once

#include <cstddef>
#include <string>

// Larger scripts are refused: a generated script is a few kilobytes.
constexpr size_t scrmaxfile = size_t(1) << 20;
// A word is cut to this many bytes (with its NUL); no keyword is longer.
constexpr int scrwordsize = 64;

struct ScrReader {
    std::string text;
    size_t pos = 0;
    int open = 0;

    // 1 when the file was read whole (and not too large); else *failure
    // (when given) says why, as readgzipfile's does (formats/bytereader.h:
    // notreadwhy words it, notthere tells a script that is simply absent).
    int load(const char *path, int *failure = nullptr);
    void loadtext(const char *bytes, size_t n);
    void close();
    // The next word into out (cut to size); 0 at the end of the script.
    int word(char *out, size_t size);
};

struct ScrWriter {
    std::string text;

    void primaryview(int slot);
    // TIMEHACK t and the command's words.
    void timehack(long t, const char *command);
    void timehack(long t, const char *command, int argument);
    void timehack(long t, const char *command, const char *word, int argument);
    void end();
    int write(const char *path) const;
};
