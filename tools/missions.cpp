// The mission writer and the campaign: five missions of the Earth Defense
// Directorate's 424th Tactical Space Squadron against the Zeziza.
//
// What the missions expect of their maps ("m1.map" .. "m5.map"): the local
// pilot deploys into slot 1 (the maps hold no turrets of their own: the
// missions place every craft they need with event 64, in slots 30 and up);
// spheres 1, 2 and 3 exist (0 is the holding sphere); the gates follow one
// layout so the missions' routes name the right ones:
//   transport 1: sphere 1, destination 2      transport 2: sphere 2, destination 1
//   transport 3: sphere 2, destination 4      transport 4: sphere 3, destination 3
//   transport 5: sphere 1, destination 0 (the exit, closed until the mission is won)
// The map loader records the direct routes; the missions add the routes
// across sphere 2 (1 to 3 and 3 to 1) that the computer pilots need where
// the map has no direct gate (the arena "m2" has one, and it wins).
//
// In the texts a line holding one space separates paragraphs: an empty line
// ends a text block on the briefing screen.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "formats/bytereader.h"
#include "formats/msnformat.h"
#include "tools/filewrite.h"
#include "tools/generator.h"
#include "tools/missionpictures.h"
#include "tools/missionwriter.h"

namespace {

void putfield(std::string &out, const std::string &text, size_t size) {
    std::string field = text.substr(0, size - 1);  // the NUL always fits
    field.resize(size, '\0');
    out += field;
}

void putbyte(std::string &out, int value) { out += char(uint8_t(value)); }

void putle32(std::string &out, int32_t value) {
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; i++) putbyte(out, int(v >> (8 * i) & 0xff));
}

void putset(std::string &out, const ScriptSetSpec &set) {
    for (const TimedEventSpec &e : set.timed) {
        putle32(out, e.time);
        putbyte(out, e.script);
        putbyte(out, e.id);
        putbyte(out, e.type);
        putbyte(out, e.target);
        putbyte(out, e.quantity);
    }
    out.append(msn::timedrecord, '\0');
    for (const ChainEntrySpec &c : set.chains) {
        const uint8_t rec[msn::chainrecord] = {c.slot, c.player, c.type, c.target, c.send, c.sendtarget, c.sendvalue};
        out.append(reinterpret_cast<const char *>(rec), sizeof rec);
    }
    out.append(msn::chainrecord, '\0');
    for (const RouteSpec &r : set.routes) {
        putbyte(out, r.from);
        putbyte(out, r.to);
        putbyte(out, r.transport);
    }
    out.append(msn::routerecord, '\0');
    for (const MessageSpec &m : set.messages) {
        putfield(out, m.sender, msn::messagesendersize);
        putfield(out, m.text, msn::messagetextsize);
    }
    out.append(msn::messagerecord, '\0');
}

// --- the campaign -----------------------------------------------------

// Slots and classes the missions use.
constexpr uint8_t me = 1;  // the local pilot
constexpr uint8_t gatecannon = 6, phalanx = 7, nukegun = 8, movingdrone = 10, fighter3 = 11, emdturret = 12,
                  fighter5 = 13, barrage = 0;

// Event numbers of the game-event callback.
constexpr uint8_t evdeathend = 5, evsuccess = 18, evfailure = 19, evaddship = 64, evremove = 65, evteam = 66,
                  evmissiondone = 72, evmissiontype = 75, evmessage = 76, evrunscript = 81, evsubstate = 69,
                  evgoalsphere = 82, evpilotmode = 83, evname = 84, evexitlevel = 85, evenergy = 80, evvictory = 90;
// An event number the callback only logs: the missions use it to count
// objectives from one pilot's chain to another's.
constexpr uint8_t evobjective = 40;

TimedEventSpec at(int32_t time, uint8_t id, uint8_t type, uint8_t target, uint8_t quantity) {
    return {time, 0, id, type, target, quantity};
}
TimedEventSpec inscript(int8_t script, uint8_t id, uint8_t type, uint8_t target, uint8_t quantity) {
    return {0, script, id, type, target, quantity};
}

// A craft of the mission: added in a sphere, optionally sent toward another.
void addcraft(ScriptSetSpec &s, int32_t time, uint8_t slot, uint8_t vclass, uint8_t sphere) {
    s.timed.push_back(at(time, slot, evaddship, vclass, sphere));
}
void sendcraft(ScriptSetSpec &s, int32_t time, uint8_t slot, uint8_t sphere) {
    s.timed.push_back(at(time, slot, evgoalsphere, 0, sphere));
    s.timed.push_back(at(time, slot, evpilotmode, 0, 1));  // through the gates, then hunt
}

