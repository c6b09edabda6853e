// A test's own temporary folder: made fresh for each test and removed with
// everything in it afterwards, read-only files and folders included.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

class TempDirTest : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char name[] = "/tmp/zornatestXXXXXX";
        ASSERT_TRUE(mkdtemp(name));
        dir = name;
    }
    void TearDown() override { EXPECT_EQ(std::system(("chmod -R u+w " + dir + " && rm -rf " + dir).c_str()), 0); }
    // A name inside the folder.
    std::string at(const char *name) const { return dir + "/" + name; }
};
