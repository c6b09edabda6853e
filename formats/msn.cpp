/*
 * Takes a decompressed mission apart strictly in stream order, so each read depends on the one
 * before having consumed exactly its field. Bytes from readmsnfile go into a ByteReader; on that
 * same reader readmsnfixed runs first, then readmsnscriptset once per set. The reader's position
 * and its bad flag are the only state these calls share.
 */
#include "formats/msn.h"

#include <cstring>

namespace {

template <size_t size>
void readtext(ByteReader &in, MsnText<size> *out) {
    // The search for a NUL must come before the last byte is overwritten, or cut would never be
    // set. Twenty non-zero bytes in a 20-byte field give cut = 1 and 19 characters.
    in.bytes(out->text, size);
    out->cut = !std::memchr(out->text, 0, size);
    if (out->cut) out->text[size - 1] = 0;
}

int32_t signedbyte(ByteReader &in) { return int8_t(in.u8()); }

// Each list ends with a record that the test names; the records before it
// are appended. 0 when the stream ends inside a record or the list is too long.
template <typename Record, typename Read, typename IsEnd>
int readlist(ByteReader &in, size_t recordsize, std::vector<Record> *list, Read read, IsEnd isend) {
    list->clear();
    for (;;) {
        // Testing for a whole record first keeps partial ones out of the list: with 8 bytes left,
        // a 9-byte timed record is not read.
        if (in.left() < recordsize) {
            in.skip(recordsize);
            return 0;
        }
        Record r;
        read(in, &r);
        // The end test precedes the limit, so exactly 65536 records plus their end record pass.
        // That end record is already consumed, leaving the reader at the next list.
        if (isend(r)) return 1;
        if (list->size() >= size_t(msnmaxlistrecords)) return 0;
        list->push_back(r);
    }
}

void readtimed(ByteReader &in, MsnTimed *r) {
    r->time = int32_t(in.le32());
    r->script = signedbyte(in);
    r->id = in.u8();
    r->type = in.u8();
    r->target = in.u8();
    r->quantity = in.u8();
}

void readchain(ByteReader &in, MsnChain *r) {
    r->slot = in.u8();
    r->player = in.u8();
    r->type = in.u8();
    r->target = in.u8();
    r->send = in.u8();
    r->sendtarget = in.u8();
    r->sendvalue = in.u8();
}

void readroute(ByteReader &in, MsnRoute *r) {
    r->from = in.u8();
    r->to = in.u8();
    r->transport = in.u8();
}

void readmessage(ByteReader &in, MsnMessage *r) {
    readtext(in, &r->sender);
    readtext(in, &r->text);
}

static_assert(msn::timedtime == 0 && msn::timedscript == 4 && msn::timedid == 5 && msn::timedtype == 6 &&
                  msn::timedtarget == 7 && msn::timedquantity == 8 && msn::timedrecord == 9,
              "timed record read field by field in this order");
static_assert(msn::chainslot == 0 && msn::chainplayer == 1 && msn::chaintype == 2 && msn::chaintarget == 3 &&
                  msn::chainsend == 4 && msn::chainsendtarget == 5 && msn::chainsendvalue == 6 && msn::chainrecord == 7,
              "chain record read field by field in this order");
static_assert(msn::messagesender == 0 && msn::messagetext == msn::messagesendersize &&
                  msn::messagerecord == msn::messagesendersize + msn::messagetextsize,
              "message record read field by field in this order");

}  // namespace

int readmsnfile(const char *path, std::vector<uint8_t> *bytes, int *failure) {
    return readgzipfile(path, bytes, msnmaxbytes, failure);
}

int readmsnfixed(ByteReader &in, MsnFixed *out, uint8_t (*pictures)[msn::picturesize]) {
    static_assert(msn::mapname == 0 && msn::maxscripts == msn::mapnamesize && msn::loadoutmode + 1 == msn::headersize,
                  "header read field by field in this order");
    readtext(in, &out->mapname);
    out->maxscripts = signedbyte(in);
    out->debriefmodel = signedbyte(in);
    out->debrieftexture = signedbyte(in);
    out->vehiclecount = signedbyte(in);
    // Read unsigned so that 254 still equals msn::keepvehicle; signedbyte would turn it into -2.
    out->vehiclerequest = in.u8();
    out->gamemode = in.u8();
    out->loadoutmode = signedbyte(in);
    readtext(in, &out->briefing);
    readtext(in, &out->success);
    readtext(in, &out->failure);
    readtext(in, &out->title);
    readtext(in, &out->subtitle);
    for (int i = 0; i < 3; i++) in.bytes(pictures[i], msn::picturesize);
    out->hasloadout = out->loadoutmode == msn::loadoutgiven;
    // Clears all nine bytes, so the eight digits stay NUL-terminated and other modes leave an
    // empty string.
    std::memset(out->loadout, 0, sizeof out->loadout);
    if (out->hasloadout) in.bytes(out->loadout, msn::loadoutsize);
    return !in.bad;
}

int readmsnscriptset(ByteReader &in, MsnScriptSet *set) {
    // A failure in an early list returns before the later ones are read, so they are emptied here
    // lest a reused set keep old records. readlist clears timed itself.
    set->listsread = 0;
    set->chains.clear();
    set->routes.clear();
    set->messages.clear();
    if (!readlist(in, msn::timedrecord, &set->timed, readtimed, [](const MsnTimed &r) { return r.type == 0; }))
        return 0;
    set->listsread++;
    if (!readlist(in, msn::chainrecord, &set->chains, readchain, [](const MsnChain &r) { return r.type == 0; }))
        return 0;
    set->listsread++;
    if (!readlist(in, msn::routerecord, &set->routes, readroute, [](const MsnRoute &r) { return r.from == r.to; }))
        return 0;
    set->listsread++;
    // Only the text's first byte decides: a record with a sender but no text still ends the list.
    if (!readlist(in, msn::messagerecord, &set->messages, readmessage,
                  [](const MsnMessage &r) { return r.text.text[0] == 0; }))
        return 0;
    set->listsread++;
    return 1;
}
