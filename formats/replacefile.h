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

// replacefile for the player's own files (his settings, his saved
// positions), which he may have made read-only to keep them: such a file is
// left as it is. Result 1; on failure 0, and `why` (when given) says why in
// the words the programs log and show the player: "<path> is not writable",
// "<path> is not a regular file" (a link, a pipe, a device or a directory
// stands there), or "<path> could not be written (<system's reason>)".
int replacekeptfile(const char *path, const void *bytes, size_t n, std::string *why = nullptr);
