// The force-feedback project file ("ZORNA.IFR"): the tag "ifpr", a version
// and count word, then one record per effect: its name, its kind, a 47-byte
// block of parameters, notes ending with an empty text, and zero padding.
// The reader keeps at most 100 effects and cuts every text to its field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int ifrmaxeffects = 100;
constexpr int ifrnamelength = 128;  // a name keeps at most 127 characters
constexpr int ifrkindlength = 32;
constexpr int ifrparameterbytes = 47;
constexpr int ifrversion = 1;
// A project file larger than this is refused whole.
constexpr size_t ifrmaxfilebytes = 1 << 20;

// How an effect feels; levels 0..32767, times in milliseconds, the
// direction in degrees clockwise from ahead.
struct IfrEffect {
    char name[ifrnamelength];
    char kind[ifrkindlength];  // "constant", "sine", "square", "triangle", "ramp", "spring", "damper"
    uint32_t length;           // 0 plays until stopped
    uint16_t level;
    uint16_t endlevel;  // a ramp's end
    uint16_t period;
    uint16_t attack;
    uint16_t fade;
    uint16_t attacklevel;
    uint16_t fadelevel;
    uint16_t direction;
};

struct IfrProject {
    int count = 0;
    IfrEffect effects[ifrmaxeffects];
};

// Reads a project from bytes. Returns the number of effects (0 for a file
// that is not a project). An effect cut short by the end of the file still
// counts, with what was read and zeros for the rest.
int parseifr(const uint8_t *data, size_t size, IfrProject *project);
// Reads the file; 0 when it cannot be read or is not a project, and then
// `why` (when given) names the file and says why: the words of notreadwhy
// (formats/bytereader.h), or "<path> is not a force-feedback project".
int loadifr(const char *path, IfrProject *project, std::string *why = nullptr);

// The bytes of a project, and the file written through replacefile.
std::vector<uint8_t> encodeifr(const IfrEffect *effects, int count);
int writeifr(const char *path, const IfrEffect *effects, int count);