// Fighters that keep turning tight around their mark never line up their
// guns, nor does the pilot on them: at `time` the craft in slots `first` to
// `last` break off toward sphere `away` for 5 s, then come in again on a
// fresh run at whatever they find. Two scripts, out and back in, numbered
// from `nextscript` on.
void breakoff(ScriptSetSpec &s, int32_t &nextscript, int32_t time, uint8_t first, uint8_t last, uint8_t away) {
    const int8_t out = int8_t(nextscript++), in = int8_t(nextscript++);
    s.timed.push_back(at(time, 0, evrunscript, 0, uint8_t(out)));
    s.timed.push_back(at(time + 500, 0, evrunscript, 0, uint8_t(in)));
    for (uint8_t a = first; a <= last; a++) {
        s.timed.push_back(inscript(out, a, evgoalsphere, 0, away));
        s.timed.push_back(inscript(out, a, evpilotmode, 0, 1));
        s.timed.push_back(inscript(in, a, evpilotmode, 0, 4));
        s.timed.push_back(inscript(in, a, evsubstate, 0, 4));  // choose a target
    }
}

// An objective craft: its death counts toward the local pilot's chain.
void objective(ScriptSetSpec &s, uint8_t slot) {
    s.chains.push_back({slot, slot, evdeathend, slot, evobjective, me, 0});
}

// The local pilot's chain: one entry per objective down, sending each in
// turn; the last usually runs the script that ends the mission.
void onobjective(ScriptSetSpec &s, uint8_t send, uint8_t target, uint8_t value) {
    s.chains.push_back({me, 0, evobjective, me, send, target, value});
}

const RouteSpec acrosssphere2[] = {{1, 3, 1}, {3, 1, 4}};

// The mission's type, its opening line (message 0) at once unless the
// mission says it when its story gets there, the routes across sphere 2.
void commonstart(ScriptSetSpec &s, uint8_t missiontype, int opening = 1) {
    s.timed.push_back(at(5, 0, evmissiontype, 0, missiontype));
    if (opening) s.timed.push_back(at(20, 0, evmessage, 0, 0));
    for (const RouteSpec &r : acrosssphere2) s.routes.push_back(r);
}

// An outcome that ends the mission where it is decided: `script`, which
// runs whole in one call, raises it (`outcome`: success or failure), says
// message `message` and opens the debriefing, so nothing the mission does
// afterwards can say or raise the other outcome. The debriefing's own text
// names what was won or lost.
void decide(ScriptSetSpec &s, int8_t script, uint8_t outcome, uint8_t message) {
    s.timed.push_back(inscript(script, me, outcome, 0, 0));
    s.timed.push_back(inscript(script, 0, evmessage, 0, message));
    s.timed.push_back(inscript(script, me, evexitlevel, 0, 0));
}

// A craft struck down breaks up for a while before it is lost: its death
// timer runs from 67 down to -150 at 0.225 a cs, some 960 cs. A mission that
// is won at a set time first clears the sky, then waits this long, so a ward
// struck down in the last moments is lost before it can be counted safe.
constexpr int32_t breakuptime = 1000;  // cs

const Rgb red = {1.0f, 0.25f, 0.2f}, blue = {0.3f, 0.55f, 1.0f}, amber = {1.0f, 0.7f, 0.25f},
          green = {0.35f, 0.9f, 0.45f}, steel = {0.72f, 0.76f, 0.82f}, violet = {0.7f, 0.4f, 1.0f};

MissionSpec relaystation() {
    MissionSpec m;
    m.name = "m1";
    m.map = "m1";
    m.debriefmodel = 14;
    m.debrieftexture = 0;
    m.vehiclecount = 2;
    m.vehiclerequest = msn::keepvehicle;
    m.gamemode = 1;
    m.loadoutmode = msn::loadoutgiven;
    m.loadout = "40000000";
    m.title = "RELAY STATION";
    m.subtitle = "Operation First Light";
    m.briefing =
        "FROM: 424TH TACTICAL SPACE SQUADRON OPERATIONS\n"
        "TO:   ALL PILOTS, FLIGHT THREE\n"
        " \n"
        "At 0400 the Zeziza seized the Kestrel-4 relay station. Its\n"
        "sphere is now guarded by three gun turrets, and every signal\n"
        "from the outer colonies passes through their hands.\n"
        " \n"
        "Jump from the staging sphere into the relay sphere and put\n"
        "all three turrets out of action. The return gate stays sealed\n"
        "until the relay is ours: when the last turret falls, Kestrel\n"
        "Control will open it and you will fly home through it.\n"
        " \n"
        "You carry four missiles. Use them on the turrets, not on\n"
        "anything that wanders in from the outer sphere.";
    m.success =
        "Kestrel-4 is back in Directorate hands. Signal traffic from\n"
        "the colonies resumed within the hour, and with it the first\n"
        "word of a Zeziza convoy moving toward Halden.\n"
        " \n"
        "Well flown. The squadron is proud of you.";
    m.failure =
        "The turrets still hold the relay. Kestrel Control has pulled\n"
        "the flight back to the staging sphere to re-arm.\n"
        " \n"
        "The relay must be taken. You will fly again at once.";
    m.pictures[0] = titlecard("MISSION 1", "RELAY STATION", blue);
    backgroundhalves(blue, {0.2f, 0.3f, 0.6f}, 11, m.pictures[1], m.pictures[2]);

    ScriptSetSpec s;
    s.name = "relay";
    commonstart(s, 2);
    addcraft(s, 30, 30, gatecannon, 2);
    addcraft(s, 31, 31, gatecannon, 2);
    addcraft(s, 32, 32, phalanx, 2);
    // The Zeziza set the turrets up in haste: none is at full shields.
    for (uint8_t slot = 30; slot <= 32; slot++) s.timed.push_back(at(33 + slot - 30, slot, evenergy, 0, 60));
    s.timed.push_back(at(400, 0, evmessage, 0, 4));  // the wing's word as the flight sets out
    s.timed.push_back(at(6000, 0, evmessage, 0, 5));
    addcraft(s, 6010, 33, fighter3, 3);
    sendcraft(s, 6020, 33, 1);
    objective(s, 30);
    objective(s, 31);
    objective(s, 32);
    onobjective(s, evmessage, 0, 1);
    onobjective(s, evmessage, 0, 2);
    onobjective(s, evrunscript, 0, 1);
    s.timed.push_back(inscript(1, me, evsuccess, 0, 0));
    s.timed.push_back(inscript(1, 0, evmessage, 0, 3));
    s.messages = {
        {"Kestrel Control", "Three Zeziza gun turrets hold the relay sphere. Take them out."},
        {"Kestrel Control", "First turret down. Two more."},
        {"Kestrel Control", "Second turret down. One left."},
        {"Kestrel Control", "Relay clear. The return gate is open: come home."},
        {"Wing Lead", "Good hunting, Three."},
        {"Kestrel Control", "Zeziza fighter inbound from the outer sphere."},
    };
    m.sets.push_back(s);
    return m;
}

