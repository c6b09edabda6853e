// The record of one pilot, one per occupied slot of `players`: the local
// pilot, remote pilots, computer pilots, turrets and the "Environment"
// pseudo-pilot in slot 0. The slot number is the pilot's identity
// everywhere (object table entry, targets, network messages, demos).
//
// A record lives from createplayer (or addplayer) until removeplayer, the
// client's shutdown or resetworld deletes it. Between, it goes through the
// alive, dying and dead phases of the player step and back through respawns.
#pragma once

#include <cstdint>

#include "world/limits.h"
#include "world/object.h"
#include "world/particles.h"
#include "world/ship.h"
#include "world/steering.h"
#include "world/vector.h"

struct Sound;  // the client's sound record; the world only holds the pointer

constexpr int statuslength = 150;
constexpr int energytextlength = 20;
constexpr int thrusttextlength = 22;
constexpr int namelength = 256;
constexpr int inventoryslots = 10;  // kinds 0..9; kind 10 is never kept
// A new pilot flies this class until init names another.
constexpr int defaultshiptype = 3;
constexpr int defaultteam = 2;
constexpr int numteams = 7;
// The "no powerup chosen yet" mark of a computer pilot.
constexpr int nopowergoal = 999;
// A computer pilot's goal sphere before event 82 names one: the pilot then
// takes its own sphere as the goal, so mode 1 never routes it anywhere.
constexpr int nogoalsphere = -1;

inline int validteam(int t) { return t >= 0 && t < numteams; }

// The computer pilot that flies a ship when no person does. It works only
// through its player's inputs (controls, triggers, target).
struct AiPilot {
    float aimangle;                                        // nose-to-target angle, radians
    float steerroll, steerpitch, steeryaw, steerthrottle;  // last steering outputs
    int32_t lastsecondary;                                 // gametime of the last secondary pull, cs
    int32_t lastrechoice;                                  // gametime of a stationary pilot's last forced drop, cs
    Steering steering;
    int32_t candidate;   // kept between target choices
    int32_t powergoal;   // powerup sought in sub-state 5; nopowergoal = none yet
    int32_t goalport;    // jump gate to fly to; 0 = none
    int32_t goalsphere;  // sphere to reach in mode 1; nogoalsphere = its own
    int32_t leader;      // slot followed in mode 2
    uint8_t stationary;  // 1 for a stationary class (set by Player::init)
    int32_t substate;
    int32_t pilotmode;  // 1..6
    Vector goal;        // point to fly to
    Vector goaloffset;  // work: goal - ship position
    Vector targetdir;   // work: unit direction to the target
    int32_t owner;      // slot of the pilot's own player

    AiPilot();
    void setowner(int slot);

    // The computer pilot's behaviour, with the flight code.
    int nextinsphere(int from);
    int choosetarget();
    void think();
    void flytogoal();
    void decidefire();
};

struct Player {
    int32_t hudframe;           // HUD frames drawn; status is cleared every 50th
    Vector steppos;             // ship position at the start of the step
    Vector blastcentre;         // centre of the last nuke blast that hit
    Vector viewup;              // camera up, kept by the camera and the HUD
    Vector contactcentre;       // step work: centre of the touched object
    Vector contactoffset;       // step work: touched centre to new position
    Vector contactnormal;       // step work: unit normal of the last contact
    char status[statuslength];  // banner, "Destroyed %s"
    char energytext[energytextlength];
    char thrusttext[thrusttextlength];
    uint32_t teamtexture;  // GL texture name of the team's texture
    float flameflicker;    // colour value of the engine flame
    float impactcos;       // cosine at the last impact; death light level
    float impactratio;     // speed / maxvelocity at the last impact
    float fireballscale;
    int32_t flameframe;   // draw counter modulo 3
    int32_t lastcontact;  // powerup last picked up / transport of the last jump
    float flamescale;
    int32_t holdtime;    // gametime moved into the holding sphere 0, cs
    int32_t lasthitby;   // slot whose projectile last hit this one
    int8_t respawnmode;  // 0 removed after death, 1 respawn in team sphere, 2 respawn
    Particle debris[debrisparticles];
    Trail trail;
    AiPilot pilot;
    float targetdistance;  // distance to the target x 10
    Sound *enginesound;    // null when the program has no sound
    Sound *minigunsound;
    int32_t secondary;  // selected secondary weapon = equipment kind
    int32_t inventory[inventoryslots];
    uint8_t switchlatch;
    int32_t id;  // the record's slot
    int8_t spherenum;
    int8_t deathsphere;
    float energy;         // below 0 the pilot dies
    uint8_t team;         // 0..6
    int32_t carriedflag;  // index into flags; 0 = none
    float flagcolour[3];
    float hitflash;         // damage flash; contacts count only at or below 0.01
    float deathtimer;       // 0 alive; 67 at death, down to -150
    uint16_t lastsequence;  // last ship-state message accepted
    int32_t primarytrigger;
    int32_t secondarytrigger;
    float controls[4];         // 0..1: roll, pitch, throttle, yaw; 0.5 centre, throttle 1 = no thrust
    float appliedcontrols[4];  // controls as last taken over
    uint8_t kills;
    uint8_t deaths;
    int32_t score;
    float hudlevel;
    int32_t pingtime;
    uint32_t flamelist;  // display list of the engine flame (5 while dead)
    int32_t target;      // positions index of the target; 0 = none
    int32_t shiptype;    // index into vehicleclasses
    int32_t targetlock;  // target passed to the secondary when it fires
    char name[namelength];
    Ship ship;              // flies, fires, collides, is drawn
    Ship ship2;             // follows ship; stepped only while its cockpit flag is set
    Object motion;          // forward = unit direction of motion
    float thrust;           // last thrust impulse
    float speed;            // along the motion direction
    int32_t lastjump;       // gametime of the last (or last refused) jump, cs
    int32_t armtime;        // start of the nuke's arming delay, cs
    int32_t disabledfor;    // length of the disabled period, cs; 0 = not disabled
    int32_t disabledsince;  // start of the disabled period, cs

