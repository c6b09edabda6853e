/*
 * Accepts a text as a file name by a list of allowed characters, so path separators, drive colons,
 * spaces and non-ASCII bytes are refused.
 */
#include "formats/filename.h"

#include <cstring>

namespace {

int namecharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

}  // namespace

int barefilename(const char *text) {
    if (!text || !text[0]) return 0;
    if (std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) return 0;
    for (const char *c = text; *c; c++) {
        if (!namecharacter(*c)) return 0;
    }
    return 1;
}