MissionSpec convoy() {
    MissionSpec m;
    m.name = "m2";
    m.map = "m2";
    m.debriefmodel = 14;
    m.debrieftexture = 0;
    m.vehiclecount = 3;
    m.vehiclerequest = msn::keepvehicle;
    m.gamemode = 1;
    m.loadoutmode = 1;  // the pilot's own secondaries
    m.title = "THE HALDEN CONVOY";
    m.subtitle = "Escort the freighter Meridian";
    m.briefing =
        "FROM: 424TH TACTICAL SPACE SQUADRON OPERATIONS\n"
        " \n"
        "The relay has given us the Zeziza convoy plan: they mean to\n"
        "cut Halden off before its supply freighter gets through.\n"
        " \n"
        "The freighter Meridian leaves the staging sphere shortly\n"
        "after you arrive. She crosses the middle sphere and makes for\n"
        "Halden, the far sphere. She is slow and lightly shielded.\n"
        " \n"
        "Stay with her. Zeziza fighters will try for her on the way;\n"
        "we do not know where they will strike. Keep her alive until\n"
        "Halden Command reports her safe.";
    m.success =
        "The Meridian reached Halden with every pod intact. The\n"
        "colony will hold through the winter.\n"
        " \n"
        "Intelligence now places the Zeziza fighter groups in the\n"
        "Vesta approach.";
    m.failure =
        "The Meridian was lost with all hands.\n"
        " \n"
        "Halden cannot hold long without her cargo. Another freighter\n"
        "is being loaded: you will escort it.";
    m.pictures[0] = shipsilhouette(steel, 1);
    backgroundhalves(amber, {0.5f, 0.3f, 0.1f}, 22, m.pictures[1], m.pictures[2]);

    const uint8_t meridian = 30;
    // Each raider shot down gives the Meridian's crew the respite to
    // restore her shields (one script per raider: a script runs once).
    // Raiders left alone wear her down, so she lives only as long as her
    // escort keeps shooting them down.
    auto respite = [&](ScriptSetSpec &s, uint8_t raider, uint8_t script, uint8_t shields) {
        s.chains.push_back({raider, raider, evdeathend, raider, evrunscript, 0, script});
        s.timed.push_back(inscript(int8_t(script), meridian, evenergy, 0, shields));
    };
    auto base = [&](ScriptSetSpec &s, uint8_t shields) {
        commonstart(s, 2, 0);
        addcraft(s, 30, meridian, barrage, 1);
        s.timed.push_back(at(31, meridian, evteam, 0, 0));  // one of ours
        s.timed.push_back(at(32, meridian, evname, 0, 1));  // named for message 1's sender
        s.timed.push_back(at(33, meridian, evenergy, 0, shields));
        s.timed.push_back(at(300, 0, evmessage, 0, 1));
        // Two legs: the arena has a direct gate to Halden, but her course
        // crosses the middle sphere first. Halden reports her under way as
        // she sets out.
        sendcraft(s, 310, meridian, 2);
        s.timed.push_back(at(310, 0, evmessage, 0, 0));
        // Her loss loses the mission.
        s.chains.push_back({meridian, meridian, evdeathend, meridian, evrunscript, 0, 2});
        decide(s, 2, evfailure, 4);
    };
    // A freighter does not go hunting: where she waits (the middle sphere,
    // then Halden) she holds still until she is sent on or docks, so her
    // escort does the fighting. A hold only cuts her thrust: a gun she was
    // firing as she stopped fires on, straight ahead.
    auto hold = [&](ScriptSetSpec &s, int32_t time) { s.timed.push_back(at(time, meridian, evpilotmode, 0, 6)); };
    // As she reaches Halden's batteries they drive off any raider left, and
    // she docks once the sky is clear: a freighter struck down in the last
    // moments breaks up first and her loss ends the mission, where docking
    // at once would have taken her in as if she were whole. Once docked she
    // is gone from the sphere, and her loss with her.
    auto finish = [&](ScriptSetSpec &s, int32_t time, uint8_t firstraider, uint8_t lastraider) {
        for (uint8_t r = firstraider; r <= lastraider; r++) s.timed.push_back(at(time, r, evremove, 0, 0));
        s.timed.push_back(at(time + 1, 0, evmessage, 0, 5));
        s.timed.push_back(at(time + breakuptime, meridian, evremove, 0, 0));  // she is through and docks
        s.timed.push_back(at(time + breakuptime + 1, me, evsuccess, 0, 0));
        s.timed.push_back(at(time + breakuptime + 2, 0, evmessage, 0, 3));
    };

    // Set 1: the ambush waits at Halden. One fighter goes for her as she
    // comes in; the other lies still until she has stopped there, so an
    // escort who stays with her meets them one at a time. Both wait with
    // their shields raised over a fighter's usual 40, so one that brushes
    // her does not break up on her and hand her crew a respite no escort
    // earned. Every 30 s the pair breaks off toward the middle sphere and
    // comes in again: fighters that keep circling her never line up on her,
    // nor does her escort on them.
    ScriptSetSpec early;
    early.name = "early";
    const uint8_t earlyshields = 160, raidershields = 55, waiting = 32;
    base(early, earlyshields);
    addcraft(early, 4000, 31, fighter3, 3);
    addcraft(early, 4001, waiting, fighter3, 3);
    respite(early, 31, 3, earlyshields);
    respite(early, waiting, 4, earlyshields);
    early.timed.push_back(at(4002, 0, evmessage, 0, 2));
    early.timed.push_back(at(4003, waiting, evpilotmode, 0, 6));
    early.timed.push_back(at(4004, 31, evenergy, 0, raidershields));
    early.timed.push_back(at(4005, waiting, evenergy, 0, raidershields));
    hold(early, 4100);
    sendcraft(early, 8000, meridian, 3);
    hold(early, 12000);
    early.timed.push_back(at(14000, waiting, evpilotmode, 0, 4));
    early.timed.push_back(at(14000, waiting, evsubstate, 0, 4));  // choose a target
    int32_t nextscript = 5;
    for (int32_t t = 15000; t <= 21000; t += 3000) breakoff(early, nextscript, t, 31, waiting, 2);
    finish(early, 24000, 31, 32);
    early.messages = {
        {"Halden Command", "Meridian is under way. Keep her alive for four minutes."},
        {"Meridian", "Meridian here. Engines hot, holding course for Halden."},
        {"Wing Lead", "Bandits at Halden! Two fighters waiting for her."},
        {"Halden Command", "Meridian is through and docking. Return gate open."},
        {"Halden Command", "We have lost the Meridian. Abort, abort."},
        {"Halden Command", "Our batteries have the sky now. Any raider left is breaking off."},
    };
    m.sets.push_back(early);

    // Set 2: a heavier raid comes late, into the middle sphere; she carries
    // more shields on the longer run.
    ScriptSetSpec late;
    late.name = "late";
    base(late, 200);
    hold(late, 4100);
    // The raiders drop in one at a time: the first while she waits in the
    // middle sphere, the others after she has set out for Halden, so an
    // escort meets them one by one and each one shot down gives her crew
    // the respite to restore her shields. The wing calls each as it comes.
    auto raider = [&](int32_t time, uint8_t slot, uint8_t script) {
        addcraft(late, time, slot, fighter3, 2);
        respite(late, slot, script, 255);
    };
    raider(7000, 31, 3);
    late.timed.push_back(at(7002, 0, evmessage, 0, 2));
    sendcraft(late, 9000, meridian, 3);
    raider(9500, 32, 4);
    late.timed.push_back(at(9502, 0, evmessage, 0, 6));
    raider(12000, 33, 5);
    hold(late, 12000);
    late.timed.push_back(at(12002, 0, evmessage, 0, 7));
    finish(late, 30000, 31, 33);
    late.messages = early.messages;
    late.messages[0].text = "Meridian is under way. Keep her alive for five minutes.";
    late.messages[2] = {"Wing Lead", "Bandit dropping into the middle sphere!"};
    late.messages.push_back({"Wing Lead", "Second bandit dropping into the middle sphere!"});
    late.messages.push_back({"Wing Lead", "Third bandit dropping into the middle sphere!"});
    m.sets.push_back(late);
    return m;
}

