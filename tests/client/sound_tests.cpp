// The sound effects heard through OpenAL Soft's wave-file writer: the
// generated effects played by the world's hooks come out on the side and at
// the level their place gives them; numbers outside the table play nothing.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "client/seams.h"
#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "client/demo/demo.h"
#include "client/frontend/frontend.h"
#include "client/media/music.h"
#include "client/media/sound.h"
#include "client/net/netsession.h"
#include "client/render/camera.h"
#include "client/worldlink.h"
#include "soundtestutil.h"
#include "tests/polluntil.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"

using namespace soundtest;

namespace {

std::string tempdir, outputwave, datadir;

// The generated data seen through one link per file: sound's start writes
// "debug.out" where it runs, and the data directory itself is shared by the
// whole suite (its scripts copy it for every client they start).
void linkdata() {
    datadir = tempdir + "/data";
    ASSERT_EQ(mkdir(datadir.c_str(), 0755), 0);
    DIR *d = opendir(ZORNA_DATA_DIR);
    ASSERT_NE(d, nullptr);
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.' || !std::strcmp(e->d_name, "debug.out")) continue;
        std::string from = std::string(ZORNA_DATA_DIR) + "/" + e->d_name, to = datadir + "/" + e->d_name;
        EXPECT_EQ(symlink(from.c_str(), to.c_str()), 0) << to;
    }
    closedir(d);
}

void removedata() {
    DIR *d = opendir(datadir.c_str());
    if (!d) return;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') unlink((datadir + "/" + e->d_name).c_str());
    closedir(d);
    rmdir(datadir.c_str());
}

// OpenAL Soft reads its configuration at its first call: each test process
// gets its own output file before any test runs.
class WaveOutputEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        tempdir = maketempdir("zorna-effects");
        ASSERT_NE(tempdir, "");
        outputwave = tempdir + "/out.wav";
        std::string conf = tempdir + "/alsoft.conf";
        FILE *f = fopen(conf.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fprintf(f,
                "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                "frequency = 44100\nhrtf = false\nstereo-mode = speakers\n[wave]\nfile = %s\n",
                outputwave.c_str());
        fclose(f);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
        linkdata();
    }
    void TearDown() override {
        removedata();
        unlink(outputwave.c_str());
        unlink((tempdir + "/alsoft.conf").c_str());
        rmdir(tempdir.c_str());
    }
};

const ::testing::Environment *const waveenvironment = ::testing::AddGlobalTestEnvironment(new WaveOutputEnvironment);

void sleepms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

constexpr int outrate = 44100;

// A test that needs a stretch of output waits until the writer's file holds
// that much more (16-bit stereo) than when it asked, never a sleep.
long outputbytes() { return filesize(outputwave); }

void waitoutput(int ms) {
    const long from = outputbytes(), more = long(outrate) * 4 * ms / 1000;
    EXPECT_TRUE(polluntil([&] { return outputbytes() - from >= more; }, 20000, 5000))
        << "the mixer wrote " << outputbytes() - from << " of " << more << " bytes";
}

// Waits until the sound's channel has played it to its end.
void waitdone(const Sound *sound) {
    EXPECT_TRUE(polluntil([sound] { return sound->done() != 0; }, 20000, 5000)) << "the sound never ended";
}

class SoundEffectsTest : public ::testing::Test {
protected:
    char olddir[4096] = {};

    void SetUp() override {
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        ASSERT_EQ(chdir(datadir.c_str()), 0);
        config.usesound = 1;
        config.flybyview = 0;
        myid = 0;
        myspherenum = 0;
        fillmediaseams();
        initsound();
        ASSERT_NE(mixer, nullptr);
        loadsoundeffects();
        // The listener at the origin looking down -z, +y up.
        for (int i = 0; i < 3; i++) listenerpos[i] = listenervel[i] = 0.0f;
        // A pilot turned about by an earlier test leaves the orientation.
        for (int i = 0; i < 3; i++) {
            listenerfwd[i] = i == 2 ? -1.0f : 0.0f;
            listenerup[i] = i == 1 ? 1.0f : 0.0f;
        }
    }
    void TearDown() override {
        closesound();
        resethooks();
        config.usesound = 0;
        ASSERT_EQ(chdir(olddir), 0);
    }
    // Ends the output and reads it: [0] left, [1] right.
    Capture finish() {
        waitoutput(80);
        closesound();
        Capture cap = readcapture(outputwave);
        EXPECT_EQ(cap.fault, "");
        EXPECT_EQ(cap.channels.size(), 2u);
        return cap;
    }
};

TEST_F(SoundEffectsTest, EveryEffectOfTheTableIsLoaded) {
    int loaded = 0;
    for (Sound *s : sounds)
        if (s) {
            EXPECT_NE(s->wave, nullptr);
            loaded++;
        }
    EXPECT_EQ(loaded, 20);
    closesound();
}

