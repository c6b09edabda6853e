// The settings file "zorna.ini" of the data directory: what the launcher's
// Save writes for its own switches, through the one writer the launcher
// uses, so a first start has sound and music.
#include <string>

#include "client/config/iniwriter.h"
#include "tools/filewrite.h"
#include "tools/generator.h"

int writesettings(const std::string &dir) {
    IniSettings s;
    launcherdefaults(&s);
    std::string path = dir + "/zorna.ini";
    return wrote(path, writeinifile(&s, path.c_str()));
}