MissionSpec sweep() {
    MissionSpec m;
    m.name = "m3";
    m.map = "m3";
    m.debriefmodel = 27;
    m.debrieftexture = 1;
    m.vehiclecount = 4;
    m.vehiclerequest = msn::keepvehicle;
    m.gamemode = 1;
    m.loadoutmode = msn::loadoutgiven;
    m.loadout = "60200000";
    m.title = "FIGHTER SWEEP";
    m.subtitle = "Clear the Vesta approach";
    m.briefing =
        "FROM: 424TH TACTICAL SPACE SQUADRON OPERATIONS\n"
        " \n"
        "The Zeziza fighter groups that struck at Halden are based in\n"
        "the Vesta approach. As long as they fly, no convoy is safe.\n"
        " \n"
        "This is a sweep. Find every Zeziza craft in the approach and\n"
        "destroy it. Reports disagree on their strength and on where\n"
        "they are based: expect fighters, and perhaps drones.\n"
        " \n"
        "The return gate opens when the last of them is gone.";
    m.success =
        "The Vesta approach is clear. Scouts following your sweep found\n"
        "the fighters' base: a command platform beyond Tannhauser.\n"
        " \n"
        "The Zeziza will not let that go unanswered.";
    m.failure =
        "Zeziza fighters still hold the Vesta approach.\n"
        " \n"
        "The squadron will sweep again.";
    m.pictures[0] = arenasphere(green);
    backgroundhalves(red, {0.4f, 0.1f, 0.1f}, 33, m.pictures[1], m.pictures[2]);

    // Each set's first contact is its own message 1.
    const MessageSpec inmiddle = {"Wing Lead", "Contacts in the middle sphere."},
                      fromfar = {"Wing Lead", "Contacts coming through from the far sphere!"};
    auto base = [&](ScriptSetSpec &s, const MessageSpec &contact) {
        commonstart(s, 1);
        // The frame loop raises 72 when the last enemy is gone.
        s.chains.push_back({me, 0, evmissiondone, 1, evmessage, 0, 2});
        s.messages = {
            {"Vesta Control", "Sweep the approach. Every Zeziza craft goes."},
            contact,
            {"Vesta Control", "Approach is clear. Return gate open."},
        };
    };

    // Their craft are worn from the Halden raids: none flies at full shields.
    auto worn = [&](ScriptSetSpec &s, uint8_t first, int count, uint8_t shields) {
        for (int i = 0; i < count; i++)
            s.timed.push_back(at(100 + first + i, uint8_t(first + i), evenergy, 0, shields));
    };
    // Now and then every Zeziza craft in play breaks off toward the middle
    // sphere and comes in again.
    int32_t nextscript = 1;
    // The breaks are written with the rest of the timeline, in time order.
    auto timeorder = [](ScriptSetSpec &s) {
        std::vector<TimedEventSpec> timeline;
        for (const TimedEventSpec &e : s.timed)
            if (e.script == 0) timeline.push_back(e);
        std::stable_sort(timeline.begin(), timeline.end(),
                         [](const TimedEventSpec &a, const TimedEventSpec &b) { return a.time < b.time; });
        auto next = timeline.begin();
        for (TimedEventSpec &e : s.timed)
            if (e.script == 0) e = *next++;
    };
    // The breaks come every 40 s while the Zeziza still come in.
    auto breaks = [&](ScriptSetSpec &s, uint8_t first, auto lastinplay) {
        nextscript = 1;
        for (int32_t t = 4000; t <= 28000; t += 4000) breakoff(s, nextscript, t, first, lastinplay(t), 2);
        timeorder(s);
    };
    // The Zeziza do not keep together, nor wait: the craft of the middle
    // sphere come for the pilot at once, those of the far sphere follow one
    // at a time, so the sweep meets them in turns in the staging sphere.
    auto comeforthepilot = [&](ScriptSetSpec &s, uint8_t middleclass) {
        for (uint8_t i = 0; i < 2; i++) addcraft(s, 40 + i, uint8_t(30 + i), middleclass, 2);
        for (uint8_t i = 0; i < 2; i++) addcraft(s, 50 + i, uint8_t(32 + i), fighter3, 3);
        worn(s, 30, 2, middleclass == movingdrone ? 25 : 20);
        worn(s, 32, 2, 20);
        for (uint8_t i = 0; i < 2; i++) sendcraft(s, 60 + i, uint8_t(30 + i), 1);
        s.timed.push_back(at(1500, 0, evmessage, 0, 1));
        sendcraft(s, 9000, 32, 1);
        sendcraft(s, 16000, 33, 1);
        breaks(s, 30, [](int32_t t) { return uint8_t(t > 16000 ? 33 : t > 9000 ? 32 : 31); });
    };
    ScriptSetSpec middle;  // fighters spread over the middle and far spheres
    middle.name = "middle";
    base(middle, inmiddle);
    comeforthepilot(middle, fighter3);
    m.sets.push_back(middle);

    ScriptSetSpec raid;  // faster fighters that come for the pilot
    raid.name = "raid";
    base(raid, fromfar);
    for (uint8_t i = 0; i < 3; i++) addcraft(raid, 40 + i, uint8_t(30 + i), fighter5, 3);
    for (uint8_t i = 0; i < 3; i++) sendcraft(raid, 60 + i, uint8_t(30 + i), 1);
    raid.timed.push_back(at(2000, 0, evmessage, 0, 1));
    breaks(raid, 30, [](int32_t) { return uint8_t(32); });
    m.sets.push_back(raid);

    ScriptSetSpec drones;  // drones with a fighter screen
    drones.name = "drones";
    base(drones, inmiddle);
    comeforthepilot(drones, movingdrone);
    m.sets.push_back(drones);
    return m;
}

