// The generator's one file-writing rule: see filewrite.h.
#include "tools/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/replacefile.h"

int wrote(const std::string &path, int ok, const char *why) {
    if (ok) return 1;
    if (why)
        std::fprintf(stderr, "zornagen: cannot write %s: %s\n", path.c_str(), why);
    else
        std::fprintf(stderr, "zornagen: cannot write %s\n", path.c_str());
    return 0;
}

int refusefile(const std::string &path) {
    // A file that was already absent meets the goal too. errno is read only after remove has
    // failed, when it holds that call's reason.
    if (std::remove(path.c_str()) == 0 || errno == ENOENT)
        std::fprintf(stderr, "zornagen: %s refused, no file left under that name\n", path.c_str());
    else
        std::fprintf(stderr, "zornagen: %s refused, and its old file cannot be removed: %s\n", path.c_str(),
                     std::strerror(errno));
    return 0;
}

int writewholefile(const std::string &path, const void *bytes, size_t n) {
    // No reason is passed on, so a failure here is reported with the path alone. The bytes stay
    // the caller's.
    return wrote(path, replacefile(path.c_str(), bytes, n));
}
