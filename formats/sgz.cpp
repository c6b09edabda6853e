#include "formats/sgz.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/bytereader.h"

namespace {

int barename(const char *name) {
    if (!name || !name[0] || !std::strcmp(name, ".") || !std::strcmp(name, "..")) return 0;
    for (const char *p = name; *p; p++) {
        char c = *p;
        int ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '.' || c == '-';
        if (!ok) return 0;
    }
    return 1;
}

}  // namespace

int writesgz(const char *path, const uint8_t block[sgzblocksize]) {
    return writegzipfile(path, block, sgzblocksize);
}

int readsgz(const char *path, uint8_t block[sgzblocksize]) {
    std::vector<uint8_t> bytes;
    if (!readgzipfile(path, &bytes, sgzmaxbytes)) return 0;
    if (bytes.size() < sgzblocksize || !sgzblockvalid(bytes.data())) return 0;
    std::memcpy(block, bytes.data(), sgzblocksize);
    return 1;
}

int sgzblockvalid(const uint8_t block[sgzblocksize]) {
    return block[sgzdoneoffset] <= 1 && block[sgzmissionoffset] >= 1 && int8_t(block[sgzreplacementsoffset]) >= 0;
}

int sgzfilename(const char *name, char *out, size_t size) {
    if (!barename(name)) return 0;
    int n = std::snprintf(out, size, "%s.SGZ", name);
    return n > 0 && size_t(n) < size;
}