MissionSpec holdtheline() {
    MissionSpec m;
    m.name = "m4";
    m.map = "m4";
    m.debriefmodel = 30;
    m.debrieftexture = 2;
    m.vehiclecount = 5;
    m.vehiclerequest = msn::keepvehicle;
    m.gamemode = 1;
    m.loadoutmode = msn::loadoutgiven;
    m.loadout = "80300000";
    m.title = "HOLD THE LINE";
    m.subtitle = "Defend Outpost Tannhauser";
    m.briefing =
        "FROM: 424TH TACTICAL SPACE SQUADRON OPERATIONS\n"
        " \n"
        "The Zeziza have answered the Vesta sweep. Their fighters are\n"
        "massing to retake the middle sphere, where our Phalanx\n"
        "station at Outpost Tannhauser guards the road to Corva.\n"
        " \n"
        "Hold the middle sphere. The Zeziza will come in waves from\n"
        "the far sphere and go for the station. If it falls, the road\n"
        "to Corva closes and the mission is lost.\n"
        " \n"
        "Reinforcements reach Tannhauser in six minutes. Until then\n"
        "the sphere is yours to hold.";
    m.success =
        "Tannhauser held. Relief squadrons now guard the station, and\n"
        "the road to Corva lies open.\n"
        " \n"
        "Corva is where the Zeziza command platform waits.";
    m.failure =
        "Outpost Tannhauser has fallen and the middle sphere with it.\n"
        " \n"
        "Operations is preparing a counter-attack. You will lead it.";
    m.pictures[0] = ringedplanet(amber, steel);
    backgroundhalves(violet, {0.3f, 0.1f, 0.4f}, 44, m.pictures[1], m.pictures[2]);

    const uint8_t station = 30;
    const MessageSpec messages[] = {
        {"Tannhauser", "Tannhauser to all fighters: hold the middle sphere."},
        {"Tannhauser", "First wave coming through the far gate!"},
        {"Tannhauser", "Relief squadrons through the near gate! The Zeziza are breaking off."},
        {"Tannhauser", "Station is breaking up. We have lost Tannhauser."},
        {"Tannhauser", "Last wave: everything they have left."},
        {"Tannhauser", "Tannhauser holds. Well done, all of you."},
        {"Tannhauser", "Second wave inbound. Stay on them."},  // the steady set's middle wave only
    };
    auto base = [&](ScriptSetSpec &s) {
        commonstart(s, 2);
        addcraft(s, 30, station, phalanx, 2);
        s.timed.push_back(at(31, station, evteam, 0, 0));
        s.timed.push_back(at(32, station, evname, 0, 0));
        // A station is sturdier than a gun: it takes the first wave's fire
        // long enough for the pilot to come to its aid. It holds its place
        // too: a turret's computer pilot throttles up as it turns toward a
        // target, and a stationary craft that moves dies of any touch (its
        // impact is its speed over a top speed of almost 0), so the first
        // fighter to brush it would destroy it outright.
        s.timed.push_back(at(33, station, evenergy, 0, 250));
        s.timed.push_back(at(34, station, evpilotmode, 0, 6));
        s.chains.push_back({station, station, evdeathend, station, evrunscript, 0, 2});
        decide(s, 2, evfailure, 3);
        s.messages.assign(std::begin(messages), std::end(messages));
    };
    // Each attacker shot down gives the station's crews the respite to
    // restore its shields (one script per attacker: a script runs once).
    // Attackers left alive wear it down whatever the crews do, so the
    // station stands only as long as the pilot keeps shooting them down.
    int32_t nextscript = 3;
    // A wave's fighters come through the far gate one at a time, so a pilot
    // who meets them there takes them on one by one; unmet, they gather at
    // the station. Their shields are well under their class's, so the pilot
    // who meets them downs each in a short fight. The lighter ones crash
    // against the station they circle, and each one lost so gives the
    // station its respite: a wave must still be able to take a few knocks
    // to bring it down unopposed.
    const uint8_t firstattacker = 31, attackerenergy = 35;
    const int32_t attackergap = 4000;  // cs between a wave's fighters
    auto wave = [&](ScriptSetSpec &s, int32_t time, uint8_t first, int count, uint8_t vclass, uint8_t message,
                    std::initializer_list<int32_t> regroups) {
        for (int i = 0; i < count; i++) {
            const uint8_t a = uint8_t(first + i);
            const int32_t t = time + i * attackergap;
            addcraft(s, t, a, vclass, 3);
            s.timed.push_back(at(t + 5, a, evenergy, 0, attackerenergy));
            sendcraft(s, t + 10, a, 2);
            if (i == 0) s.timed.push_back(at(t + 20, 0, evmessage, 0, message));
            const int8_t respite = int8_t(nextscript++);
            s.chains.push_back({a, a, evdeathend, a, evrunscript, 0, uint8_t(respite)});
            s.timed.push_back(inscript(respite, station, evenergy, 0, 250));
        }
        // An attack that stalls regroups: every attacker flown so far turns
        // for the far gate, then comes in again on a fresh run.
        for (int32_t after : regroups)
            breakoff(s, nextscript, time + (count - 1) * attackergap + after, firstattacker, uint8_t(first + count - 1),
                     3);
    };
    // The relief drives off every attacker left; once a station struck down
    // in the last moments has had the time to break up (and lose the
    // mission), the station holds and the mission is won. Script 1 says so.
    auto relieved = [&](ScriptSetSpec &s, int32_t time, uint8_t lastattacker) {
        for (uint8_t a = firstattacker; a <= lastattacker; a++) s.timed.push_back(at(time, a, evremove, 0, 0));
        s.timed.push_back(at(time + 1, 0, evmessage, 0, 2));
        s.timed.push_back(at(time + breakuptime, 0, evrunscript, 0, 1));
        decide(s, 1, evsuccess, 5);
    };

    // The first wave comes through the far gate after the pilot has had
    // time to cross from the staging sphere to the station: the briefing
    // sends the pilot there, and the station cannot hold alone for long.
    // Each wave regroups once it has all come through; the first does so
    // just before the second comes in, so a duel still circling then is
    // broken off and the pilot meets the next fighters on a fresh run.
    ScriptSetSpec steady;  // three even waves
    steady.name = "steady";
    base(steady);
    wave(steady, 4500, 31, 2, fighter3, 1, {2500});
    wave(steady, 12000, 33, 2, fighter3, 6, {3000});
    wave(steady, 24000, 35, 2, fighter5, 4, {2000});
    relieved(steady, 36000, 36);
    m.sets.push_back(steady);

    ScriptSetSpec rush;  // an early strike heavier than the steady one's, then a straggling one
    rush.name = "rush";
    nextscript = 3;
    base(rush);
    wave(rush, 4000, 31, 3, fighter3, 1, {3000, 6000});
    wave(rush, 20000, 34, 3, fighter3, 4, {3000});
    rush.messages.pop_back();  // no middle wave
    relieved(rush, 36000, 36);
    m.sets.push_back(rush);
    return m;
}

