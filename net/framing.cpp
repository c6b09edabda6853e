/*
 * Received bytes are appended to one buffer, through space() and added() or through feed(), and
 * next() takes whole messages from its front by moving start, without copying them. Call next()
 * until it returns 0 before receiving more: what is left is then shorter than one largest frame,
 * so space() has room again.
 */
#include "net/framing.h"

#include <cstring>

FrameReader::FrameReader() { clear(); }

void FrameReader::clear() {
    start = 0;
    end = 0;
    bad = 0;
}

uint8_t *FrameReader::space(int *room) {
    // Moving the unread bytes overwrites the message next() last pointed at, so it must be used up
    // first.
    if (start > 0) {
        memmove(buf, buf + start, size_t(end - start));
        end -= start;
        start = 0;
    }
    *room = int(sizeof(buf)) - end;
    return buf + end;
}

void FrameReader::added(int n) {
    if (n > 0 && end + n <= int(sizeof(buf))) end += n;
}

int FrameReader::feed(const uint8_t *data, int n) {
    int room = 0;
    uint8_t *p = space(&room);
    int take = n < room ? n : room;
    if (take > 0) {
        memcpy(p, data, size_t(take));
        end += take;
    }
    return take;
}

static int framelength(const uint8_t *p) { return p[0] | (p[1] << 8); }

int FrameReader::ready() const {
    if (bad) return 1;
    if (end - start < netframeheader) return 0;
    int len = framelength(buf + start);
    // An impossible length counts as ready, which sends the caller on to next(), where bad is set.
    if (len == 0 || len > netmaxmessage) return 1;
    return end - start >= netframeheader + len;
}

int FrameReader::next(const uint8_t **msg) {
    if (bad) return -1;
    if (end - start < netframeheader) return 0;
    int len = framelength(buf + start);
    // A zero or oversized length cannot be skipped safely: the stream has lost
    // its boundaries, so the connection is unusable from here on.
    if (len == 0 || len > netmaxmessage) {
        bad = 1;
        return -1;
    }
    if (end - start < netframeheader + len) return 0;
    *msg = buf + start + netframeheader;
    start += netframeheader + len;
    return len;
}

int writeframeheader(uint8_t *out, int len) {
    if (len <= 0 || len > netmaxmessage) return 0;
    out[0] = uint8_t(len & 0xff);
    out[1] = uint8_t(len >> 8);
    return 1;
}
