// Saved campaign positions (".SGZ"): a gzip stream holding exactly the
// 16-byte campaign block of the pilot settings, raw and little-endian
// (campaigndone, padding, campaignword, totalscore, missionnumber,
// replacements, padding).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t sgzblocksize = 16;
// A saved position is never bigger than this once unpacked; anything larger
// is not one of ours and is refused unread.
constexpr size_t sgzmaxbytes = 4096;

// Writes the block through replacekeptfile (formats/replacefile.h), so a
// failed or interrupted save never leaves half a file, a link under the typed
// name is refused, and a position the player made read-only is kept as it
// is. Result 1, or 0 on failure with the reason in `why` when given.
int writesgz(const char *path, const uint8_t block[sgzblocksize], std::string *why = nullptr);
// Where the checked fields sit in the block, and what they may hold: the
// campaign is won or not, missions count from 1, and a negative number of
// replacement pilots would end the campaign at the next death.
constexpr size_t sgzdoneoffset = 0;
constexpr size_t sgzmissionoffset = 12;
constexpr size_t sgzreplacementsoffset = 13;

// Reads the first 16 bytes of the unpacked stream into block. Result 1; 0
// (block unchanged) when the file is missing, damaged, shorter than the
// block or larger than sgzmaxbytes, or when a field holds a value outside
// its range (see sgzblockvalid); then `why` (when given) says which, in the
// words of a failed save: "<path> is not a regular file", "<path> could not
// be read (<reason>)", "<path> holds fewer than 16 bytes", "<path> holds
// more than a saved position", "<path> holds no campaign position".
int readsgz(const char *path, uint8_t block[sgzblocksize], std::string *why = nullptr);
// 1 when every field of the block lies in its range: `campaigndone` 0 or 1,
// `missionnumber` 1 or more, `replacements` 0 or more (a signed byte).
int sgzblockvalid(const uint8_t block[sgzblocksize]);

// The file name of a saved position: "<name>.SGZ" into out. 0 when the name
// is not a bare file name of [A-Za-z0-9_.-] (neither "." nor "..") or the
// result does not fit.
int sgzfilename(const char *name, char *out, size_t size);
