/*
 * Packs the campaign block with gzip for saving, and unpacks it into a local buffer for loading.
 * The caller's block is filled only after the length and the field checks pass. Those checks run
 * on reading alone: writesgz packs the block as given.
 */
#include "formats/sgz.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytereader.h"
#include "formats/filename.h"
#include "formats/replacefile.h"

int writesgz(const char *path, const uint8_t block[sgzblocksize], std::string *why) {
    std::vector<uint8_t> gz;
    if (!gzipbytes(block, sgzblocksize, &gz)) {
        if (why) *why = std::string(path) + " could not be packed";
        return 0;
    }
    return replacekeptfile(path, gz.data(), gz.size(), why);
}

int readsgz(const char *path, uint8_t block[sgzblocksize], std::string *why) {
    std::vector<uint8_t> bytes;
    int failure = 0;
    std::string reason;
    // Length comes before content, since sgzblockvalid reads as far as offset 13.
    if (!readgzipfile(path, &bytes, sgzmaxbytes, &failure))
        reason = notreadwhy(path, failure, "a saved position");
    else if (bytes.size() < sgzblocksize)
        reason = std::string(path) + " holds fewer than " + std::to_string(sgzblocksize) + " bytes";
    else if (!sgzblockvalid(bytes.data()))
        reason = std::string(path) + " holds no campaign position";
    if (!reason.empty()) {
        if (why) *why = reason;
        return 0;
    }
    std::memcpy(block, bytes.data(), sgzblocksize);
    return 1;
}

int sgzblockvalid(const uint8_t block[sgzblocksize]) {
    // The cast makes bytes 0x80 to 0xFF negative: 0xFF is -1 and fails, 0x7F is 127 and passes.
    return block[sgzdoneoffset] <= 1 && block[sgzmissionoffset] >= 1 && int8_t(block[sgzreplacementsoffset]) >= 0;
}

int sgzfilename(const char *name, char *out, size_t size) {
    if (!barefilename(name)) return 0;
    int n = std::snprintf(out, size, "%s.SGZ", name);
    // snprintf's count leaves out the NUL, so "ab.SGZ" counts 6 and needs size 7.
    return n > 0 && size_t(n) < size;
}
