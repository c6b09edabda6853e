// The one demo recorder and player (`demo`): the ".DGZ" recording of a
// battle (the header block, the periodic ship and world states, and the
// event records written where each event happens), its playback into the
// live world through the same validated apply layer as the network receiver,
// and the ".SCR" script and random director that move the camera meanwhile.
//
// The recorder (demorecord.cpp) needs only the world, the formats and the
// pilot settings, so the asset generator records the attract demo with it;
// playback and the camera direction live in the client.
//
// Lifetime: one record for the whole program. A recording runs from
// startrecording to stop; a playback from startplayback to stop; the attract
// loop (demonum 1) restarts "DEMO1" at each stop until a game starts, and
// so does the replay of "VICTORY" behind the closing crawl of a won campaign.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytereader.h"
#include "formats/dgz.h"
#include "formats/scr.h"
#include "world/vector.h"

// Interval of the ship-state records, cs, at construction and after stop.
constexpr int demoupdaterate = 3;
// The world states (flags, power-ups) go out this often while recording, cs.
constexpr int32_t demoworldinterval = 200;
// A camera choice stands for rand() % demoholdspread + demoholdmin cs.
constexpr int demoholdmin = 500;
constexpr int demoholdspread = 2500;
// The attract demo is "DEMO%d" of demonum; names are formatted into this.
constexpr int demonamesize = 64;
// A recording's name may carry a directory (the generator's data directory).
constexpr int demopathsize = 4096;

struct Demo {
    gzFile demofile;                // the recording being written; null when none
    ScrReader scriptin;             // the script being played
    uint8_t recordtype;             // type of the record head read last
    std::vector<uint8_t> playdata;  // the whole recording being played
    ByteReader reader{nullptr, 0};  // bounded cursor over playdata
    uint8_t missileslot;            // firer of the salvo being assembled
    int32_t missilecount;           // directions added to it
    DgzBuffer recordbuffer;         // the record being assembled
    DgzRecord record;               // the record read last
    char word[scrwordsize];         // the script word read last
    uint8_t randomchanges;
    int32_t nextscripthack;
    int32_t numplayers;
    uint8_t updaterate;
    int32_t timeoffset;
    int32_t lastrecord;
    int32_t lastworldrecord;
    int32_t recordtime;
    int32_t playbase;
    int32_t camerahold;
    int32_t holdbase;
    int32_t demonum;
    // Records played since the playback started: a recording that ends
    // before its first playable record must not restart the loop at once.
    int32_t recordsplayed;
    // Playbacks of the attract loop that ended with nothing played; the
    // loop gives up after the first such restart.
    int32_t emptyplaybacks;
    // The recording opened last and whether it was cut short: its cut is
    // logged once its header block has been read whole, and a refusal of
    // its header names it.
    char playpath[demopathsize];
    int playcut;

    Demo();

    // Recording (demorecord.cpp).
    // Opens name.DGZ, then writes name.SCR; 0 (logged, in the words of the
    // saves) when either cannot be written, a link standing under its name
    // or a file the player made read-only included; `refused` (when given)
    // gets the logged reason, which names the file kept. A refused recording
    // leaves both files as they were.
    int openrecording(const char *name, std::string *refused = nullptr);
    void startrecording();
    void recordships();
    void recordworld();
    // Closes the recording stream and clears demorecording.
    void closerecording();
    // The world step's recording turn: ship states when due.
    void recordstep();
    void recordjoin(int slot);
    void beginmissile(int slot);
    void addmissile(const Vector &direction);
    void endmissile();
    void recordshellevent(int slot, int shellslot, const Vector &direction, const Vector &position);
    void recorddestroyed(int slot);
    void recordtalk(int slot, const char *text);
    void recordleftgame(int slot);
    void recordnamechange(int slot);
    void recordnukemissile(int slot, float speed, const Vector &forward, const Vector &position);
    void recordautocannonfire(int slot, int argument, int kind);
    void recordflagcapture(int slot, int flag);
    void recordflagdrop(int carrier, int flag);
    void recordpuprespawn(int index);

    // Playback (demoplay.cpp).
    void playdemo();
    // Reads "<name>.DGZ" whole; one cut short (a recorder killed while it
    // wrote) is read as far as it goes. 0 when it cannot be read: logged
    // with the file and why, unless there is no such file (no recording is
    // the normal case of no demo).
    int openplayback(const char *name);
    int startplayback();
    void nextrecord();
    void playrecord();
    // Ends a recording or a playback, and chains into what follows it: the
    // attract loop's next pass while demonum is set, the replay of "VICTORY"
    // once the campaign is won.
    void stop();
    // A game starts: the attract loop ends and the playback stops, the won
    // campaign's replay with it; nothing follows.
    void endattract();
    // An open recording is closed, nothing following: the briefing and the
    // debriefings that do not end the campaign. A playback is left alone.
    void endrecording();
    // The world step's playback turn.
    void playstep();

    // Script and camera (demoscript.cpp).
    void readtimehack();
    void scriptcommand();
    void directcamera();
    // The script's first PRIMARY_VIEW slot; 0 when none (or not 1..62).
    int readprimaryview();
    // The view moves to a recorded pilot (1..62 and present), as the
    // script's PRIMARY_VIEW does.
    void setprimary(int slot);

private:
    // stop's work; follow 0 chains into no replay of "VICTORY".
    void finish(int follow);
    // Logs why the header block was refused and drops the recording.
    int refuseheader(const char *why);
    // Opens "<name>.SCR" into scriptin; a script that is there but cannot
    // be read is logged, and the playback runs without it.
    void openscript(const char *name);
    void writerecord();
    void head(uint8_t type);
};

extern Demo demo;

// The world's demo hooks. The recording hooks are called whether or not a
// recording runs and record only while one does; every body's missile
// salvo is recorded, the computer pilots' too.
void demoleftgame(int slot);
void demoflagdrop(int carrier, int flag);
void demopowerupreturn(int index);
void demoshellevent(int owner, int slot, const Vector &forward, const Vector &position);
void demodestroyed(int slot);
void demoautocannonfire(int slot, int target, int kind);
void demobeginmissile(int owner);
void demoaddmissile(int owner, int slot);
void demoendmissile(int owner);
void demonukemissile(int owner, float speed, const Vector &forward, const Vector &position);
int demorecording();
int demoplaying();
// The world step's demo turn: the recording's step, then the playback's.
void demostep();
// Opens the demo recording "VICTORY" and starts recording.
void startvictoryrecording();
// The network receiver's recorder seams (netrecorder): received events that
// a recording keeps.
void recordnetjoin(int slot);
void recordnetnamechange(int slot, const char *name);
void recordnettalk(int slot, const char *text);
void recordnetnuke(int slot);
void recordnetbeginmissile(int slot);
void recordnetaddmissile(int slot, const float *direction);
void recordnetendmissile(int slot);

// Seams of the camera direction, filled with the client's seams (the
// generator, which records without a screen, leaves them doing nothing).
// targetnext advances the primary pilot's target to the next
// eligible pilot; playmusic starts a CD track. The camera needs no call:
// the scene places it each frame from myid and the view settings that the
// script and the director write.
extern void (*demotargetnext)();
extern void (*demoplaymusic)(int track);
