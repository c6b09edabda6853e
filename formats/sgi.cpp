// SGI image reading and writing.
#include "formats/sgi.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "formats/bytereader.h"
#include "formats/replacefile.h"

namespace {

char lasterror[160] = "";

void seterror(const char *text) { snprintf(lasterror, sizeof lasterror, "%s", text); }

// The largest file a legal picture can need: header, both run-length tables
// and rows that grow by at most one packet byte in 127 plus the terminator.
constexpr size_t sgimaxfile = sgiheaderbytes + size_t(2) * 4 * sgimaxsize * sgimaxchannels +
                              size_t(sgimaxsize) * sgimaxchannels * (sgimaxsize + sgimaxsize / 127 + 2);

struct SgiHeader {
    int bigendian;
    int rle;
    int width;
    int height;
    int channels;
};

uint16_t read16(ByteReader *r, int bigendian) { return bigendian ? r->be16() : r->le16(); }
uint32_t read32(ByteReader *r, int bigendian) { return bigendian ? r->be32() : r->le32(); }

int readheader(ByteReader *r, SgiHeader *h) {
    // Writers on either byte order exist; the magic tells which one wrote it.
    uint8_t b0 = r->u8(), b1 = r->u8();
    if (r->bad) return seterror("shorter than an SGI header"), 0;
    if (b0 == (sgimagic >> 8) && b1 == (sgimagic & 0xFF))
        h->bigendian = 1;
    else if (b1 == (sgimagic >> 8) && b0 == (sgimagic & 0xFF))
        h->bigendian = 0;
    else
        return seterror("not an SGI image"), 0;
    uint16_t type = read16(r, h->bigendian);
    read16(r, h->bigendian);  // dimension: the three sizes below say it all
    h->width = read16(r, h->bigendian);
    h->height = read16(r, h->bigendian);
    h->channels = read16(r, h->bigendian);
    if (r->bad) return seterror("shorter than an SGI header"), 0;
    int storage = type >> 8, bytesperchannel = type & 0xFF;
    if (storage > 1) return seterror("unknown SGI storage"), 0;
    if (bytesperchannel != 1) return seterror("not one byte per channel"), 0;
    if (h->width < 1 || h->width > sgimaxsize || h->height < 1 || h->height > sgimaxsize)
        return seterror("picture size out of range"), 0;
    if (h->channels < 1 || h->channels > sgimaxchannels) return seterror("channel count out of range"), 0;
    h->rle = storage;
    return 1;
}

// Decodes one run-length row of at most width bytes from data[at, at + length)
// clipped to the file; bytes the row does not supply stay zero. Rows live
// after the tables (from `first`): an offset into the header or the tables
// gives an empty row rather than pixels made of table bytes.
void decoderow(const uint8_t *data, size_t n, size_t first, size_t at, size_t length, uint8_t *row, size_t width) {
    if (at < first || at >= n) return;
    size_t end = n - at < length ? n : at + length;
    size_t out = 0;
    while (at < end && out < width) {
        uint8_t b = data[at++];
        size_t count = b & 0x7F;
        if (count == 0) return;
        if (b & 0x80) {
            while (count-- && at < end && out < width) row[out++] = data[at++];
        } else {
            if (at >= end) return;
            uint8_t v = data[at++];
            while (count-- && out < width) row[out++] = v;
        }
    }
}

}  // namespace

const char *sgierror() { return lasterror; }