TEST_F(SoundEffectsTest, AShellFiredOnTheRightIsHeardOnTheRight) {
    worldhooks.playeffect(5, 0, 40.0f, 0.0f, 0.0f, 127);
    waitdone(sounds[5]);
    Capture cap = finish();
    ASSERT_EQ(cap.channels.size(), 2u);
    double left = rms(cap.channels[0]), right = rms(cap.channels[1]);
    EXPECT_GT(right, 0.01);
    EXPECT_GT(right, 3.0 * left) << "left " << left << " right " << right;
}

TEST_F(SoundEffectsTest, AnExplosionIsLouderNearThanFar) {
    // 70 units is within the explosion's full-volume reach (60 to 400 falls
    // off); 330 is near its far end. The two play one after the other: each
    // waits until the mixer has played the one before to its end, so a busy
    // machine whose mixer runs late still writes both whole.
    worldhooks.playeffect(6, 0, 0.0f, 0.0f, -70.0f, 127);
    ASSERT_TRUE(polluntil([] { return sounds[6]->done() != 0; }, 20000, 10000));
    // The far one starts no earlier than what the writer holds when it is
    // played, and after the near one's end: there the output is silent.
    const long mark = outputbytes();
    worldhooks.playeffect(6, 0, 0.0f, 0.0f, -330.0f, 127);
    ASSERT_TRUE(polluntil([] { return sounds[6]->done() != 0; }, 20000, 10000));
    Capture cap = finish();
    std::vector<float> mono = mixdown(cap);
    size_t played = frameat(cap, outputbytes(), mark);
    // Each play starts at the first sample that is not silence.
    auto onset = [&](size_t from) {
        while (from < mono.size() && std::fabs(mono[from]) < 0.0001f) from++;
        return from;
    };
    size_t first = onset(0), second = onset(played);
    ASSERT_LT(first, played);
    ASSERT_LE(second + outrate / 2, mono.size());
    double nearlevel = rms(mono, first, first + outrate / 2);
    double farlevel = rms(mono, second, second + outrate / 2);
    EXPECT_GT(farlevel, 0.0005) << "the far explosion is still heard";
    EXPECT_GT(nearlevel, 3.0 * farlevel) << "near " << nearlevel << " far " << farlevel;
}

TEST_F(SoundEffectsTest, AFlyByMovesFromLeftToRight) {
    // A computer pilot's engine passes 10 units in front of the listener
    // from left to right, from x = -60 to 60; the player step moves the
    // engine's channel through the hook. It moves on 2 units each time the
    // writer has written 20 ms more, and the output's size marks where it
    // was: what was written while it was well to the left (-60 to -20) and
    // well to the right (20 to 60) is told apart by those marks, however
    // late a busy machine runs the mixer or this thread.
    config.flybyview = 0;
    Sound *engine = worldhooks.newsound("engine.wav", 1, 50, 5.0f, 100.0f);
    ASSERT_NE(engine, nullptr);
    long marks[61];
    for (int step = 0; step <= 60; step++) {
        worldhooks.runengine(engine, 0, 0, float(-60 + 2 * step), 0.0f, -10.0f);
        marks[step] = outputbytes();
        waitoutput(20);
    }
    const long passed = outputbytes();
    worldhooks.deletesound(engine);
    Capture cap = finish();
    ASSERT_EQ(cap.channels.size(), 2u);
    const long finished = outputbytes();
    // Each stretch starts a margin past its mark: the mixer may have made
    // that much before the move reached it, not yet written at the mark.
    const size_t margin = outrate / 10;
    const size_t early[2] = {frameat(cap, finished, marks[0]) + margin, frameat(cap, finished, marks[20])};
    const size_t late[2] = {frameat(cap, finished, marks[40]) + margin, frameat(cap, finished, passed)};
    ASSERT_GE(early[1], early[0] + outrate / 5);
    ASSERT_GE(late[1], late[0] + outrate / 5);
    double earlyleft = rms(cap.channels[0], early[0], early[1]);
    double earlyright = rms(cap.channels[1], early[0], early[1]);
    double lateleft = rms(cap.channels[0], late[0], late[1]);
    double lateright = rms(cap.channels[1], late[0], late[1]);
    EXPECT_GT(earlyleft, 0.005) << "the engine is not heard";
    EXPECT_GT(earlyleft, 1.5 * earlyright) << earlyleft << " " << earlyright;
    EXPECT_GT(lateright, 1.5 * lateleft) << lateleft << " " << lateright;
}

