// Limits of the socket layer and of the wire, shared by the client and the server.
#pragma once
#include <cstdint>

// A fresh TCP connection starts with two 8-byte greetings that exchange UDP ports.
const int netgreetingsize = 8;
// The greeting's port value for "this side has no UDP socket".
const uint32_t netnoudpport = 0xFFFFFFFFu;

// Largest message either program reads or sends (one frame, one datagram).
const int netmaxmessage = 16384;
// Every game-port TCP message is preceded by its length, 2 bytes little-endian.
const int netframeheader = 2;
// A message holds at most 127 words after its 4-byte header (the word indexes are signed bytes).
const int netmaxwords = 127;
// Length of a client message of n words: the header, the words, the trailing 0.
constexpr int networdsmessage(int words) { return 4 * words + 5; }
// The longest message a client can build (a text or a join at the word limit).
const int netlongestclientmessage = networdsmessage(netmaxwords);

// Most records the counted messages carry: the missiles of one salvo, the
// power-ups of a map, the loose flags (teams 1-6), the jump gates that
// 127 words can describe (six words each).
const int netmaxsalvo = 5;
const int netmaxpowerups = 20;
const int netmaxlooseflags = 6;
const int netmaxsyncgates = netmaxwords / 6;

// Unsent TCP bytes a connection may owe before it counts as failed: a peer that
// stops reading must not make the sender buffer without limit.
const int netoutqueue = 262144;

// Datagrams gathered per link and sent with one system call (the server's
// relay queues a pass's worth for each client).
const int netudpbatch = 64;
const int netudpbatchbytes = 32768;

const int netlistenbacklog = 5;
// Bound on connecting and on waiting for the other side's greeting (the client's
// connection attempt, the server's meta-server notice).
const int netconnecttimeoutms = 10000;
// Longest single wait inside those bounded waits: between two of them the
// caller's step runs (the client keeps its window answering and sees a quit).
const int netwaitslicems = 20;

// What a game port may be, and the one both programs use unless told
// otherwise (the server's -port, the client's -port and port prompt, the
// launcher's field).
const int netminport = 1;
const int netmaxport = 65535;
const int defaultgameport = 42000;
// The server's latency timer: the update interval in cs handed to every
// client in the welcome's one byte (-latency, the launcher's field).
const int netminlatency = 1;
const int netmaxlatency = 255;
const int defaultlatency = 75;

// Protocol revision carried in the welcome.
const int netprotocolrevision = 8;
// Client slots are 1 to 62; slot 0 is the "Environment" pseudo-player.
const int netmaxclients = 62;
// Longest text kept for a pilot name on the server and in name lists (15 + NUL).
const int netnamesize = 16;
// Map names and other 256-byte text fields.
const int nettextsize = 256;
// The longest welcome or status reply: ten header bytes, the map name, a
// full name list (11 bytes and a name per entry) and its closing 0.
const int netlongestwelcome = 10 + nettextsize + netmaxclients * (11 + netnamesize) + 1;

// Socket kinds and flags of connectsocket / listensocket.
// Kind 2 is what every caller passes; a kind-1 listener accepts nothing.
const int netkindstream = 2;
const int netflagseqpacket = 1;
const int netflagudpperclient = 2;
