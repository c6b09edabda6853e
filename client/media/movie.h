// Full-screen movies and the jump-gate tube: a ".mvy" stream played frame by
// frame into the movie texture (texture slot 18) and drawn as one quad, and
// the five effect animation blocks read at start-up.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/mvy.h"

constexpr int movietextureslot = 18;
constexpr int movienamebytes = 256;    // longer names are cut
constexpr int movieintrointerval = 7;  // cs per frame of the intro

// Texture coordinates of a frame's corners in the movie texture.
struct MovieExtent {
    float s0 = 0.0f, t0 = 0.0f, s1 = 1.0f, t1 = 1.0f;
};

struct Movie {
    int32_t orientation = 0;     // 0..3, chosen by playoriented
    int32_t lastread = 0;        // bytes of the last read
    int32_t open = 0;            // 1 when the stream opened with a good header
    std::vector<uint8_t> frame;  // one RGB frame
    MvyStream stream;
    char path[movienamebytes + 8];
    char name[movienamebytes];
    uint32_t now = 0;  // cs since the movie started
    uint32_t start = 0;
    int32_t played = 0;  // frames read so far
    uint32_t lastadvance = 0;
    uint32_t width = 0, height = 0;
    uint32_t interval = 0;  // cs per frame; 0 = not playable
    int32_t skipped = 0;    // frames passed over because the loop was late
    uint32_t count = 0;
    int32_t step = 0;
    uint8_t playing = 0;

    explicit Movie(const char *name);
    void rewind();
    // Plays letterboxed until the end or Esc; with distress set, under the
    // distress overlay.
    void playfullscreen(int distress);
    // Plays over the whole window in a random orientation, the local ship
    // drawn over it.
    void playoriented();

    // The shared parts of both players, GL-free but for the upload.
    void begin();
    // One pass's frame step at `now` cs since the start: ends the movie at
    // its last frame, reads the frames due and uploads the last of them into
    // the bound texture.
    void advance(uint32_t now);
    void upload();
    void close();
    // The part of the bound texture a frame fills: the rest holds whatever
    // was there before.
    MovieExtent extent() const;
};

extern Movie *intromovie, *tubemovie, *endmovie, *kiamovie;
// Reads the window's input once per frame of a modal movie, so a key or a
// closed window can end it. Input sits above the media: the client's seams
// fill this with the modal pump; until then a movie reads nothing.
extern void (*moviepump)();
extern uint32_t moviebase;  // clock (cs) when the current movie started
extern const float tubelights[4][4];

// The effect animations, 16 frames of 64 x 64 RGBA each.
extern uint8_t portframes[effectblockbytes], splodeframes[effectblockbytes], plasmaframes[effectblockbytes],
    ringframes[effectblockbytes], nukeframes[effectblockbytes];

// Start-up: the intro (named by INTRO_MOVIE when set, only with `fmv` on)
// and, after the settings, the tube, end and killed-in-action movies.
void openintromovie();
void openmovies();
void loadeffectblocks();
// Closes and releases every movie opened above: the program keeps them for
// its whole run, but a test that opened them must not leave a later test
// playing the debriefings' movies in real time.
void closemovies();
// The world's jump: the tube movie from its start, blocking.
void playjumpmovie();
// Draws the letterboxed quad of the bound movie texture in a w x h window,
// showing the part of the texture the extent names.
void drawletterbox(int w, int h, const MovieExtent &e = MovieExtent{});
// Draws the full-window quad in one of the four orientations.
void draworientedquad(int w, int h, int orientation, const MovieExtent &e = MovieExtent{});