    Player();
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    // Takes a slot and a class: entry, owners, models and textures. A slot
    // or class outside its table leaves the record as it was and returns 0.
    int init(int slot, int cls);
    // A team outside 0..6 is refused (0).
    int setteam(int newteam);
    void setteamtexture(uint32_t name) { teamtexture = name; }
    void settarget(int slot) { target = slot; }
    int gettarget() const { return target; }
    // Copies the name, cut to fit, into name and into playernames[id].
    void setname(const char *text);
    void setenergy(float value) { energy = value; }
    // A sphere outside the table is refused (0).
    int setsphere(int sphere);
    // Exterior (nonzero) or cockpit model set of the class.
    void selectmodels(uint8_t exterior);

    // The second body follows the first: every turn and placement the
    // flight code gives ship goes to ship2 as well.
    void turnbodies(TurnAxis axis, float a);
    void placebodies(const Vector &point);
    // One frame of the bodies: ship2 takes ship's position, ship is stepped,
    // and ship2 is stepped only while its cockpit flag is set, looking by the
    // view's pitch and heading (degrees, from the viewangles hook) with no roll.
    void stepbodies();

    // Controls, damage, death and respawn, with the flight code. The
    // control step and the thrust impulse are named takecontrols and
    // applythrust because the record's own fields are called controls and
    // thrust.
    void takecontrols();
    void applythrust(float impulse);
    void damage(float amount);
    void die();
    void disable(int duration);
    void respawn();
    void respawnhere();
    int nextsecondary();
    void broadcastevent(int eventtype, int target, int quantity);
    void catchevent(uint8_t sender, int eventtype, int target, int quantity);
    // The player step, and its wall response (by the shape of the sphere).
    void update();
    void bounce();
    // GL halves, in the client: the pilot in the scene, and the camera of
    // the local pilot's view.
    void draw();
    void setview();
};

// Empties a slot: drops the flag it carries, deletes the record, clears its
// entry, drops every target and lock held on it, records the departure in a
// demo being recorded and passes the it-player on. A slot outside 0..62 is
// refused (0).
int removeplayer(int slot);
// Every pilot whose target is the slot loses it: at that pilot's death and
// respawn, when a lock on him stays as the HUD keeps it between its frames
// (removeplayer drops both).
void droptargetson(int slot);
// The first empty slot 1..62 gets a new pilot of class cls (and becomes
// myid when makeme is nonzero). Returns the slot, or 0 when every slot is
// taken or the class is not in the table.
int addplayer(int cls, uint8_t makeme);
// Fills slot with a pilot of class cls: a new record, or the one already
// there. Returns 0 for a slot or class outside its table.
int createplayer(int slot, int cls);
// The sphere of the pilot myid names becomes the local sphere (myspherenum,
// which the HUD, targeting, radar and fog read, and the skin drawn around
// it), for a pilot that became ours without entering its sphere through
// Player::setsphere. 0 when myid names no pilot.
int enterlocalsphere();