MissionSpec zezizagate() {
    MissionSpec m;
    m.name = "m5";
    m.map = "m5";
    m.debriefmodel = 23;
    m.debrieftexture = 3;
    m.vehiclecount = 6;
    m.vehiclerequest = msn::keepvehicle;
    m.gamemode = 1;
    m.loadoutmode = msn::loadoutgiven;
    m.loadout = "80320000";
    m.title = "THE ZEZIZA GATE";
    m.subtitle = "The last stand at Corva";
    m.briefing =
        "FROM: EARTH DEFENSE DIRECTORATE\n"
        "TO:   424TH TACTICAL SPACE SQUADRON\n"
        " \n"
        "Everything has led here. At Corva, in the far sphere, the\n"
        "Zeziza command platform directs every raid on our colonies:\n"
        "a nuke gun and an EMD turret, screened by their best pilots.\n"
        "When the screen sorties, a Phalanx cannon guards the platform.\n"
        " \n"
        "Cross the middle sphere, break the screen and destroy the nuke\n"
        "gun and the EMD turret. Beware the EMD: it will leave you\n"
        "drifting and blind for long seconds.\n"
        " \n"
        "When the platform falls, the war falls with it.";
    m.success =
        "The Corva platform is destroyed. Without it the Zeziza raids\n"
        "have stopped, and their last ships are withdrawing.\n"
        " \n"
        "The Directorate thanks the 424th. The war is won.";
    m.failure =
        "The Corva platform still stands.\n"
        " \n"
        "There is no one else to send. Try again.";
    m.pictures[0] = titlecard("FINAL MISSION", "THE ZEZIZA GATE", red);
    backgroundhalves(red, {0.5f, 0.1f, 0.05f}, 55, m.pictures[1], m.pictures[2]);

    const uint8_t gun = 30, emd = 31;
    const MessageSpec messages[] = {
        {"Directorate", "All flights: the platform is in the far sphere. Go."},
        {"Wing Lead", "One of the platform's guns is down!"},
        {"Directorate", "The platform is destroyed. The war is won. Come home."},
        {"Wing Lead", "Zeziza screen scrambling toward us!"},
    };
    auto base = [&](ScriptSetSpec &s) {
        commonstart(s, 2);
        addcraft(s, 30, gun, nukegun, 3);
        addcraft(s, 31, emd, emdturret, 3);
        objective(s, gun);
        objective(s, emd);
        // The platform's weapons are hard points, not armoured stations: a
        // pilot who gets through the screen and lines up on one breaks it
        // with a burst, where a full turret's shields outlast a pilot under
        // their fire.
        s.timed.push_back(at(32, gun, evenergy, 0, 45));
        s.timed.push_back(at(33, emd, evenergy, 0, 45));
        onobjective(s, evmessage, 0, 1);
        onobjective(s, evrunscript, 0, 1);
        // The platform's fall wins the mission and the campaign.
        s.timed.push_back(inscript(1, me, evsuccess, 0, 0));
        s.timed.push_back(inscript(1, 0, evvictory, 0, 0));
        s.timed.push_back(inscript(1, 0, evmessage, 0, 2));
        s.messages.assign(std::begin(messages), std::end(messages));
    };

    // The screen is three of the lighter fighters, and they fly one at a
    // time: the next takes the place of the one shot down. Three at once,
    // with the platform's guns beside them, shot down a pilot within
    // seconds of reaching the far sphere, life after life; one at a time,
    // breaking the screen is the pilot's work of the mission's minutes.
    // A script per relief (2, 3): a script runs once. `sortie` sends each
    // fighter on to the middle sphere as it comes on station.
    const uint8_t firstscreen = 32, screensize = 3;
    auto screenfighters = [&](ScriptSetSpec &s, int sortie) {
        addcraft(s, 40, firstscreen, fighter3, 3);
        for (uint8_t i = 1; i < screensize; i++) {
            const uint8_t down = uint8_t(firstscreen + i - 1), next = uint8_t(firstscreen + i);
            const int8_t relief = int8_t(1 + i);
            s.chains.push_back({down, down, evdeathend, down, evrunscript, 0, uint8_t(relief)});
            s.timed.push_back(inscript(relief, next, evaddship, fighter3, 3));
            if (!sortie) continue;
            s.timed.push_back(inscript(relief, next, evgoalsphere, 0, 2));
            s.timed.push_back(inscript(relief, next, evpilotmode, 0, 1));
        }
    };
    ScriptSetSpec screen;  // the screen waits at the platform
    screen.name = "screen";
    base(screen);
    screenfighters(screen, 0);
    screen.messages.pop_back();  // the screen never scrambles
    m.sets.push_back(screen);

    // The screen comes out to meet the pilot in the middle sphere, where
    // the briefing sends the pilot to break it: sent on to the staging
    // sphere, it would shoot down a pilot still reading the instruments.
    ScriptSetSpec sortie;
    sortie.name = "sortie";
    base(sortie);
    screenfighters(sortie, 1);
    addcraft(sortie, 45, 35, phalanx, 3);
    sendcraft(sortie, 1000, firstscreen, 2);
    sortie.timed.push_back(at(1100, 0, evmessage, 0, 3));
    m.sets.push_back(sortie);
    return m;
}

}  // namespace

