// zornagen: writes every asset the programs read into one data directory,
// deterministically. Usage: zornagen <data directory>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/generator.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zornagen <data directory>\n");
        return 2;
    }
    std::string dir = argv[1];
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "zornagen: cannot make %s: %s\n", dir.c_str(), std::strerror(errno));
        return 1;
    }
    int ok = writefonts(dir);
    ok = writemissions(dir) && ok;
    ok = writemaps(dir) && ok;
    ok = writelauncherpicture(dir) && ok;
    ok = writemodels(dir) && ok;
    ok = writepictures(dir) && ok;
    ok = writesphereskins(dir) && ok;
    ok = writeforceproject(dir) && ok;
    ok = writesounds(dir) && ok;
    ok = writemovies(dir) && ok;
    ok = writemusic(dir) && ok;
    ok = writedemos(dir) && ok;
    ok = writefrontendpictures(dir) && ok;  // after the fonts and models it draws from
    ok = writesettings(dir) && ok;
    return ok ? 0 : 1;
}
