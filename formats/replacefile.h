// Replacing a file whole: the one way every program here writes a file that
// is read back later (assets, settings, saved positions, demo scripts), so a
// crash or a full disc never leaves half a file under the real name.
#pragma once
#include <cstddef>
#include <string>

// Writes n bytes to a new temporary file beside `path` (a name no other
// writer uses, created afresh and never through a link), flushes it to the
// disc, gives it the mode bits of the file it replaces (a new file gets 0666
// less the umask), then renames it over `path`.
// Only a regular file is ever replaced. A symbolic link standing at `path`
// is refused (errno ELOOP): the programs write into the player's data
// directory, and a link there must neither be written through nor silently
// turned into a plain file. A writer that deliberately follows the player's
// own links resolves them first, and meets the same refusal where they end
// at anything else: a directory (EISDIR), a pipe or a device (EINVAL) stays
// what it is, since renaming over a device node would replace the device
// for every program on the machine.
// Result 1; on failure 0 with errno telling why, the old file whole and no
// temporary left behind.
int replacefile(const char *path, const void *bytes, size_t n);

// 1 when something stands at `path` (its links followed) that the player
// made read-only: this process may not write it, or it has no write bit at
// all. Root passes every access check, so the bits count on their own: a
// player who took them away wants the file kept whoever runs the program.
int readonlyfile(const char *path);

// The player's own files (his settings, his saved positions, his victory's
// recording) may have been made read-only to keep them: every writer of one
// refuses it through these two, so each refusal reads the same in
// "debug.out" and in the launcher's alerts.
// 1 when the file at `path` may be written; 0 when the player made it
// read-only (readonlyfile), and `why` (when given) is "<path> is not
// writable".
int keptfilewritable(const char *path, std::string *why = nullptr);
// Why the player's file at `path` was not written, errno `failure` of the
// refused replacement or open: "<path> is not a regular file" when something
// else stands there (a link where none is followed, a pipe, a device, a
// directory: ELOOP, ENXIO, EINVAL, EISDIR), else "<path> could not be written
// (<system's reason>)". The system's own words for the first would mislead:
// "Too many levels of symbolic links" for a link, "No such device or
// address" for a pipe nobody reads.
std::string notwrittenwhy(const char *path, int failure);

// replacefile for the player's own files: one he made read-only is left as
// it is. Result 1; on failure 0, and `why` (when given) says why in the
// words of keptfilewritable and notwrittenwhy.
int replacekeptfile(const char *path, const void *bytes, size_t n, std::string *why = nullptr);