std::string buildmission(const MissionSpec &spec) {
    std::string out;
    out.reserve(msn::fixedsize + 4096);
    putfield(out, spec.map, msn::mapnamesize);
    putbyte(out, spec.maxscripts >= 0 ? spec.maxscripts : int(spec.sets.size()));
    putbyte(out, spec.debriefmodel);
    putbyte(out, spec.debrieftexture);
    putbyte(out, spec.vehiclecount);
    putbyte(out, spec.vehiclerequest);
    putbyte(out, spec.gamemode);
    putbyte(out, spec.loadoutmode);
    putfield(out, spec.briefing, msn::textsize);
    putfield(out, spec.success, msn::textsize);
    putfield(out, spec.failure, msn::textsize);
    putfield(out, spec.title, msn::titlesize);
    putfield(out, spec.subtitle, msn::titlesize);
    for (const std::vector<uint8_t> &picture : spec.pictures) {
        std::string bytes(picture.begin(), picture.end());
        bytes.resize(msn::picturesize, '\0');
        out += bytes;
    }
    if (spec.loadoutmode == msn::loadoutgiven) {
        std::string digits = spec.loadout;
        digits.resize(msn::loadoutsize, '0');
        out += digits;
    }
    for (const ScriptSetSpec &set : spec.sets) putset(out, set);
    return out;
}

