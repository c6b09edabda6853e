// How the generator finishes every file it writes: the whole file, or a line
// on stderr that names it and a result of 0, so one failed asset never
// passes unnoticed and the others are still written.
#pragma once
#include <cstddef>
#include <string>

// The result `ok` of a writer of `path`, reported when it is 0; `why` adds
// the writer's own reason where it has one.
int wrote(const std::string &path, int ok, const char *why = nullptr);
// The bytes as they stand, through replacefile, so a failed run never leaves
// half an asset under the real name.
int writewholefile(const std::string &path, const void *bytes, size_t n);
// A file the generator refuses to write (its content failed a check): any
// older file of that name is removed as well, so a game started from the
// data directory cannot play a stale copy while the build reports the
// failure. Result 0, after a line on stderr.
int refusefile(const std::string &path);
