// The flying body of a player and the records of everything it can have in
// flight. The body never moves itself: the player step writes its position
// and speed, the controls turn it, the network and demos place remote
// bodies; Ship::update only turns it by its rates and steps its projectiles.
//
// Every projectile record follows one pattern: an Object base, the owner's
// slot, an activity word (0 = the slot is free), a launch time from which
// the age and the remaining life in centiseconds are computed, and a
// testpoint (the position at the start of the step) for hit tests, lights
// and drawing. The records are laid out here; their flight belongs with the
// weapons.
//
// Drawing is split: the draw routines named here are the GL half and are
// defined by the client; what a draw pass records for the simulation
// (drawpos, drawmatrix) is done by the GL-free drawstate functions, which
// the GL half calls first.
#pragma once

#include <cstdint>

#include "world/object.h"
#include "world/vector.h"

// Projectile slots of one body.
constexpr int shipmissiles = 10;
constexpr int shipshells = 5;
constexpr int shiprounds = 20;
constexpr int missiletrailpoints = 122;
constexpr int hivepuffs = 122;
constexpr int msndarts = 100;
// The display list that stands for no shape.
constexpr uint32_t noshapelist = 5;
// The model list of a freshly built body.
constexpr uint32_t defaultshiplist = 6;
// An autocannon burst lasts this long, cs.
constexpr int burstlength = 300;

// A point and the time (or life) that goes with it: missile smoke samples
// (time) and HiVE puffs (life).
struct TimedPoint {
    float x, y, z, t;
};

// A dart of the MSN spread: its point and speed; speed 0 = stopped.
struct Dart {
    float x, y, z, speed;
};

struct Shell : Object {
    float speed;           // distance per frame unit
    int32_t firetime;      // gametime at launch, cs
    int32_t age;           // gametime - firetime, refreshed every step
    uint8_t exploded;      // 1 from the hit until the slot is free
    int32_t owner;         // slot of the firing player
    float spinsign;        // +1 or -1 by launch rail: the sprite's spin
    int32_t state;         // remaining life; 0 = slot free
    int32_t live;          // 1 until the shell hits something
    Vector testpoint;      // position at the start of the step
    float frameu, framev;  // texture offset of the explosion frame
    int32_t frame;         // explosion frame 1..11
    float lightcolour[3];  // r, b, g of the owner's team colour, each x 8

    Shell();
    void fire(float x, float y, float z);
    void update();
    void draw();  // GL half, in the client
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }
};

struct AutocannonRound : Object {
    float speed;
    Matrix launchmatrix;  // the orientation at launch
    int32_t firetime;
    int32_t age;
    uint8_t exploded;
    int32_t owner;
    int32_t state;  // remaining life; 0 = slot free
    int32_t live;   // 1 until the round hits a player
    Vector testpoint;
    Vector tailpoint;  // testpoint of the step before (the launch point at first): the tracer's tail

    AutocannonRound();
    void fire(float x, float y, float z);
    void update();
    void draw();  // GL half, in the client
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }
};

struct Missile : Object {
    TimedPoint trail[missiletrailpoints];  // smoke samples: point and gametime
    int32_t trailhead;                     // sample written each step
    int32_t trailstart;                    // guided steps so far; the ribbon starts here
    Matrix launchmatrix;                   // the missile model is always drawn with it
    float deflectpitch, deflectheading;    // random launch deflection, degrees
    Vector flightpoint;                    // position at the end of the last guided step
    Vector aimpoint;                       // the target's positions point
    Vector targetpoint;                    // the point steered at
    int32_t firetime;
    int32_t age;
    uint8_t exploded;
    uint8_t ignited;       // 1 once guidance has begun
    uint8_t trailstarted;  // 1 once the samples have been reset
    int32_t owner;
    int32_t state;   // life counter; 0 = slot free
    int32_t target;  // positions index steered at; 0 = none
    float speed;     // before the sphere's speed factor
    Vector testpoint;

    Missile();
    void launch(float speed, const Matrix &matrix, float x, float y, float z, int target);
    void launchremote(float speed, const Vector &forward, const Vector &up, const Vector &position, int target);
    void update();
    void draw();       // GL half, in the client
    void drawtrail();  // GL half, in the client; while state is 1..119
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }

private:
    void starttrail(const Vector &p, int head);  // every sample := (p, now)
    void burst();                                // a hit or the wall
    void hittest(int sphere);
    void steer(float step);  // one guided step
};

struct Hive : Object {
    uint8_t struck;               // 1 once it has hit something
    TimedPoint puffs[hivepuffs];  // exhaust puffs: point and remaining life
    Matrix launchmatrix;
    float nearest;  // reach of this step's hit test, squared
    Vector aimdir;
    int32_t firetime;
    int32_t age;
    int32_t lastpuff;  // gametime of the last puff
    uint8_t stopped;   // 1 once the carrier has stopped
    int32_t owner;
    int32_t puffcount;  // puffs laid, puff 0 included
    int32_t state;      // 0 = free
    float boost;        // speed multiplier, doubled every 8 cs
    Vector testpoint;

    Hive();
    void launch(const Matrix &matrix, float x, float y, float z);
    // One step: flight, puffs, the strike and the puffs' fading; frees the
    // record when its life is over or no puff is left.
    void update();
    void draw();       // GL half, in the client: the carrier
    void drawpuffs();  // GL half, in the client: the puffs
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }

private:
    void strike(int sphere);
    void fadepuffs();
};