TEST_F(SoundEffectsTest, NumbersOutsideTheTableEmptySlotsAndOtherSpheresPlayNothing) {
    // Effect numbers can come from demos and the network.
    for (int effect : {-1, 30, 255, 2, 3, 7}) worldhooks.playeffect(effect, 0, 0.0f, 0.0f, -5.0f, 127);
    worldhooks.playlocal(-5, 127);
    worldhooks.playlocal(1000, 127);
    worldhooks.stopeffect(-1);
    // A sound of another sphere is never heard.
    worldhooks.playeffect(6, 3, 0.0f, 0.0f, -5.0f, 127);
    waitoutput(300);
    Capture cap = finish();
    ASSERT_EQ(cap.channels.size(), 2u);
    EXPECT_LT(peak(mixdown(cap)), 0.001f);
}

TEST_F(SoundEffectsTest, AStaleChannelStopsNothingElse) {
    // The beep's channel goes to the engine once every other channel is
    // busy; stopping the beep afterwards must leave the engine playing.
    Sound *beep = sounds[11];
    beep->playlocal(100);
    int stale = beep->channel;
    Sound *engine = worldhooks.newsound("engine.wav", 1, 50, 5.0f, 100.0f);
    for (int k = 0; k < soundchannels; k++) sounds[6]->playat(0, 0.0f, 0.0f, -10.0f, 127);
    engine->playat(0, 0.0f, 0.0f, -10.0f, 127);
    EXPECT_NE(engine->channel, stale);
    beep->stop();
    EXPECT_FALSE(engine->done());
    worldhooks.deletesound(engine);
    closesound();
}

// The local pilot of the client's own set-up (its hooks filled by
// fillseams, as start-up fills them), flown far from the arena's middle and
// facing -z, +y up, so his right is +x; the camera's HUD step of a frame
// places the listener.
class PilotEarTest : public SoundEffectsTest {
protected:
    Player *me = nullptr;
    void SetUp() override {
        SoundEffectsTest::SetUp();
        resetworld();
        fillseams();
        myid = 1;
        me = new Player();
        players[1] = me;
        me->id = 1;
        me->ship.owner = 1;
        me->spherenum = 0;
        me->ship.position = Vector(500.0f, 20.0f, -300.0f);
        me->ship.forward = Vector(0.0f, 0.0f, -1.0f);
        me->ship.up = Vector(0.0f, 1.0f, 0.0f);
        config.chaseview = config.orbitview = config.flybyview = config.padlock = 0;
        config.viewheading = config.viewpitch = 0;
        hudview(*me);
    }
    void TearDown() override {
        resetworld();
        myid = 0;
        SoundEffectsTest::TearDown();
    }
};

TEST_F(PilotEarTest, ThePilotHearsFromHisOwnSeat) {
    const Vector &at = me->ship.position;
    EXPECT_EQ(listenerpos[0], at.x);
    EXPECT_EQ(listenerpos[2], at.z);
    // His own shell, then a shell 40 units to his right.
    worldhooks.playeffect(5, 0, at.x, at.y, at.z, 127);
    waitdone(sounds[5]);
    worldhooks.playeffect(5, 0, at.x + 40.0f, at.y, at.z, 127);
    waitdone(sounds[5]);
    Capture cap = finish();
    ASSERT_EQ(cap.channels.size(), 2u);
    std::vector<float> mono = mixdown(cap);
    size_t first = 0;
    while (first < mono.size() && std::fabs(mono[first]) < 0.01f) first++;
    ASSERT_LT(first, mono.size()) << "his own shot is not heard";
    EXPECT_GT(rms(mono, first, first + outrate / 4), 0.03);
    // The second shot starts after the first has ended (a shot is 0.35 s),
    // however late a busy machine played it.
    size_t second = first + size_t(outrate * 0.36);
    while (second < mono.size() && std::fabs(mono[second]) < 0.01f) second++;
    ASSERT_LT(second, mono.size()) << "the shot on his right is not heard";
    double left = rms(cap.channels[0], second, second + outrate / 4);
    double right = rms(cap.channels[1], second, second + outrate / 4);
    EXPECT_GT(right, 0.01);
    EXPECT_GT(right, 3.0 * left) << "left " << left << " right " << right;
}

TEST_F(PilotEarTest, TheListenerTurnsWithThePilot) {
    // Turned about: +x is now on his left.
    me->ship.forward = Vector(0.0f, 0.0f, 1.0f);
    hudview(*me);
    const Vector &at = me->ship.position;
    worldhooks.playeffect(5, 0, at.x + 40.0f, at.y, at.z, 127);
    waitdone(sounds[5]);
    Capture cap = finish();
    ASSERT_EQ(cap.channels.size(), 2u);
    double left = rms(cap.channels[0]), right = rms(cap.channels[1]);
    EXPECT_GT(left, 0.005);
    EXPECT_GT(left, 3.0 * right) << "left " << left << " right " << right;
}

