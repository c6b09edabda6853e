// A player's data directory for a test: a scratch folder of links to the
// generated files, so what a game writes where it runs (the "VICTORY"
// recording of a won campaign, its debug log) lands there and the build's
// data directory stays as the generator wrote it. Removed, with what was
// written in it, when the record goes. The binary defines ZORNA_DATA_DIR.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct LinkedData {
    std::string dir;  // empty when the folder could not be made
    explicit LinkedData(const char *prefix) {
        std::string name = std::string("/tmp/") + prefix + "XXXXXX";
        if (!mkdtemp(name.data())) return;
        dir = name;
        for (const auto &entry : std::filesystem::directory_iterator(ZORNA_DATA_DIR)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("VICTORY.", 0) == 0 || file == "debug.out") continue;
            std::error_code ignored;
            std::filesystem::create_symlink(entry.path(), dir + "/" + file, ignored);
        }
    }
    ~LinkedData() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
    LinkedData(const LinkedData &) = delete;
    LinkedData &operator=(const LinkedData &) = delete;
};