int readsgibytes(const uint8_t *data, size_t n, SgiImage *out) {
    out->width = out->height = out->channels = 0;
    out->pixels.clear();
    ByteReader r(data, n);
    SgiHeader h;
    if (!readheader(&r, &h)) return 0;
    size_t w = size_t(h.width), ht = size_t(h.height), ch = size_t(h.channels);
    // A picture is no larger than its file can describe: short files read
    // as zeros, but a header of a few hundred bytes claiming 4096 x 4096 x 4
    // would have the caller allocate, convert and upload 64 MB of nothing.
    if (w * ht * ch > sgismallpicture && w * ht * ch / sgimaxexpansion > n)
        return seterror("picture larger than its file can hold"), 0;
    out->pixels.assign(w * ht * ch, 0);
    std::vector<uint8_t> row(w);
    std::vector<uint32_t> offsets, lengths;
    if (h.rle) {
        // Both tables are indexed row + channel * height; missing entries
        // read as zero and give empty (black) rows.
        size_t entries = ht * ch;
        offsets.resize(entries);
        lengths.resize(entries);
        r.seek(sgiheaderbytes);
        for (size_t i = 0; i < entries; i++) offsets[i] = read32(&r, h.bigendian);
        for (size_t i = 0; i < entries; i++) lengths[i] = read32(&r, h.bigendian);
    }
    for (size_t c = 0; c < ch; c++) {
        for (size_t y = 0; y < ht; y++) {
            memset(row.data(), 0, w);
            size_t index = y + c * ht;
            if (h.rle) {
                decoderow(data, n, sgiheaderbytes + 8 * ht * ch, offsets[index], lengths[index], row.data(), w);
            } else {
                size_t at = sgiheaderbytes + index * w;
                if (at < n) memcpy(row.data(), data + at, n - at < w ? n - at : w);
            }
            uint8_t *to = out->pixels.data() + y * w * ch + c;
            for (size_t x = 0; x < w; x++) to[x * ch] = row[x];
        }
    }
    out->width = h.width;
    out->height = h.height;
    out->channels = h.channels;
    return 1;
}

int readsgi(const char *path, SgiImage *out) {
    out->width = out->height = out->channels = 0;
    out->pixels.clear();
    std::vector<uint8_t> bytes;
    int toolarge = 0;
    if (!readwholefile(path, &bytes, sgimaxfile, &toolarge)) {
        seterror(toolarge ? "file too large for an SGI picture" : strerror(errno));
        return 0;
    }
    return readsgibytes(bytes.data(), bytes.size(), out);
}

