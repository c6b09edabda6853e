// The one rule for a name that arrives from outside and becomes a file name
// (a map named by a server or a demo, a sphere's skin label, a typed mission
// or save name): a hostile sender can name any path, so only a bare name of
// the working directory, the data directory the programs run in, is taken.
#pragma once

// 1 when the text is a bare file name: not null, not empty, only the
// characters [A-Za-z0-9_.-], and neither "." nor "..".
int barefilename(const char *text);
