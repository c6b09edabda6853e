// The texture table, the Texture record and the ".ttx" level replacement.
#include "client/render/texture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"
#include "formats/bytereader.h"
#include "formats/filename.h"
#include "formats/ttx.h"

// Owns the table of loaded textures and turns picture files into GL textures. Constructing a
// Texture generates and binds a GL name, reads the picture, converts its pixels, uploads them
// according to the mode and keeps one sampled colour, which teamcolour later hands to the world.
// The ".ttx" loaders create nothing: they overwrite levels of whatever texture is bound, so
// loadsphereskin selects the skin slot first. loadtexturetable fills the table, and the lookups
// treat a null slot as having no texture.
Texture *textures[texturecount];
uint32_t lasttexture = 0;

namespace {

// For pictures the program cannot run without: img is filled on return, because a failed read ends
// the process with the given status.
void readorexit(const char *file, SgiImage *img, int status) {
    if (!readsgi(file, img)) missingpicture(file, status);
}

// Filter and wrap settings belong to the bound texture object, so this must follow the bind of the
// texture it is meant for.
void setfilters(GLint wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, config.minfilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Without a current context the upload is skipped quietly, whereas a failed upload with one ends
// the program.
void buildmipmaps(GLint internal, int w, int h, int channels, const uint8_t *pixels, const char *file) {
    if (!glcontextcurrent()) return;
    if (!uploadmipmaps(internal, w, h, channels, pixels)) {
        fprintf(stderr, "zornac: cannot build the mipmaps of \"%s\"\n", file);
        std::exit(-1);
    }
}

// Doubles until the next step would pass n, so 300 gives 256 and 256 stays 256; anything below 2
// gives 1.
int powerbelow(int n) {
    int p = 1;
    while (p * 2 <= n) p *= 2;
    return p;
}

// Level size must match what loadttx uploads, so the skin is always
// complete whatever the sphere's file held.
int loadlevels(const char *file, int levels) {
    // The vector starts zero-filled, which is what gives the levels beyond a short file defined
    // contents.
    std::vector<uint8_t> bytes(ttxmipbytes);
    int failure = 0;
    size_t got = readttx(file, bytes.data(), bytes.size(), &failure);
    // The texture keeps what it showed; the log says which file was
    // refused and why, since the player sees only an old picture.
    if (failure) dprint("texture: %s, left as it was\n", notreadwhy(file, failure, "a texture").c_str());
    // Returning before the first glTexImage2D is what keeps the old picture on the texture.
    if (got == 0) return 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0; level < levels; level++) {
        int side = ttxlevelsize(level);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, side, side, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     bytes.data() + ttxleveloffset(level));
    }
    return int(got);
}

}  // namespace

// Result 0 is GL's default texture, so a caller may bind it without checking.
uint32_t textureglname(int index) {
    if (index < 0 || index >= texturecount || !textures[index]) return 0;
    return textures[index]->name;
}

void teamcolour(int team, float *rgb) {
    if (team < 0 || team >= teamtexturecount || !textures[team]) return;
    rgb[0] = textures[team]->red;
    rgb[1] = textures[team]->green;
    rgb[2] = textures[team]->blue;
}

void loadsphereskin(const char *label) {
    if (!textures[skintexture]) return;
    // Selecting comes before the name check, so the skin is bound, with its previous picture, even
    // when the label is refused.
    textures[skintexture]->select();
    // Sphere labels arrive from map files: only a bare name of the data
    // directory may reach the file system.
    if (!barefilename(label)) {
        fprintf(stderr, "zornac: sphere skin name refused\n");
        return;
    }
    loadttx(label);
}

namespace {

Texture *tabletexture(const char *file, const char *label) {
    Texture *t = new Texture(file, 0);
    // The label holds seven characters and the terminator, which "neutral" and "Charlie" fill
    // exactly; a longer name would be cut.
    snprintf(t->label, sizeof t->label, "%s", label);
    return t;
}

// Overrides the filters and wrap the constructor has just set on the texture still bound. A plain
// linear minifying filter samples level 0 only, so the smaller levels go unused.
void linearclamped() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

}  // namespace

int uploadmipmaps(int internal, int width, int height, int channels, const uint8_t *pixels) {
    GLenum format = channels == 4 ? GL_RGBA : GL_RGB;
    int w = powerbelow(width), h = powerbelow(height);
    std::vector<uint8_t> level;
    // A 300 x 200 picture is resampled to 256 x 128 here; if that fails, the function returns
    // before touching GL.
    if (w != width || h != height) {
        SgiImage img{width, height, channels, std::vector<uint8_t>(pixels, pixels + size_t(width) * height * channels)};
        if (!convertsgi(img, channels, w, h, &level)) return 0;
    } else {
        level.assign(pixels, pixels + size_t(w) * h * channels);
    }
    // Drains errors left by earlier calls, so the check at the end reports only this upload. This
    // needs a current context.
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int l = 0;; l++) {
        glTexImage2D(GL_TEXTURE_2D, l, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        // Each side halves until it reaches 1 and then stays there, so 64 x 16 runs through 4 x 1
        // and 2 x 1 to 1 x 1.
        int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
        std::vector<uint8_t> next(size_t(nw) * nh * channels);
        for (int y = 0; y < nh; y++)
            for (int x = 0; x < nw; x++) {
                int x0 = w > 1 ? 2 * x : x, y0 = h > 1 ? 2 * y : y;
                // Along a side already 1 long both samples are the same texel. It counts twice, so
                // dividing by 4 still gives the true average.
                int x1 = w > 1 ? x0 + 1 : x0, y1 = h > 1 ? y0 + 1 : y0;
                for (int c = 0; c < channels; c++) {
                    int sum = level[(size_t(y0) * w + x0) * channels + c] +
                              level[(size_t(y0) * w + x1) * channels + c] +
                              level[(size_t(y1) * w + x0) * channels + c] + level[(size_t(y1) * w + x1) * channels + c];
                    // Adding 2 rounds to nearest: texels 10, 11, 11, 11 sum to 43 and give 11,
                    // where plain division would give 10.
                    next[(size_t(y) * nw + x) * channels + c] = uint8_t((sum + 2) / 4);
                }
            }
        level.swap(next);
        w = nw;
        h = nh;
    }
    return glGetError() == GL_NO_ERROR;
}

