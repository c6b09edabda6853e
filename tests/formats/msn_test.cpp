// The mission reader's own bounds, below what the loader decides: a text
// with no end is cut inside its field, the loadout digits are read only when
// the header says so, a list that never ends stops at its limit, and a
// stream that ends inside a record keeps only the records read whole.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "formats/msn.h"

namespace {

std::vector<uint8_t> fixedpart(uint8_t loadoutmode) {
    std::vector<uint8_t> bytes(msn::loadout, 0);
    std::memcpy(bytes.data(), "m4", 2);
    bytes[msn::maxscripts] = 0xff;  // signed: -1
    bytes[msn::vehiclerequest] = 254;
    bytes[msn::loadoutmode] = loadoutmode;
    std::memset(bytes.data() + msn::title, 'T', msn::titlesize);  // no NUL in the field
    std::memcpy(bytes.data() + msn::subtitle, "sub", 3);
    bytes[msn::leftpicture] = 0x5a;
    return bytes;
}

void route(std::vector<uint8_t> &bytes, uint8_t from, uint8_t to, uint8_t transport) {
    bytes.insert(bytes.end(), {from, to, transport});
}

}  // namespace

TEST(MsnReader, FixedPartFieldsTextsAndLoadout) {
    static uint8_t pictures[3][msn::picturesize];
    std::unique_ptr<MsnFixed> f(new MsnFixed());
    for (uint8_t mode : {uint8_t(0), uint8_t(msn::loadoutgiven)}) {
        std::vector<uint8_t> bytes = fixedpart(mode);
        bytes.insert(bytes.end(), {'3', '0', '5', '0', '0', '0', '0', '0', 7});
        ByteReader in(bytes);
        ASSERT_EQ(readmsnfixed(in, f.get(), pictures), 1);
        EXPECT_STREQ(f->mapname.text, "m4");
        EXPECT_EQ(f->maxscripts, -1);
        EXPECT_EQ(f->vehiclerequest, 254);
        EXPECT_EQ(f->title.cut, 1);
        EXPECT_EQ(std::strlen(f->title.text), msn::titlesize - 1);
        EXPECT_EQ(f->subtitle.cut, 0);
        EXPECT_STREQ(f->subtitle.text, "sub");
        EXPECT_EQ(pictures[1][0], 0x5a);
        EXPECT_EQ(f->hasloadout, mode == msn::loadoutgiven);
        EXPECT_STREQ(f->loadout, mode == msn::loadoutgiven ? "30500000" : "");
        // The next byte is the first of the script sets in either case.
        EXPECT_EQ(in.u8(), mode == msn::loadoutgiven ? 7 : '3');
    }
    std::vector<uint8_t> cut = fixedpart(msn::loadoutgiven);
    cut.resize(msn::rightpicture + 10);
    ByteReader in(cut);
    EXPECT_EQ(readmsnfixed(in, f.get(), pictures), 0);
    EXPECT_STREQ(f->loadout, "") << "what is missing reads as zeros";
}

TEST(MsnReader, AListStopsAtItsLimitAndAStreamCutInsideARecordKeepsTheWholeOnes) {
    const uint8_t timedend[msn::timedrecord] = {};
    const uint8_t chainend[msn::chainrecord] = {};
    std::vector<uint8_t> head(timedend, timedend + sizeof timedend);
    head.insert(head.end(), chainend, chainend + sizeof chainend);

    MsnScriptSet set;
    for (int extra : {0, 1}) {
        std::vector<uint8_t> bytes = head;
        for (int i = 0; i < msnmaxlistrecords + extra; i++) route(bytes, 1, 2, 3);
        route(bytes, 4, 4, 0);  // the end of the routes
        bytes.resize(bytes.size() + msn::messagerecord, 0);
        ByteReader in(bytes);
        EXPECT_EQ(readmsnscriptset(in, &set), extra ? 0 : 1) << extra;
        EXPECT_EQ(set.routes.size(), size_t(msnmaxlistrecords));
        EXPECT_EQ(set.listsread, extra ? 2 : 4);
    }

    std::vector<uint8_t> bytes = head;
    route(bytes, 1, 2, 3);
    route(bytes, 5, 6, 7);
    bytes.push_back(9);  // a third route cut after its first byte
    ByteReader in(bytes);
    EXPECT_EQ(readmsnscriptset(in, &set), 0);
    ASSERT_EQ(set.routes.size(), 2u);
    EXPECT_EQ(set.routes[1].transport, 7);
    EXPECT_EQ(set.listsread, 2);
    EXPECT_TRUE(in.bad);
}
