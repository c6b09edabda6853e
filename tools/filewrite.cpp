// The generator's one file-writing rule: see filewrite.h.
#include "tools/filewrite.h"

#include <cstdio>

int wrote(const std::string &path, int ok, const char *why) {
    if (ok) return 1;
    if (why)
        std::fprintf(stderr, "zornagen: cannot write %s: %s\n", path.c_str(), why);
    else
        std::fprintf(stderr, "zornagen: cannot write %s\n", path.c_str());
    return 0;
}

int writewholefile(const std::string &path, const void *bytes, size_t n) {
    std::string temporary = path + ".tmp";
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    int ok = f != nullptr;
    if (f) {
        ok = std::fwrite(bytes, 1, n, f) == n;
        ok = std::fclose(f) == 0 && ok;
        ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
        if (!ok) std::remove(temporary.c_str());
    }
    return wrote(path, ok);
}
