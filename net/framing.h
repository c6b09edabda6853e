// Message framing of the game port: after the greetings every TCP message travels
// as a 2-byte little-endian length and the message bytes. FrameReader turns a
// byte stream, cut into segments any way TCP likes, back into whole messages.
#pragma once
#include <cstdint>
#include "net/netconst.h"

struct FrameReader {
    // Holds at most one largest frame; lives as long as its connection.
    uint8_t buf[netframeheader + netmaxmessage];
    int start;  // first unread byte
    int end;    // one past the last byte received
    int bad;    // sticky: a frame header announced an impossible length

    FrameReader();
    void clear();
    // Where the next received bytes go, and how many fit (compacts first).
    uint8_t *space(int *room);
    // Records that n bytes were written at space().
    void added(int n);
    // Copies bytes in (for callers that do not read straight into space()).
    // Result: bytes taken, which is fewer than n when the buffer is full.
    int feed(const uint8_t *data, int n);
    // The next whole message: its length (> 0) with *msg pointing into the
    // buffer, valid until the next call; 0 when no whole message is buffered;
    // -1 when the stream is corrupt (length 0 or above netmaxmessage).
    int next(const uint8_t **msg);
    // 1 when next() would return a message or an error right away.
    int ready() const;
};

// Writes the 2-byte header for a message of len bytes; 0 when len is out of range.
int writeframeheader(uint8_t *out, int len);
