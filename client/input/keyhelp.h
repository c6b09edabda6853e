// The key help's text: for a set of bindings, the rows of each of its two
// pages, a key and what it does, grouped by how the pilot flies. The
// generator paints them into the key help pictures from the start-up
// bindings; no GL, so the generator links it.
#pragma once

#include "client/config/pilotconfig.h"

constexpr int keyhelppages = 2;
constexpr int keyhelpmaxrows = 16;
constexpr int keyhelpkeysize = 16;
constexpr int keyhelpactionsize = 40;

struct KeyHelpRow {
    char key[keyhelpkeysize];        // what to press; empty on a heading
    char action[keyhelpactionsize];  // what it does, or the heading's title
};

// The title of a page.
const char *keyhelptitle(int page);

// Fills `rows` with the page's rows for the bindings of `c` (its keys, its
// mouse button map and mouse axes); the number of rows, 0 for no such page.
// Page 0 is flying: what acts in the mouse flight the pilot starts in, what
// acts once `K` has switched to keyboard flight, and what acts in both;
// page 1 is targets, views and the rest.
int keyhelppage(const PilotConfig &c, int page, KeyHelpRow rows[keyhelpmaxrows]);
