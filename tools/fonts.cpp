/*
 * Makes symbolic links in the output directory, so that the names the client opens lead to
 * installed system fonts.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/generator.h"

namespace {

// The client opens three TrueType faces by these names; Debian's free fonts
// stand in for them.
struct FontLink {
    const char *name;
    const char *target;
};
const FontLink fontlinks[] = {
    {"hanz.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"arial.ttf", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
    {"robotype.ttf", "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"},
};

}  // namespace

int writefonts(const std::string &dir) {
    int ok = 1;
    for (const FontLink &f : fontlinks) {
        std::string path = dir + "/" + f.name;
        // symlink fails when the name exists, so an earlier link goes first. A missing name is
        // harmless here, hence the unchecked result.
        unlink(path.c_str());
        if (symlink(f.target, path.c_str()) != 0) {
            std::fprintf(stderr, "zornagen: cannot link %s: %s\n", path.c_str(), std::strerror(errno));
            // The loop goes on, so one failed link still leaves the others made.
            ok = 0;
        }
    }
    return ok;
}