TEST_F(PilotEarTest, HisAutocannonIsHeard) {
    gametime = 1000;
    me->secondary = 5;
    me->energy = 100.0f;
    ASSERT_NE(me->minigunsound, nullptr);
    me->ship.firesecondary(0);
    ASSERT_NE(me->ship.burststart, 0);
    waitoutput(600);
    Capture cap = finish();
    std::vector<float> mono = mixdown(cap);
    EXPECT_GT(rms(mono), 0.02) << "the burst is silent";
}

// His shells striking a ship 30 units ahead stand well over the flight
// music (the held gun itself is measured through the real client).
TEST_F(PilotEarTest, HisHitsStandOverTheFlightMusic) {
    musicplayer.close();
    config.cdmusic = 1;
    musicplayer.play(5, 5, 1);
    // Past the track's fade-in: a second of the music alone, then the hit.
    int t = 0;
    uint32_t ms = 0;
    ASSERT_TRUE(polluntil(
        [&] {
            musicplayer.cd.position(&t, &ms);
            return ms > 2000;
        },
        30000, 10000));
    const long mark = outputbytes();
    const Vector &at = me->ship.position;
    worldhooks.playeffect(4, 0, at.x, at.y, at.z - 30.0f, 127);
    EXPECT_TRUE(polluntil([&] { return sounds[4]->done() != 0; }, 10000, 10000));
    Capture cap = finish();
    musicplayer.close();
    ASSERT_EQ(cap.channels.size(), 2u);
    std::vector<float> mono = mixdown(cap);
    // The hit starts where the output stood when it was played.
    size_t hit = frameat(cap, outputbytes(), mark);
    ASSERT_GT(hit, size_t(outrate));
    ASSERT_LT(hit + outrate * 6 / 10, mono.size());
    double music = rms(mono, hit - outrate, hit);
    double heard = rms(mono, hit, hit + outrate * 6 / 10);
    EXPECT_GT(music, 0.005) << "the music is not heard";
    EXPECT_GT(20.0 * std::log10(heard / music), 6.0) << "music " << music << ", with the hit " << heard;
}

TEST_F(SoundEffectsTest, CoincidingInterfaceSoundsDoNotClip) {
    // A connection's and a kill's sounds, all at once at full volume.
    for (int effect : {11, 12, 15, 21, 22, 28, 29, 19}) worldhooks.playlocal(effect, 127);
    worldhooks.playeffect(6, 0, 0.0f, 0.0f, -5.0f, 127);
    worldhooks.playeffect(13, 0, 0.0f, 0.0f, -5.0f, 127);
    waitoutput(900);
    Capture cap = finish();
    ASSERT_EQ(cap.channels.size(), 2u);
    int clipped = 0;
    for (const auto &ch : cap.channels)
        for (float v : ch) clipped += std::fabs(v) >= 32767.0f / 32768.0f;
    EXPECT_EQ(clipped, 0);
    EXPECT_GT(peak(mixdown(cap)), 0.2f) << "nothing was heard";
}

TEST_F(SoundEffectsTest, TheEngineRunsOnWithoutGapsOrClicks) {
    // A pilot's engine held at one place for three of its waves' lengths of
    // output, the player step calling the hook every frame.
    Sound *engine = worldhooks.newsound("engine.wav", 1, 50, 5.0f, 100.0f);
    ASSERT_NE(engine, nullptr);
    const long from = outputbytes();
    EXPECT_TRUE(polluntil(
        [&] {
            worldhooks.runengine(engine, 0, 0, 0.0f, 0.0f, -3.0f);
            return outputbytes() - from >= 3L * outrate * 4;
        },
        30000, 10000));
    Capture cap = finish();
    worldhooks.deletesound(engine);
    std::vector<float> mono = mixdown(cap);
    size_t first = 0;
    while (first < mono.size() && std::fabs(mono[first]) < 0.005f) first++;
    ASSERT_LT(first + size_t(outrate * 2.5), mono.size());
    size_t last = first + size_t(outrate * 2.5);
    double level = rms(mono, first, last);
    ASSERT_GT(level, 0.02);
    // No stretch of 5 ms falls silent, and no step from one sample to the
    // next is far beyond what the tone itself makes.
    size_t window = outrate / 200;
    double quietest = 1.0;
    for (size_t at = first; at + window <= last; at += window / 2)
        quietest = std::min(quietest, rms(mono, at, at + window));
    EXPECT_GT(quietest, 0.2 * level) << "a gap in the engine";
    std::vector<float> steps;
    for (size_t i = first + 1; i < last; i++) steps.push_back(std::fabs(mono[i] - mono[i - 1]));
    std::vector<float> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 999 / 1000, sorted.end());
    float typical = sorted[sorted.size() * 999 / 1000];
    EXPECT_LT(*std::max_element(steps.begin(), steps.end()), 3.0f * typical) << "a click in the engine";
}

