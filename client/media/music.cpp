// The music player over the virtual disc. See music.h.
#include "client/media/music.h"

#include "client/config/pilotconfig.h"
#include "client/media/sound.h"
#include "client/net/netsession.h"
#include "world/random.h"
#include "world/tables.h"

MusicPlayer musicplayer;

// The tracks sit in the data directory, which is the working directory once
// start-up has moved there.
void MusicPlayer::insertdisc() {
    if (discread) return;
    cd.open(".");
    discread = true;
}

void MusicPlayer::play(int first, int last, int again) {
    lasttime = gametime;
    firsttrack = first;
    lasttrack = last;
    repeat = uint8_t(again != 0);
    if (!config.cdmusic) return;
    insertdisc();
    cd.play(mixer, first, last);
}

void MusicPlayer::poll() {
    if (gametime - lasttime <= musicpollinterval) return;
    lasttime = gametime;
    if (!config.music) return;
    int current = cd.currenttrack();
    if (current <= lasttrack || !repeat) return;
    // Online the range moves on to a new track from 4 to 10; offline the
    // same range plays again.
    if (netsession.connection) firsttrack = lasttrack = 4 + zrand() % 7;
    lasttime = gametime;
    repeat = 1;
    if (config.cdmusic) {
        insertdisc();
        cd.play(mixer, firsttrack, lasttrack);
    }
}

void MusicPlayer::stop() {
    if (config.cdmusic) cd.stop();
}

int MusicPlayer::hastracks(int n) {
    discread = false;
    insertdisc();
    return cd.numberoftracks() >= n;
}

void MusicPlayer::close() {
    cd.close();
    discread = false;
}

MusicPlayer::~MusicPlayer() {
    if (config.cdmusic) cd.stop();
    cd.close();
}

void (*playmusic)(int track, int repeat) = nullptr;

void playtrack(int track, int again) { musicplayer.play(track, track, again); }
void playdemotrack(int track) { musicplayer.play(track, track, 1); }