int writegzipfile(const std::string &path, const std::string &bytes) {
    return wrote(path, writegzipfile(path.c_str(), bytes.data(), bytes.size()));
}

std::vector<MissionSpec> campaignmissions() { return {relaystation(), convoy(), sweep(), holdtheline(), zezizagate()}; }

int timedinorder(const MissionSpec &spec) {
    for (size_t set = 0; set < spec.sets.size(); set++) {
        // The scripts share the list; only script 0 runs by the clock.
        int32_t last = INT32_MIN;
        for (const TimedEventSpec &e : spec.sets[set].timed) {
            if (e.script != 0) continue;
            if (e.time < last) {
                std::fprintf(stderr, "%s: set %zu, script 0: event %d at %d cs comes after one at %d cs\n",
                             spec.name.c_str(), set, int(e.type), int(e.time), int(last));
                return 0;
            }
            last = e.time;
        }
    }
    return 1;
}

int messagessent(const MissionSpec &spec) {
    for (size_t set = 0; set < spec.sets.size(); set++) {
        const ScriptSetSpec &s = spec.sets[set];
        for (size_t i = 0; i < s.messages.size(); i++) {
            int sent = 0;
            for (const TimedEventSpec &e : s.timed) sent |= e.type == evmessage && e.quantity == i;
            for (const ChainEntrySpec &c : s.chains) sent |= c.send == evmessage && c.sendvalue == i;
            if (sent) continue;
            std::fprintf(stderr, "%s: set %zu: no event sends message %zu (%s: %s)\n", spec.name.c_str(), set, i,
                         s.messages[i].sender.c_str(), s.messages[i].text.c_str());
            return 0;
        }
    }
    return 1;
}

int writemission(const std::string &dir, const MissionSpec &spec) {
    std::string path = dir + "/" + spec.name + ".msn";
    if (!timedinorder(spec) || !messagessent(spec)) return refusefile(path);
    return writegzipfile(path, buildmission(spec));
}

int writemissions(const std::string &dir) {
    int ok = 1;
    for (const MissionSpec &m : campaignmissions()) ok = writemission(dir, m) && ok;
    return ok;
}