struct Nuke : Object {
    Matrix launchmatrix;  // the flying model is drawn with it
    float hitdistance;    // distance of the player last tested by the blast
    int32_t firetime;     // moved back to detonate
    int32_t age;
    int32_t owner;
    int32_t state;          // 0 = free; above 110 flying, 1..110 blast
    float blastradius;      // outer radius of the blast this step
    float lastblastradius;  // outer radius of the previous step
    float speed;
    Vector testpoint;
    uint8_t blaststarted;  // 1 once the blast's sound and flash have played

    Nuke();
    void fire(float speed, const Matrix &matrix, float x, float y, float z);
    void update();
    void draw();  // GL half, in the client
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }

private:
    void detonate();  // the next step begins the blast
    void fly(int sphere);
    void blast(int sphere);
};

struct Msn : Object {
    uint8_t struck;  // 1 once the spread has struck a player
    Dart darts[msndarts];
    Vector direction;  // launch forward: every dart flies along it
    int32_t fastest;   // dart with the highest launch speed
    int32_t slowest;   // dart with the lowest launch speed
    uint8_t moving;    // scratch: a dart still moved this step
    float reach;       // squared slowest-to-fastest distance
    Vector aimdir;
    int32_t firetime;
    int32_t age;
    int32_t owner;
    int32_t state;  // 120 while any dart moves, 0 = free

    Msn();
    void fire(float x, float y, float z);
    void update();
    void draw();  // GL half, in the client
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }

private:
    void strike(int sphere);
};

struct Emd : Object {
    int32_t spin;  // ring spin, degrees 0..355 in steps of 5
    Matrix launchmatrix;
    float radius;  // 0.01 at launch, then age / 15 from the first step
    int32_t firetime;
    int32_t age;
    int32_t owner;
    int32_t state;  // strength; 0 = free
    float speed;
    Vector testpoint;

    Emd();
    void fire(const Matrix &matrix, float x, float y, float z);
    void update();
    void draw();  // GL half, in the client
    int isactive() const { return state; }
    void setowner(int slot) { owner = slot; }
};

struct Ship : Object {
    float lookangles[3];  // radians turned while drawing with cockpit set: roll, pitch, yaw
    float turnrate[3];    // per step: [0] pitch, [1] yaw, [2] roll
    int32_t missilerail;  // 0 or 1, toggled per missile salvo
    int32_t shellrail;    // 0 or 1, toggled per shell
    int32_t owner;        // slot of the owning player
    Vector aimpoint;      // autocannon aim point
    Vector aimdir;        // autocannon unit aim direction
    float aimpitch;       // autocannon corrections, radians
    float aimyaw;
    uint32_t texture;      // GL texture name of the body
    uint8_t cockpit;       // 0 or 1
    int32_t lastshell;     // gametime of the last shell, cs
    int32_t lastround;     // gametime of the last autocannon round, cs
    int32_t burststart;    // gametime the running burst began; 0 = none
    int32_t triggerlatch;  // nonzero from a secondary pull until release
    int32_t cannontarget;  // positions index the burst aims at; 0 = none
    uint32_t modellist;    // display list of the model
    int32_t shellslot;     // shell slot of the last remote shell launch
    float speed;           // written by the player step
    Vector drawpos;        // drawing position and launch point of secondaries
    Matrix drawmatrix;     // orientation as of the last draw; launch matrix
    Missile missiles[shipmissiles];
    Shell shells[shipshells];
    Hive hive;
    AutocannonRound rounds[shiprounds];
    Nuke nuke;
    Msn msn;
    Emd emd;

    Ship();

    void setowner(int slot);
    void setmodel(uint32_t list) { modellist = list; }
    void settexture(uint32_t name) { texture = name; }
    void setpitchrate(float r) { turnrate[0] = r; }
    void setyawrate(float r) { turnrate[1] = r; }
    void setrollrate(float r) { turnrate[2] = r; }
    void stoppitch() { turnrate[0] = 0.0f; }
    void stopyaw() { turnrate[1] = 0.0f; }
    void stoproll() { turnrate[2] = 0.0f; }
    void setcockpit(int on) { cockpit = on != 0; }
    int getcockpit() const { return cockpit; }
    void setlookangles(float a, float b, float c);
    void releasesecondary() { triggerlatch = 0; }

    // The per-frame step: turn by the rates, run the autocannon burst, step
    // every live projectile.
    void update();

    // Free projectile slots: the first index whose activity word is 0, or
    // -1 when every one is in flight.
    int freeshell() const;
    int freemissile() const;
    int freeround() const;

    // The state half of a draw. drawstate: drawpos := position and, with
    // the cockpit look angles applied the way the draw applies them,
    // drawmatrix := the orientation (the angles are turned back after).
    // drawmodelstate: the own-view model pass, which keeps drawpos and
    // copies the orientation as it stands.
    void drawstate();
    void drawmodelstate();

    // GL halves, in the client.
    void draw();
    void drawmodel();
    void drawprojectiles();
    void drawshells();
    void drawrounds();
    void drawmissiles();
    void drawhive();

    // Weapon operations of the body, with the weapon firing code.
    void fireshell();
    void firesecondary(int target);
    void autocannon();
    void remoteshell(int8_t slot, const Vector &forward, const Vector &position);
    // The target is an object index (0..254) read unsigned from the wire.
    void remotemissile(int target, const Vector &forward, const Vector &up, const Vector &position, float speed);
    void remotenuke(float speed, const Vector &forward, const Vector &position);

    // Launches of the secondary weapons, one per kind, called by
    // firesecondary once it has decided to fire. Each returns 1 when it
    // launched (the caller then spends the ammunition) and 0 when nothing
    // left the body.
    int launchmissiles(int target);
    int launchmsn(int target);
    int launchhive(int target);
    int launchemd(int target);
    int launchnuke();
    int startautocannon(int target);
};
