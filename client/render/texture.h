// Textures: the table of team, ground, skin and screen textures bound by
// slot, the readers of ".rgb" pictures into upload-ready pixels, and the
// ".ttx" replacements of a bound texture's levels.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/sgi.h"

constexpr int texturecount = 22;
constexpr int teamtexturecount = 7;  // slots 0..6: one per team
constexpr int skintexture = 8;       // the sphere skin, replaced per sphere
constexpr int fronttexture = 13;     // the front end's picture
constexpr int introtexture = 14;     // the loading screen's picture
constexpr int nuketextureslot = 15;
constexpr int movietexture = 18;
constexpr int metaltexture = 19;

struct Texture {
    uint32_t name;           // the GL texture name
    float red, green, blue;  // the texture's colour, 0..1 (a team's colour)
    char label[8];           // team name of slots 0..6

    // Mode 0: mipmapped RGB, repeating. Mode 1: 256 x 256 RGBA with alpha
    // the mean of the colour, mipmapped, clamped. Mode 2: one RGB level,
    // clamped. A picture that cannot be read ends the program.
    Texture(const char *file, int mode);
    ~Texture();
    // Both bind every time: other code binds GL names directly, so a
    // remembered name can be stale and would show the wrong picture.
    void bind();
    void select();  // binds and records the name in lasttexture
    void color();
    void color4(float alpha);
};

extern Texture *textures[texturecount];
extern uint32_t lasttexture;

// The picture as RGBA (width x height x 4, rows bottom first), with its size
// and channel count. Result 1, or 0 when it cannot be read (nothing printed).
int readrgbimage(const char *file, std::vector<uint8_t> *rgba, int *width, int *height, int *components);

// A GL context is current. A window closed during start-up takes its context
// with it; GLU's mipmap builder then crashes on the missing version string,
// so uploads are skipped until the frame loop sees the close and ends.
int glcontextcurrent();

// Uploads pixels (channels 3 or 4, rows bottom first, no padding) and every
// smaller level down to 1 x 1 into the bound texture, each level the 2 x 2
// box average of the one above; a side that is not a power of two is first
// resampled to the power of two below it. Result 0 when GL refused a level.
int uploadmipmaps(int internal, int width, int height, int channels, const uint8_t *pixels);

// Ends the program: the picture could not be read. Names the file and the
// directory it was looked for in, on stderr.
[[noreturn]] void missingpicture(const char *file, int status);

// The colour a texture takes from its picture: the pixel in row 254,
// column 2 of a 256-high picture at least 3 wide, read through the
// picture's own row stride, each byte / 256; (0, 0, 0) for any other size.
void picturecolour(const SgiImage &img, float *rgb);

// Replaces the bound texture's five levels (loadttx) or level 0 (loadttx0)
// from a ".ttx" file; returns the bytes read, 0 (texture unchanged) when
// the file is missing. Levels past a short file's end are zero.
int loadttx(const char *file);
int loadttx0(const char *file);

// The texture table of start-up, slots 0..8, 13, 15, 18 and 19.
void loadtexturetable();
// The world's texture hooks. The GL name of table entry n (team textures
// are 0..6), 0 for none; the mean colour of team texture 0..6 into rgb,
// left alone without one; the sphere skin bound and loaded from the file the
// sphere's label names (a bare name of the data directory only).
uint32_t textureglname(int index);
void teamcolour(int team, float *rgb);
void loadsphereskin(const char *label);
