// The one validated way into the world for events that come from outside:
// the network receiver and demo playback both feed the world through these.
// Each function checks every index and value it is given (a hostile server
// or a damaged recording can send anything) and returns 1 when it changed
// the world, 0 when it refused the event and changed nothing. A ship state's
// flight passes here both ways: checked into a pilot, and taken out of one
// for the sender and the recorder.
#pragma once

#include <cstdint>

#include "net/message.h"
#include "platform/shipflight.h"
#include "world/limits.h"

struct Player;

// 1 when slot names a pilot slot 1..62 that holds a player.
int occupiedpilot(int slot);
// A float that must become an int in lo..hi: 0 for NaN, infinities and
// values outside the range (a conversion of those is undefined).
int floattoint(float f, int lo, int hi, int *out);
// Every component finite.
int finitevector(const float *v);

// A new record of a remote pilot (a join, the welcome's roster): its next
// ship state is taken whatever its number, since the pilot's counter has
// run since its program started.
void newshiprecord(int slot);
int applyjoin(int slot, int shiptype, int team, const char *name);
int applydestroyed(int victim, int killer);
int applyleftgame(int slot);
int applynamechange(int slot, const char *name);
int applyteleport(int slot, int gate, int sphere);
int applyflagcapture(int flag, int slot);
int applyflagdrop(int flag, const float *position, const float *forward, float speed);
int applypupgrab(int index);
int applyteamchange(int slot, int team);
int applybasedamage(int flag, int damage);
// The end of a level: every pilot to sphere 0, the results screen's sparks.
int applyendcombat();
// The local pilot leaves the results: out of the holding sphere 0 into
// sphere 1, respawned, the results' sparks his debris again; the it-score's
// clock starts from now.
void leaveresults();
// The world half of NetSession::newlevel, the one path into the next level.
void applynewlevel();
// The it-player of pupsync and flagsync.
int applyitplayer(int it);

struct PowerupSync {
    float position[3];
    int32_t placed;  // already moved into the local clock
    int32_t delay;
    int32_t amount;
};
// count power-ups from index 0; refused whole when any record fails.
int applypupsync(int it, int count, const PowerupSync *records);

struct LooseFlag {
    int number;  // 1..6; other numbers were skipped on the wire
    float position[3];
    float speed;
    float forward[3];  // only when speed > 0
};
struct FlagSync {
    int it;
    int8_t damage[7];    // flags 1..6
    uint8_t carrier[7];  // flags 1..6
    int numloose;
    LooseFlag loose[7];
};
int applyflagsync(const FlagSync &s);

int applymissile(int sender, int target, int count, const float (*forwards)[3], const float *up, const float *position,
                 float speed);
int applyshellevent(int sender, int slot, const float *forward, const float *position);
int applyhittarget(int sender, int object, int code);
int applynukemissile(int sender, float speed, const float *forward, const float *position);
int applyautocannonfire(int sender, int target, int kind, const float *position, const float *forward, const float *up);

// A pilot's flight as a ship state carries it: the sender and the recorder
// both take it here.
void takeflight(const Player &p, ShipFlight &f);
// A received ship state: 1 applied, 0 refused, -1 dropped as late or repeated.
int applyshipstate(const ShipState &s);
int applyscore(int sender, int kills, int deaths, float score);
// count gates from gate `first` (a map's gates can take several messages).
int applyportsync(int first, int count, const float (*vectors)[6]);
int applytalk(int sender, const char *text);

// Sequence a is newer than b, counted modulo 2^16 (so the numbers keep
// working after 65,535 ship states).
int sequencenewer(uint16_t a, uint16_t b);

// Demo playback: the same checks, except that a recorded pilot may sit in
// the local slot (the network path keeps refusing sender == myid).
void setapplyplayback(int on);
// A recorded ship state of `slot`: no sequence number, applied in file
// order; the sphere is the recorded one, the entry and the motion frame
// follow.
int applyrecordedship(int slot, const ShipFlight &f, int sphere);
// A power-up back in play, its places and the it-player, a flag's state.
int applypowerupback(int index);
int applypowerupplaces(int it, int count, const float (*places)[3]);
int applyflagstate(int flag, const float *position, const float *forward, float speed, int sphere, int carrier);