TEST_F(SoundEffectsTest, TheMixersLinesReachTheDebugOutput) {
    static std::string lines;
    lines.clear();
    setdprinthandler([](const char *text) { lines += text; });
    Sound *missing = worldhooks.newsound("nosuch.wav", 0, 50, 5.0f, 100.0f);
    setdprinthandler(nullptr);
    EXPECT_EQ(missing->wave, nullptr);
    worldhooks.deletesound(missing);
    EXPECT_NE(lines.find("sound: wave nosuch.wav open failed"), std::string::npos) << lines;
    closesound();
}

TEST(SoundOffTest, WithSoundOffNothingOpensAndEveryCallReturns) {
    config.usesound = 0;
    initsound();
    EXPECT_EQ(mixer, nullptr);
    loadsoundeffects();
    ASSERT_NE(sounds[6], nullptr);
    EXPECT_EQ(sounds[6]->wave, nullptr);
    playeffect(6, 0, 0.0f, 0.0f, 0.0f, 127);
    playlocaleffect(11, 100);
    sounds[6]->stop();
    sounds[6]->freewave();
    EXPECT_EQ(sounds[6]->channel, 0);
    closesound();
}

// The music player over a small disc of short tracks: the requests of the
// game's situations and the poll that moves on after a range.
class MusicTest : public ::testing::Test {
protected:
    char olddir[4096] = {};
    std::string discdir;

    void SetUp() override {
        ASSERT_NE(getcwd(olddir, sizeof olddir), nullptr);
        discdir = maketempdir("zorna-music");
        ASSERT_NE(discdir, "");
        for (int t = 2; t <= 10; t++) {
            char name[32];
            snprintf(name, sizeof name, "/track%02d.wav", t);
            ASSERT_TRUE(writefile(discdir + name, tonewave({1, 16, 8000, 100.0 * t, 0.2, 0.5})));
        }
        ASSERT_EQ(chdir(discdir.c_str()), 0);
        config.usesound = 0;  // a silent disc keeps time by the clock
        config.cdmusic = 1;
        config.music = 1;
        gametime = 1000;
        musicplayer.close();
        fillmediaseams();
    }
    void TearDown() override {
        musicplayer.close();
        netsession.connection = nullptr;
        for (int t = 2; t <= 10; t++) {
            char name[32];
            snprintf(name, sizeof name, "/track%02d.wav", t);
            unlink((discdir + name).c_str());
        }
        rmdir(discdir.c_str());
        ASSERT_EQ(chdir(olddir), 0);
    }
    // Lets the 0.2 s range run out, then polls a second later.
    void runoutandpoll() {
        sleepms(300);
        gametime += musicpollinterval + 1;
        musicplayer.poll();
    }
};

TEST_F(MusicTest, EachSituationAsksForItsTrack) {
    playmusic(musiclosttrack, 0);  // the lost-squadron debriefing
    EXPECT_EQ(musicplayer.firsttrack, 3);
    EXPECT_EQ(musicplayer.lasttrack, 3);
    EXPECT_EQ(musicplayer.repeat, 0);
    EXPECT_EQ(musicplayer.cd.currenttrack(), 3);
    demoplaymusic(7);  // a demo's playback
    EXPECT_EQ(musicplayer.repeat, 1);
    EXPECT_EQ(musicplayer.cd.currenttrack(), 7);
    EXPECT_EQ(musicplayer.lasttime, gametime);
}

TEST_F(MusicTest, OfflineARepeatingTrackPlaysAgain) {
    musicplayer.play(5, 5, 1);
    sleepms(300);
    // Within a second of the play the poll does nothing.
    gametime += musicpollinterval;
    musicplayer.poll();
    EXPECT_EQ(musicplayer.cd.currenttrack(), 6);
    gametime += 1;
    musicplayer.poll();
    EXPECT_EQ(musicplayer.cd.currenttrack(), 5);
    EXPECT_EQ(musicplayer.firsttrack, 5);
    EXPECT_EQ(musicplayer.cd.playing(), 1);
}

TEST_F(MusicTest, OnlineTheRangeMovesOnToATrackFrom4To10) {
    NetConnection link = {};
    netsession.connection = &link;
    bool seen[11] = {};
    for (int round = 0; round < 12; round++) {
        musicplayer.play(5, 5, 1);
        runoutandpoll();
        int t = musicplayer.firsttrack;
        ASSERT_GE(t, 4);
        ASSERT_LE(t, 10);
        EXPECT_EQ(musicplayer.lasttrack, t);
        EXPECT_EQ(musicplayer.cd.currenttrack(), t);
        seen[t] = true;
    }
    int distinct = 0;
    for (bool b : seen) distinct += b;
    EXPECT_GT(distinct, 2) << "the new track is chosen at random";
}

