// The music: `MusicPlayer` chooses the tracks of the virtual disc by the
// game's situation (menus, flight, the debriefs, the victory) and the frame
// loop's poll moves it on when a range has run out. `cdmusic` gates every
// start and stop of the disc, `music` the poll.
#pragma once
#include <cstdint>

#include "platform/cdaudio.h"

constexpr int32_t musicpollinterval = 100;  // cs between two polls of the disc
constexpr int musicstarttrack = 2;          // menus, after start-up
constexpr int musiclosttrack = 3;           // the lost-squadron debriefing
constexpr int musicvictorytrack = 4;        // the campaign's victory

class MusicPlayer {
public:
    // The disc is read from the data directory on the first play.
    void play(int first, int last, int repeat);
    void poll();
    void stop();
    // True when the disc has at least n tracks.
    int hastracks(int n);
    // Lets the disc go (program end, tests); the next play reads it again.
    void close();
    ~MusicPlayer();

    int32_t lasttime = 0;  // gametime of the last poll step or play
    int32_t firsttrack = 0;
    int32_t lasttrack = 0;
    uint8_t repeat = 0;  // 1: the range plays again once it has run out
    platform::CdAudio cd;

private:
    void insertdisc();
    bool discread = false;
};

extern MusicPlayer musicplayer;

// Starts a range of tracks for the front end (the menus, the briefings,
// flight). Null until the client's seams are filled: the front end then
// plays nothing.
extern void (*playmusic)(int track, int repeat);

// One track through the player: playmusic's and the demo player's.
void playtrack(int track, int again);
void playdemotrack(int track);
