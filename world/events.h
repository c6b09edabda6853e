// Game events: the one entry through which missions, the front end, the
// connection and the world itself change the game by event number, and the
// broadcast that first lets every pilot's mission chain see an event.
//
// An event is (id, eventtype, target, quantity): id is as a rule a player
// slot, for some events a transport, flag or powerup index. Every value is
// checked against the table it names; a value outside does nothing.
#pragma once

#include <cstdint>

// A chain of events raising further events (scripts calling scripts, chain
// entries answering each other) stops this deep; the cut is logged.
constexpr int maxeventdepth = 64;

// Event numbers the world raises or performs by name.
enum GameEvent {
    eventdeathover = 5,
    eventjump = 16,
    eventsuccess = 18,
    eventfailure = 19,
    eventemdhit = 27,
    eventaddship = 64,
    eventremoveship = 65,
    eventsetteam = 66,
    eventchangesecondary = 68,
    eventsubstate = 69,
    eventmissiondone = 72,
    eventmissionsuccess = 73,
    eventrespawnmode = 74,
    eventmissiontype = 75,
    eventmessage = 76,
    eventmovetostart = 77,
    eventfiresecondary = 78,
    eventflagmodel = 79,
    eventsetenergy = 80,
    eventrunscript = 81,
    eventgoalsphere = 82,
    eventpilotmode = 83,
    eventsetname = 84,
    eventexitlevel = 85,
    eventleader = 86,
    eventsetport = 87,
    eventflagrespawn = 88,
    eventlook = 89,
    eventvictory = 90,
};

// Outcome of the running mission: set by events 18, 19, 72, 73 and 90 and
// read by the debriefing. Cleared by resetworld's caller with clearoutcome.
extern uint8_t missiondone;
extern uint8_t missionsuccess;
extern uint8_t victory;
void clearoutcome();

// Performs one event at once. It does not notify the players' chains.
void GCB(int id, int eventtype, int32_t target, int32_t quantity);

// Raises an event on behalf of slot sender: every occupied player's
// Player::catchevent (slots 1..62), then GCB. The pattern of the player
// step, of Player::broadcastevent and of a matched chain entry.
void raiseevent(int sender, int eventtype, int32_t target, int32_t quantity);

// Depth of the event chain being performed now (0 outside any event).
int eventdepth();