namespace {

void put16(std::vector<uint8_t> *b, size_t at, uint16_t v) {
    (*b)[at] = uint8_t(v >> 8);
    (*b)[at + 1] = uint8_t(v);
}

void put32(std::vector<uint8_t> *b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) (*b)[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Packets of at most 127 bytes: a run of three or more equal bytes becomes a
// repeat packet, everything else literal packets; a zero byte ends the row.
void encoderow(const uint8_t *row, size_t w, std::vector<uint8_t> *out) {
    size_t x = 0;
    while (x < w) {
        size_t run = 1;
        while (x + run < w && run < 127 && row[x + run] == row[x]) run++;
        if (run >= 3) {
            out->push_back(uint8_t(run));
            out->push_back(row[x]);
            x += run;
            continue;
        }
        size_t start = x, count = 0;
        while (x < w && count < 127) {
            if (x + 2 < w && row[x] == row[x + 1] && row[x] == row[x + 2]) break;
            x++;
            count++;
        }
        out->push_back(uint8_t(0x80 | count));
        out->insert(out->end(), row + start, row + start + count);
    }
    out->push_back(0);
}

}  // namespace

int encodesgi(const SgiImage &img, int rle, std::vector<uint8_t> *out) {
    out->clear();
    if (img.width < 1 || img.width > sgimaxsize || img.height < 1 || img.height > sgimaxsize || img.channels < 1 ||
        img.channels > sgimaxchannels)
        return seterror("picture size out of range"), 0;
    size_t w = size_t(img.width), ht = size_t(img.height), ch = size_t(img.channels);
    if (img.pixels.size() != w * ht * ch) return seterror("pixel count does not match the size"), 0;
    out->assign(sgiheaderbytes, 0);
    put16(out, 0, sgimagic);
    out->at(2) = rle ? 1 : 0;
    out->at(3) = 1;
    put16(out, 4, ch > 1 ? 3 : (ht > 1 ? 2 : 1));
    put16(out, 6, uint16_t(w));
    put16(out, 8, uint16_t(ht));
    put16(out, 10, uint16_t(ch));
    put32(out, 12, 0);    // smallest pixel value
    put32(out, 16, 255);  // largest pixel value
    std::vector<uint8_t> row(w);
    size_t entries = ht * ch;
    if (rle) out->resize(sgiheaderbytes + 8 * entries, 0);
    for (size_t c = 0; c < ch; c++) {
        for (size_t y = 0; y < ht; y++) {
            const uint8_t *from = img.pixels.data() + y * w * ch + c;
            for (size_t x = 0; x < w; x++) row[x] = from[x * ch];
            if (!rle) {
                out->insert(out->end(), row.begin(), row.end());
                continue;
            }
            size_t start = out->size();
            encoderow(row.data(), w, out);
            size_t index = y + c * ht;
            put32(out, sgiheaderbytes + 4 * index, uint32_t(start));
            put32(out, sgiheaderbytes + 4 * (entries + index), uint32_t(out->size() - start));
        }
    }
    return 1;
}

int writesgi(const char *path, const SgiImage &img, int rle) {
    std::vector<uint8_t> bytes;
    if (!encodesgi(img, rle, &bytes)) return 0;
    if (!replacefile(path, bytes.data(), bytes.size())) return seterror(strerror(errno)), 0;
    return 1;
}

namespace {

// One pixel of the picture as RGBA, the way the client has always expanded
// grey, grey-alpha, RGB and RGBA files.
void pixelrgba(const SgiImage &img, size_t x, size_t y, uint8_t *rgba) {
    const uint8_t *p = img.pixels.data() + (y * size_t(img.width) + x) * size_t(img.channels);
    switch (img.channels) {
    case 1:
        rgba[0] = rgba[1] = rgba[2] = p[0];
        rgba[3] = 255;
        break;
    case 2:
        rgba[0] = rgba[1] = rgba[2] = p[0];
        rgba[3] = p[1];
        break;
    case 3:
        memcpy(rgba, p, 3);
        rgba[3] = 255;
        break;
    default:
        memcpy(rgba, p, 4);
        break;
    }
}

}  // namespace

int convertsgi(const SgiImage &img, int channels, int width, int height, std::vector<uint8_t> *out) {
    out->clear();
    if (channels < 1 || channels > sgimaxchannels || width < 1 || width > sgimaxsize || height < 1 ||
        height > sgimaxsize || img.width < 1 || img.height < 1 || img.channels < 1 || img.channels > sgimaxchannels ||
        img.pixels.size() != size_t(img.width) * size_t(img.height) * size_t(img.channels))
        return 0;
    size_t w = size_t(width), h = size_t(height), ch = size_t(channels);
    out->resize(w * h * ch);
    int same = width == img.width && height == img.height;
    for (size_t y = 0; y < h; y++) {
        for (size_t x = 0; x < w; x++) {
            uint8_t rgba[4];
            if (same) {
                pixelrgba(img, x, y, rgba);
            } else {
                // Sample at the target pixel's centre, clamped at the edges.
                double fx = (double(x) + 0.5) * img.width / width - 0.5;
                double fy = (double(y) + 0.5) * img.height / height - 0.5;
                fx = fx < 0 ? 0 : fx;
                fy = fy < 0 ? 0 : fy;
                size_t x0 = size_t(fx), y0 = size_t(fy);
                if (x0 >= size_t(img.width)) x0 = size_t(img.width) - 1;
                if (y0 >= size_t(img.height)) y0 = size_t(img.height) - 1;
                size_t x1 = x0 + 1 < size_t(img.width) ? x0 + 1 : x0;
                size_t y1 = y0 + 1 < size_t(img.height) ? y0 + 1 : y0;
                double ax = fx - double(x0), ay = fy - double(y0);
                uint8_t a[4], b[4], c[4], d[4];
                pixelrgba(img, x0, y0, a);
                pixelrgba(img, x1, y0, b);
                pixelrgba(img, x0, y1, c);
                pixelrgba(img, x1, y1, d);
                for (int k = 0; k < 4; k++) {
                    double v = (a[k] * (1 - ax) + b[k] * ax) * (1 - ay) + (c[k] * (1 - ax) + d[k] * ax) * ay;
                    rgba[k] = uint8_t(v + 0.5);
                }
            }
            uint8_t *to = out->data() + (y * w + x) * ch;
            if (ch == 1)
                to[0] = rgba[0];
            else if (ch == 2)
                to[0] = rgba[0], to[1] = rgba[3];
            else
                memcpy(to, rgba, ch);
        }
    }
    return 1;
}