TEST_F(MusicTest, ARangeWithoutRepeatPlaysOnce) {
    musicplayer.play(musicstarttrack, musicstarttrack, 0);
    runoutandpoll();
    EXPECT_EQ(musicplayer.cd.currenttrack(), 3);
    EXPECT_EQ(musicplayer.cd.playing(), 0);
}

TEST_F(MusicTest, SettingsGateTheDiscAndThePoll) {
    // Without `cdmusic` the disc is never even read.
    config.cdmusic = 0;
    musicplayer.play(5, 5, 1);
    EXPECT_EQ(musicplayer.firsttrack, 5);
    EXPECT_EQ(musicplayer.cd.mediapresent(), 0);
    runoutandpoll();
    EXPECT_EQ(musicplayer.cd.mediapresent(), 0);
    // Without `music` the poll leaves an ended range alone.
    config.cdmusic = 1;
    config.music = 0;
    musicplayer.play(5, 5, 1);
    runoutandpoll();
    EXPECT_EQ(musicplayer.cd.currenttrack(), 6);
    EXPECT_EQ(musicplayer.cd.playing(), 0);
}

TEST_F(MusicTest, NoTrackFilesNoDiscNothingFails) {
    ASSERT_EQ(chdir(olddir), 0);
    std::string empty = maketempdir("zorna-nodisc");
    ASSERT_EQ(chdir(empty.c_str()), 0);
    EXPECT_FALSE(musicplayer.hastracks(1));
    musicplayer.play(2, 2, 0);
    runoutandpoll();
    EXPECT_EQ(musicplayer.cd.currenttrack(), 0);
    musicplayer.stop();
    ASSERT_EQ(chdir(discdir.c_str()), 0);
    rmdir(empty.c_str());
}

// A damaged "track02.wav" (cut short in a copy gone wrong) silences the menus'
// track only: the flight tracks after it keep their numbers and play.
TEST_F(MusicTest, ADamagedTrackLeavesTheOthersPlaying) {
    std::vector<uint8_t> cut = tonewave({1, 16, 8000, 200.0, 0.2, 0.5});
    cut.resize(cut.size() / 3);
    ASSERT_TRUE(writefile(discdir + "/track02.wav", cut));
    playmusic(musicstarttrack, 0);
    EXPECT_EQ(musicplayer.cd.numberoftracks(), 10);
    EXPECT_EQ(musicplayer.cd.currenttrack(), 3) << "the damaged track takes no time";
    EXPECT_EQ(musicplayer.cd.playing(), 0);
    for (int t = 3; t <= 10; t++) {
        playmusic(t, 1);
        EXPECT_EQ(musicplayer.cd.currenttrack(), t);
        EXPECT_EQ(musicplayer.cd.tracklength(t), 200u);
        EXPECT_EQ(musicplayer.cd.playing(), 1);
    }
}

// The generated disc: nine tracks of a quarter-minute or so, heard at a
// sensible level through OpenAL.
TEST_F(SoundEffectsTest, TheGeneratedDiscIsHeard) {
    musicplayer.close();
    config.cdmusic = 1;
    EXPECT_TRUE(musicplayer.hastracks(10));
    EXPECT_FALSE(musicplayer.hastracks(11));
    for (int t = 2; t <= 10; t++) {
        EXPECT_GE(musicplayer.cd.tracklength(t), 60000u) << "track " << t;
        EXPECT_LE(musicplayer.cd.tracklength(t), 70000u) << "track " << t;
    }
    musicplayer.play(musicstarttrack, musicstarttrack, 0);
    // At least a second and a half of it reaches the output, however busy
    // the machine.
    int t = 0;
    uint32_t ms = 0;
    EXPECT_TRUE(polluntil(
        [&] {
            musicplayer.cd.position(&t, &ms);
            return ms > 1600;
        },
        30000, 20000));
    EXPECT_EQ(t, 2);
    EXPECT_GT(ms, 1600u);
    Capture cap = finish();
    musicplayer.close();
    std::vector<float> mono = mixdown(cap);
    // Past the fade-in: clearly heard at the music's place in the mix,
    // never at full scale.
    Span span = sounding(mono, 0.05f);
    ASSERT_TRUE(span.found);
    double level = rms(mono, span.first + outrate, span.first + outrate * 3 / 2);
    EXPECT_GT(level, 0.1 * platform::soundmixgain * platform::soundmusicgain);
    for (const std::vector<float> &side : cap.channels) EXPECT_LT(peak(side), 0.99f);
}

}  // namespace

namespace {

// The local pilot's own sounds while he flies on in his cockpit, sliding to
// his right as a ship drifts after a turn, with the frame's camera and the
// HUD step placing the listener each frame: each sound starts where it is
// played, and the next starts only once the one before has ended.
class OwnSoundsTest : public PilotEarTest {
protected:
    using Frame = std::function<void(Player &)>;
    std::vector<long> marks;                   // the output's size when each sound started
    std::vector<long> plays;                   // and once its play returned: it began between the two
    Vector drift = Vector(40.0f, 0.0f, 0.0f);  // units a second

