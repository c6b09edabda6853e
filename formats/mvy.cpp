// The ".mvy" movie and effect-block reader and writer.
#include "formats/mvy.h"

#include <cstring>

#include "formats/bytereader.h"

size_t mvyframebytes(const MvyHeader &h) { return size_t(h.width) * size_t(h.height) * 3; }

int parsemvyheader(const uint8_t *bytes, size_t n, MvyHeader *out) {
    ByteReader r(bytes, n);
    MvyHeader h;
    h.width = r.le32();
    h.height = r.le32();
    h.count = r.le32();
    h.interval = r.le32();
    if (r.bad) return 0;
    // The frame is uploaded into the movie texture: it must fit it.
    if (h.width == 0 || h.height == 0 || h.width > mvymaxside || h.height > mvymaxside) return 0;
    *out = h;
    return 1;
}

int MvyStream::open(const char *path, std::string *why) {
    close();
    file = gzopenregular(path);
    if (!file) {
        if (why) *why = notreadwhy(path, gzipnotopened, "a movie");
        return 0;
    }
    uint8_t raw[mvyheaderbytes];
    int got = gzread(file, raw, mvyheaderbytes);
    int zerr = Z_OK;
    gzerror(file, &zerr);
    std::string reason;
    // zlib says Z_BUF_ERROR for a gzip stream cut short, as for one whose
    // data or check is wrong: both are damage. A plain file passes through.
    if (got < 0 || (zerr != Z_OK && got != int(mvyheaderbytes)))
        reason = notreadwhy(path, gzipdamaged, "a movie");
    else if (got != int(mvyheaderbytes))
        reason = std::string(path) + " holds no movie header";
    else if (!parsemvyheader(raw, mvyheaderbytes, &header))
        reason = std::string(path) + " has no movie header of 1 to " + std::to_string(mvymaxside) + " pixels a side";
    if (!reason.empty()) {
        if (why) *why = reason;
        close();
        return 0;
    }
    return 1;
}

int MvyStream::readframe(uint8_t *out) {
    if (!file) return 0;
    // Read aside: a frame the stream's end or its damage cuts short would
    // show the top of one frame over the rest of the last.
    next.resize(mvyframebytes(header));
    int got = gzread(file, next.data(), unsigned(next.size()));
    if (got < 0) return 0;
    if (size_t(got) == next.size()) std::memcpy(out, next.data(), next.size());
    return got;
}

void MvyStream::close() {
    if (file) gzclose(file);
    file = nullptr;
}

int writemvy(const char *path, const MvyHeader &h, const std::vector<uint8_t> &frames) {
    std::vector<uint8_t> bytes(mvyheaderbytes);
    const uint32_t words[4] = {h.width, h.height, h.count, h.interval};
    for (int w = 0; w < 4; w++)
        for (int b = 0; b < 4; b++) bytes[size_t(w) * 4 + b] = uint8_t(words[w] >> (8 * b));
    bytes.insert(bytes.end(), frames.begin(), frames.end());
    return writegzipfile(path, bytes.data(), bytes.size());
}

int readeffectblock(const char *path, uint8_t *out, std::string *why) {
    size_t got = 0;
    int failure = 0;
    if (!readgzipstart(path, out, effectblockbytes, &got, &failure)) {
        if (why) *why = notreadwhy(path, failure, "an effect block");
        return 0;
    }
    if (got == effectblockbytes) return 1;
    if (why) *why = std::string(path) + " holds fewer than " + std::to_string(effectblockbytes) + " bytes";
    return 0;
}

int writeeffectblock(const char *path, const std::vector<uint8_t> &block) {
    if (block.size() != effectblockbytes) return 0;
    return writegzipfile(path, block.data(), block.size());
}
