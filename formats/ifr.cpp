/*
 * Reads and writes force-feedback projects: a 4-byte tag, 8 more header bytes, then effects made
 * of two texts, a fixed-size parameter block and a run of notes. Loading inflates the file into
 * memory and parses it through a ByteReader, while writing builds the bytes in memory and hands
 * them to replacefile. The parser and the encoder share one layout, so a change to either needs
 * the same change in the other.
 */
#include "formats/ifr.h"

#include <cstring>

#include "formats/bytereader.h"
#include "formats/replacefile.h"

namespace {

// Reads a 0-terminated text into out (cut to size - 1 characters; the rest
// up to its 0 is skipped) and consumes the 0. Returns the full length.
size_t readtext(ByteReader &r, char *out, size_t size) {
    size_t n = 0;
    while (r.left() > 0) {
        uint8_t c = r.u8();
        if (c == 0) break;
        // Counting goes on after the buffer is full. With size 4, "abcdef" stores "abc", puts the
        // 0 at index 3 and returns 6, and the reader still lands on the next text.
        if (out && n + 1 < size) out[n] = char(c);
        n++;
    }
    if (out) out[n + 1 < size ? n : size - 1] = 0;
    return n;
}

void readparameters(ByteReader &r, IfrEffect *e) {
    size_t start = r.pos;
    e->length = r.le32();
    e->level = r.le16();
    e->endlevel = r.le16();
    e->period = r.le16();
    e->attack = r.le16();
    e->fade = r.le16();
    e->attacklevel = r.le16();
    e->fadelevel = r.le16();
    e->direction = r.le16();
    // The fields above take 20 bytes; the rest of the block is passed over so the notes start at
    // the right place.
    r.skip(ifrparameterbytes - (r.pos - start));
}

void put16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t> &out, uint32_t v) {
    put16(out, uint16_t(v));
    put16(out, uint16_t(v >> 16));
}
void puttext(std::vector<uint8_t> &out, const char *text, size_t limit) {
    // The limit counts the terminator, so a 64-byte limit writes at most 63 characters. strnlen
    // also stops at the field's end when the text has no 0.
    size_t n = strnlen(text, limit - 1);
    out.insert(out.end(), text, text + n);
    out.push_back(0);
}

}  // namespace

int parseifr(const uint8_t *data, size_t size, IfrProject *project) {
    project->count = 0;
    ByteReader r(data, size);
    char tag[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 4 && r.left() > 0; i++) {
        uint8_t c = r.u8();
        if (c == '\n') break;
        tag[i] = char(c);
    }
    if (std::strcmp(tag, "ifpr") != 0) return 0;
    // These are the version and effect count that encodeifr writes. Neither is used: the loop
    // below runs until the data ends or the project is full.
    r.skip(8);
    if (r.bad) return 0;
    while (project->count < ifrmaxeffects && r.left() > 0) {
        IfrEffect *e = &project->effects[project->count];
        std::memset(e, 0, sizeof *e);
        readtext(r, e->name, sizeof e->name);
        readtext(r, e->kind, sizeof e->kind);
        readparameters(r, e);
        // Notes up to an empty one: read and dropped.
        while (r.left() > 0 && readtext(r, nullptr, 0) != 0) {
        }
        while (r.left() > 0 && r.data[r.pos] == 0) r.skip(1);
        project->count++;
        // The effect is already counted, so a last one cut off within its parameters is kept, with
        // zeros for what was not there.
        if (r.bad || r.left() == 0) break;
    }
    return project->count;
}

int loadifr(const char *path, IfrProject *project, std::string *why) {
    project->count = 0;
    std::vector<uint8_t> bytes;
    int failure = 0;
    if (!readgzipfile(path, &bytes, ifrmaxfilebytes, &failure)) {
        // Called straight after the reader, before anything else can change errno.
        if (why) *why = notreadwhy(path, failure, "a force-feedback project");
        return 0;
    }
    int n = parseifr(bytes.data(), bytes.size(), project);
    if (!n && why) *why = std::string(path) + " is not a force-feedback project";
    return n;
}

std::vector<uint8_t> encodeifr(const IfrEffect *effects, int count) {
    // Only the upper bound is clamped here; a negative count is written as 0 and the loop does not
    // run.
    if (count > ifrmaxeffects) count = ifrmaxeffects;
    std::vector<uint8_t> out = {'i', 'f', 'p', 'r'};
    put32(out, ifrversion);
    put32(out, uint32_t(count < 0 ? 0 : count));
    for (int i = 0; i < count; i++) {
        const IfrEffect &e = effects[i];
        puttext(out, e.name, sizeof e.name);
        puttext(out, e.kind, sizeof e.kind);
        size_t start = out.size();
        put32(out, e.length);
        for (uint16_t v : {e.level, e.endlevel, e.period, e.attack, e.fade, e.attacklevel, e.fadelevel, e.direction})
            put16(out, v);
        // Fills the rest of the parameter block with zeros, matching the skip in readparameters.
        out.resize(start + ifrparameterbytes, 0);
        puttext(out, "ZORNA force", 64);
        // The zeros that follow pad the output to a multiple of 4. parseifr skips any run of zeros
        // after the notes, so it does not depend on how many there are.
        out.push_back(0);  // the empty note that ends the notes
        while (out.size() % 4) out.push_back(0);
    }
    return out;
}

// The bytes are written uncompressed; loadifr can still read them because zlib passes plain files
// through.
int writeifr(const char *path, const IfrEffect *effects, int count) {
    std::vector<uint8_t> bytes = encodeifr(effects, count);
    return replacefile(path, bytes.data(), bytes.size());
}