    // One frame of the game's least step, a centisecond (the frame loop never
    // runs two in one): the ship moves, the world does what it does each step
    // (onframe), then the camera and the HUD step.
    static constexpr float framestep = 0.01f;
    static constexpr long framebytes = long(outrate) * 4 / 100;  // the output of one frame
    void frame(const Frame &onframe) {
        me->ship.position = me->ship.position.add(drift.scale(framestep));
        if (onframe) onframe(*me);
        LookAt looks[3];
        placecamera(*me, looks);
        hudview(*me);
    }
    // Starts a sound with `play` and flies on until `sound` has ended: a
    // frame for every centisecond of output the writer has put out since the
    // play, so the ship keeps pace with what is heard. The chase eye stands
    // where the ship was a fixed count of frames ago; frames that followed
    // the wall clock, each as long as a busy machine made the test's turn,
    // left it as far behind as the turns were slow, and the burst heard from
    // there was quieter by as much.
    void flywhile(Sound *sound, const Frame &onframe, void (*play)(Player &)) {
        // He has flown a while before: the chase eye trails behind him.
        for (int i = 0; i < eyehistorysize; i++) frame(nullptr);
        marks.push_back(outputbytes());
        play(*me);
        plays.push_back(outputbytes());
        long flown = 0;
        EXPECT_TRUE(polluntil(
            [&] {
                for (long due = (outputbytes() - marks.back()) / framebytes; flown < due; flown++) frame(onframe);
                return sound->done() != 0;
            },
            20000, 5000));
    }
    Capture capture;
    // The output's frame that a size of the file stands for: a sound played
    // before the writer had written it starts at the first frame.
    size_t frameat(long size) { return soundtest::frameat(capture, outputbytes(), size); }
    // Left over right in dB between two frames of the output.
    double balance(size_t from, size_t to) {
        double left = rms(capture.channels[0], from, to), right = rms(capture.channels[1], from, to);
        EXPECT_GT(left + right, 0.01) << "nothing is heard";
        return 20.0 * std::log10((left + 1e-9) / (right + 1e-9));
    }
    // Left over right in dB of each sound, from its start to the next one's.
    std::vector<double> balances() {
        capture = finish();
        std::vector<double> out;
        if (capture.channels.size() != 2u) return out;
        for (size_t i = 0; i < marks.size(); i++) {
            size_t to = i + 1 < marks.size() ? frameat(marks[i + 1]) : capture.channels[0].size();
            SCOPED_TRACE("sound " + std::to_string(i));
            out.push_back(balance(frameat(marks[i]), to));
        }
        return out;
    }
};

TEST_F(OwnSoundsTest, HisOwnSoundsComeFromStraightAheadAnotherPilotsGunFromItsSide) {
    gametime = 10000;
    me->ship.lastshell = 0;
    me->energy = 100.0f;
    me->inventory[1] = 4;
    ASSERT_NE(me->minigunsound, nullptr);
    struct Own {
        const char *what;
        Sound *sound;
        void (*onframe)(Player &);
        void (*play)(Player &);
    };
    // Each as the world plays it: his launches at his ship, a shell's hit at
    // its point on his hull (his ball and the shell's touch), a pickup where
    // his step began; the burst's channel follows the ship every step.
    const Own own[] = {
        {"his gun", sounds[5], nullptr, [](Player &p) { p.ship.fireshell(); }},
        {"his missiles", sounds[8], nullptr,
         [](Player &p) {
             p.secondary = 1;
             p.ship.firesecondary(0);
         }},
        {"his autocannon", me->minigunsound,
         [](Player &p) {
             worldhooks.placesound(p.minigunsound, p.ship.position.x, p.ship.position.y, p.ship.position.z);
         },
         [](Player &p) {
             p.secondary = 5;
             p.ship.triggerlatch = 0;
             p.ship.firesecondary(0);
         }},
        {"a shell striking him", sounds[4], nullptr,
         [](Player &p) {
             const Vector at = p.ship.position.add(Vector(1.5f, 0.0f, 0.0f));
             worldhooks.playeffect(4, 0, at.x, at.y, at.z, 110);
         }},
        {"a pickup", sounds[21], nullptr,
         [](Player &p) {
             p.steppos = p.ship.position;
             worldhooks.playeffect(21, 0, p.steppos.x, p.steppos.y, p.steppos.z, 127);
         }},
    };
    for (const Own &o : own) flywhile(o.sound, o.onframe, o.play);
    // Another pilot 30 units to his right fires his gun.
    Player *other = new Player();
    players[2] = other;
    other->id = 2;
    other->ship.owner = 2;
    other->spherenum = 0;
    other->ship.position = me->ship.position.add(Vector(30.0f, 0.0f, 0.0f));
    other->ship.forward = Vector(0.0f, 0.0f, -1.0f);
    other->ship.up = Vector(0.0f, 1.0f, 0.0f);
    other->ship.lastshell = 0;
    drift = Vector();
    flywhile(sounds[5], nullptr, [](Player &) { players[2]->ship.fireshell(); });

    std::vector<double> b = balances();
    ASSERT_EQ(b.size(), std::size(own) + 1);
    for (size_t i = 0; i < std::size(own); i++)
        EXPECT_LT(std::fabs(b[i]), 1.0) << own[i].what << ": left over right " << b[i] << " dB";
    EXPECT_LT(b.back(), -9.5) << "the other pilot's gun: left over right " << b.back() << " dB";
}

// His autocannon burst (3 s) with the view changed a second into it, from
// the chase view to the cockpit and back, as the ship slides to his right
// or flies straight on: the burst stays on his ship (in the cockpit, on his
// ear), centred and as loud after the change as before it.
TEST_F(OwnSoundsTest, HisBurstFollowsHimWhenTheViewChanges) {
    struct Case {
        const char *what;
        int chasefirst;
        Vector drift;
    };
    const Case cases[] = {
        {"chase to cockpit, sliding right", 1, Vector(40.0f, 0.0f, 0.0f)},
        {"chase to cockpit, straight on", 1, Vector(0.0f, 0.0f, -80.0f)},
        {"cockpit to chase, sliding right", 0, Vector(40.0f, 0.0f, 0.0f)},
        {"cockpit to chase, straight on", 0, Vector(0.0f, 0.0f, -80.0f)},
    };
    gametime = 10000;
    ASSERT_NE(me->minigunsound, nullptr);
    const long second = long(outrate) * 4;  // bytes of output a second
    // A busy machine may give the test its turn only after the writer has
    // run on: between the mark and the play, so that the burst's start is not
    // known to a tenth of a second, or past 1.7 s into the burst, so that the
    // second measured from a fifth of a second after the change would reach
    // its last round (at 2.95 s). Such a try measures nothing, and the case
    // is flown again.
    const long slowplay = second / 10, latechange = second * 17 / 10;
    constexpr int tries = 5;
    std::vector<long> starts, switches;
    for (const Case &c : cases) {
        long switched = 0;
        for (int t = 0; t < tries; t++) {
            drift = c.drift;
            config.chaseview = c.chasefirst;
            switched = 0;
            // Each step the world places the burst where the ship is, as
            // the ship's own step does; a second into the burst he changes
            // view.
            flywhile(
                me->minigunsound,
                [&](Player &p) {
                    if (!switched && outputbytes() - plays.back() >= second) {
                        config.chaseview = !config.chaseview;
                        switched = outputbytes();
                    }
                    worldhooks.placesound(p.minigunsound, p.ship.position.x, p.ship.position.y, p.ship.position.z);
                },
                [](Player &p) {
                    p.secondary = 5;
                    p.energy = 100.0f;
                    p.ship.triggerlatch = 0;
                    p.ship.burststart = 0;  // the clock stands: the last burst never ended
                    p.ship.firesecondary(0);
                });
            if (!switched || (plays.back() - marks.back() <= slowplay && switched - marks.back() <= latechange)) break;
        }
        EXPECT_NE(switched, 0) << c.what << ": the burst ended before the view changed";
        EXPECT_LE(plays.back() - marks.back(), slowplay) << c.what << ": the play came late in every try";
        EXPECT_LE(switched - marks.back(), latechange) << c.what << ": the view changed late in every try";
        starts.push_back(marks.back());
        switches.push_back(switched);
    }
    config.chaseview = 0;
    capture = finish();
    ASSERT_EQ(capture.channels.size(), 2u);
    const std::vector<float> mono = mixdown(capture);
    const size_t margin = outrate / 5;
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].what);
        // Before: from the burst's start to the change; after: the second
        // after the change, well inside the burst's three.
        size_t start = frameat(starts[i]), change = frameat(switches[i]);
        ASSERT_LT(start + 2 * margin, change);
        size_t before[2] = {start + margin, change - margin / 2};
        size_t after[2] = {change + margin, change + margin + outrate};
        ASSERT_LT(after[1], capture.channels[0].size());
        EXPECT_LT(std::fabs(balance(before[0], before[1])), 1.0) << "left over right before the change, dB";
        EXPECT_LT(std::fabs(balance(after[0], after[1])), 1.0) << "left over right after the change, dB";
        double loss = 20.0 * std::log10(rms(mono, before[0], before[1]) / (rms(mono, after[0], after[1]) + 1e-9));
        EXPECT_LT(std::fabs(loss), 1.5) << "dB lost across the change";
    }
}

}  // namespace
