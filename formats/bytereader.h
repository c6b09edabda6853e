// The one bounded reader of binary input. Every asset reader takes its bytes
// through it: a read past the end sets the sticky `bad` flag and yields
// zeros, so a short or hostile file can never push a reader outside its
// buffer, and the caller checks `bad` once at the end of a record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

struct ByteReader {
    const uint8_t *data;
    size_t size;
    size_t pos;
    int bad;  // sticky: some read asked for bytes the input does not have

    ByteReader(const uint8_t *bytes, size_t length);
    explicit ByteReader(const std::vector<uint8_t> &bytes);

    size_t left() const { return pos < size ? size - pos : 0; }
    uint8_t u8();
    uint16_t be16();
    uint32_t be32();
    uint16_t le16();
    uint32_t le32();
    // Copies n bytes to out (zero-filled past the end of the input).
    void bytes(void *out, size_t n);
    // Moves the cursor; moving outside the input sets `bad`.
    void skip(size_t n);
    void seek(size_t at);
};

// A gzip stream (or a plain file, which zlib passes through) opened to read,
// or nullptr; anything but a regular file is refused as missing
// (platform/readablefile.h). Every gzip reader opens its file through it.
gzFile gzopenregular(const char *path);
// Why readgzipfile refused a file: it could not be opened (errno tells why),
// its stream is damaged (it fails zlib's checks, or it was cut short), or it
// grows beyond maxbytes.
constexpr int gzipnotopened = 1;
constexpr int gzipdamaged = 2;
constexpr int gziptoolarge = 3;
// Reads a whole gzip stream (or a plain file, which zlib passes through) into
// out, refusing anything that grows beyond maxbytes. A stream cut short is
// damaged: zlib hands over what it inflated before the cut as if that were
// the whole file, and only its close tells the stream had no end. Result 1 on
// success; on failure out is empty and *failure (when given) says why.
int readgzipfile(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *failure = nullptr);
// readgzipfile for a stream written in place, which a program killed while
// writing leaves cut short (the demo recorder's): a cut stream is read as far
// as it goes, with *cut set to 1, since every byte before the cut is the
// writer's own. Damage of any other kind, a missing file and a stream beyond
// maxbytes are refused as readgzipfile refuses them (then *cut is 0).
int readgzipprefix(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *cut, int *failure = nullptr);
// Reads the start of a gzip file (or of a plain one), at most n bytes of it
// into out, *got of them. A file that inflates to n bytes or fewer is read
// to its end, so one cut short or failing zlib's checks anywhere is seen; of
// a longer one the bytes past n are never read, nor checked. Result 1, or 0
// (out untouched) when the file cannot be opened or is damaged; then
// *failure (when given) says which, as readgzipfile's does.
int readgzipstart(const char *path, uint8_t *out, size_t n, size_t *got, int *failure = nullptr);
// Why a gzip reader above refused a file, in the words every log line and
// alert gives (a saved position's load said them first): "<path> is not a
// regular file", "<path> could not be read (<reason>)" (the system's text,
// or "a damaged gzip stream"), "<path> holds more than <what>" (the kind of
// file it should be: "a saved position"). For a file that could not be
// opened errno must still tell why: call it right after the reader.
std::string notreadwhy(const char *path, int failure, const char *what);
// A file the reader could not open because nothing is there: for an
// optional file (a demo's script, the victory's recording) that is the
// normal case, not damage. Called right after the reader, as notreadwhy.
int notthere(int failure);
// Reads a whole plain file into out, refusing one larger than maxbytes
// (then *toolarge, when given, is set). Result 1 on success; on failure out
// is empty and errno tells why the file could not be opened or read.
int readwholefile(const char *path, std::vector<uint8_t> *out, size_t maxbytes, int *toolarge = nullptr);
// The bytes as one gzip stream, compressed in memory, so a gzip file is
// written through the same replacing step as every other file. Result 1, or
// 0 with out empty.
int gzipbytes(const void *bytes, size_t n, std::vector<uint8_t> *out);
// Writes bytes as a gzip stream (compressed in memory) through replacefile (formats/replacefile.h):
// a link at the path is refused, and a failure leaves the old file whole.
int writegzipfile(const char *path, const void *bytes, size_t n);