int glcontextcurrent() { return glGetString(GL_VERSION) != nullptr; }

void missingpicture(const char *file, int status) {
    char dir[1024];
    if (!getcwd(dir, sizeof dir)) snprintf(dir, sizeof dir, "(unknown directory)");
    fprintf(stderr, "zornac: cannot read the picture \"%s\" in %s: %s\n", file, dir, sgierror());
    std::exit(status);
}

void picturecolour(const SgiImage &img, float *rgb) {
    rgb[0] = rgb[1] = rgb[2] = 0.0f;
    if (img.height != 256 || img.width < 3) return;
    size_t stride = size_t(img.width) * size_t(img.channels);
    // In a 256 x 256 RGB picture the stride is 768, so the pixel starts at byte 254 * 768 + 6 =
    // 195078.
    const uint8_t *p = img.pixels.data() + 254 * stride + 2 * size_t(img.channels);
    // A picture with fewer than three channels repeats its first one as grey. Dividing by 256 puts
    // the brightest byte at about 0.996, just short of 1.
    for (int c = 0; c < 3; c++) rgb[c] = p[img.channels >= 3 ? c : 0] / 256.0f;
}

int readrgbimage(const char *file, std::vector<uint8_t> *rgba, int *width, int *height, int *components) {
    SgiImage img;
    // Cleared before reading, so a failed read leaves an empty vector and the size outputs
    // untouched.
    rgba->clear();
    if (!readsgi(file, &img)) return 0;
    *width = img.width;
    *height = img.height;
    *components = img.channels;
    return convertsgi(img, 4, img.width, img.height, rgba);
}

// The new texture stays bound on return, which loadtexturetable relies on, but lasttexture is not
// updated.
Texture::Texture(const char *file, int mode) : name(0), red(0), green(0), blue(0), label() {
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    SgiImage img;
    readorexit(file, &img, -1);
    std::vector<uint8_t> pixels;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (mode == 1) {
        // Mission pictures: always 256 x 256, the mean of the colour as alpha.
        convertsgi(img, 4, 256, 256, &pixels);
        // The fourth byte of each pixel is overwritten: a colour of 200, 100, 0 gets alpha 100,
        // and black becomes fully transparent.
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i + 3] = uint8_t((pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3);
        buildmipmaps(config.textureformat, 256, 256, 4, pixels.data(), file);
        setfilters(GL_CLAMP);
        // The environment mode is state of the texture unit, not of this texture, so it stays in
        // force for textures bound later.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        convertsgi(img, 3, img.width, img.height, &pixels);
        if (mode == 2) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, img.width, img.height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
            setfilters(GL_CLAMP);
        } else {
            buildmipmaps(GL_RGB, img.width, img.height, 3, pixels.data(), file);
            setfilters(GL_REPEAT);
        }
    }
    float rgb[3];
    picturecolour(img, rgb);
    red = rgb[0];
    green = rgb[1];
    blue = rgb[2];
}

Texture::~Texture() { glDeleteTextures(1, &name); }

void Texture::bind() { glBindTexture(GL_TEXTURE_2D, name); }

void Texture::select() {
    glBindTexture(GL_TEXTURE_2D, name);
    lasttexture = name;
}

void Texture::color() { glColor3f(red, green, blue); }

void Texture::color4(float alpha) { glColor4f(red, green, blue, alpha); }

int loadttx(const char *file) { return loadlevels(file, ttxlevels); }

int loadttx0(const char *file) { return loadlevels(file, 1); }

void loadtexturetable() {
    static const char *const teams[teamtexturecount][2] = {
        {"gray.rgb", "neutral"}, {"red.rgb", "Romeo"},     {"blue.rgb", "Bravo"},   {"green.rgb", "Gulf"},
        {"magenta.rgb", "Mike"}, {"yellow.rgb", "Yankee"}, {"cyan.rgb", "Charlie"},
    };
    // The row order is the team numbering, since teamcolour indexes the table by team.
    for (int i = 0; i < teamtexturecount; i++) textures[i] = tabletexture(teams[i][0], teams[i][1]);
    textures[7] = new Texture("ground.rgb", 0);
    // A placeholder picture until loadsphereskin replaces its levels.
    textures[skintexture] = new Texture("yellow.rgb", 0);
    textures[fronttexture] = new Texture("red.rgb", 0);
    // Must directly follow the construction it adjusts, as it acts on the texture left bound; the
    // same holds for the movie slot below.
    linearclamped();
    textures[nuketextureslot] = new Texture("nukem.rgb", 0);
    textures[movietexture] = new Texture("zorna2000a.rgb", 0);
    linearclamped();
    textures[metaltexture] = new Texture("metal.rgb", 0);
}
