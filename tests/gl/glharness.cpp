// The off-screen GL context of the drawing tests, PNG in and out, and the
// comparison with the goldens.
#include "tests/gl/glharness.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace glharness {

namespace {

// Goldens are drawn on one known rasteriser: whatever the machine has, the
// tests take Mesa's llvmpipe, which gives the same pixels on the same Mesa.
void choosesoftwarerenderer() {
    // The last argument replaces any value already in the environment, so a user's own settings do
    // not change the pixels.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    // Many test processes run at once; one drawing thread each is plenty for
    // images of a few hundred pixels.
    setenv("LP_NUM_THREADS", "1", 1);
}

// The one set of EGL handles of the process, shared by all the functions here. The surface and the
// contexts come and go with glopen and glclose, while the display stays initialised after glclose
// for the next glopen.
struct Egl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    // glfresh's context: it shares the objects of `context` and lives until
    // the next glfresh, glopen or glclose.
    EGLContext fresh = EGL_NO_CONTEXT;
    // The size of the surface: glopen compares it to decide on reuse and readpixels reads that
    // many pixels. Both are 0 while nothing is open.
    int width = 0;
    int height = 0;
};
Egl egl;

int attribute(EGLConfig config, EGLint name) {
    EGLint value = 0;
    // A failed query leaves value at 0, which matches none of the sizes exactconfig asks for.
    eglGetConfigAttrib(egl.display, config, name, &value);
    return value;
}

// The first configuration with exactly 8 bits of red, green, blue and alpha
// and a depth buffer of at least 24 bits: eglChooseConfig gives "at least".
int exactconfig(EGLConfig *out) {
    // Name and value pairs ended by EGL_NONE. The pbuffer bit is needed for glopen's surface, and
    // the OpenGL bit asks for desktop GL rather than OpenGL ES.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_COLOR_BUFFER_TYPE,
                             EGL_RGB_BUFFER,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    // At most 64 entries are filled and count is the number filled, so the loop below stays inside
    // the array.
    if (!eglChooseConfig(egl.display, wanted, configs, 64, &count)) return 0;
    for (int i = 0; i < count; i++) {
        EGLConfig c = configs[i];
        // EGL lists deeper colour formats first, so one with 10-bit red can come ahead of the
        // 8-bit one; it meets the request above but is passed over here.
        if (attribute(c, EGL_RED_SIZE) == 8 && attribute(c, EGL_GREEN_SIZE) == 8 && attribute(c, EGL_BLUE_SIZE) == 8 &&
            attribute(c, EGL_ALPHA_SIZE) == 8 && attribute(c, EGL_DEPTH_SIZE) >= 24) {
            *out = c;
            return 1;
        }
    }
    return 0;
}

// The message comes before glclose because eglGetError reports on the latest EGL call, and closing
// makes more of them. Returning 0 lets callers write "return fail(...)".
int fail(const char *what) {
    std::fprintf(stderr, "glharness: %s (EGL error 0x%x)\n", what, unsigned(eglGetError()));
    glclose();
    return 0;
}

int opendisplay() {
    if (egl.display != EGL_NO_DISPLAY) return 1;
    // Has to come before the display is initialised, since Mesa reads these variables when it
    // picks and loads its driver.
    choosesoftwarerenderer();
    auto getplatformdisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getplatformdisplay) return 0;
    egl.display = getplatformdisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl.display == EGL_NO_DISPLAY) return 0;
    if (!eglInitialize(egl.display, nullptr, nullptr)) {
        // Forgetting the handle makes the next glopen try again, and keeps glclose from working on
        // a display that was not initialised.
        egl.display = EGL_NO_DISPLAY;
        return 0;
    }
    return 1;
}

// Highest byte first, as PNG stores its numbers: 13 becomes 0, 0, 0, 13.
void put32(std::vector<uint8_t> *out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out->push_back(uint8_t(v >> s));
}

// The bytes are widened to uint32_t before the shift; as a plain int, a first byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void putchunk(std::vector<uint8_t> *out, const char *type, const std::vector<uint8_t> &data) {
    put32(out, uint32_t(data.size()));
    // The checksum covers the type and the data but not the length, so it starts here, after the
    // length field. The length in turn counts the data alone.
    size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    out->insert(out->end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out->data() + start, uInt(out->size() - start))));
}

const uint8_t pngsignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Goldens are small; anything larger is not one of ours.
constexpr int largestside = 4096;

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours by taking the one
// nearest to a + b - c. For a = 10, b = 20, c = 10 that sum is 20, so b is chosen. Ties go to a,
// then b; another order would decode some rows wrongly.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the per-row filters in place; 0 on an unknown filter type.
int unfilter(std::vector<uint8_t> *raw, int width, int height, Image *image) {
    size_t stride = size_t(width) * 4;
    image->width = width;
    image->height = height;
    image->rgba.assign(stride * size_t(height), 0);
    for (int y = 0; y < height; y++) {
        // A row in raw is one byte longer than in the image: its first byte is the filter type,
        // hence stride + 1 here and in[1 + i] below.
        const uint8_t *in = raw->data() + size_t(y) * (stride + 1);
        uint8_t *row = &image->rgba[size_t(y) * stride];
        // The row above is taken from the output, where it is already unfiltered, so rows must be
        // done from the top. The first row has none and counts it as zeros.
        const uint8_t *up = y ? row - stride : nullptr;
        for (size_t i = 0; i < stride; i++) {
            // Four bytes back is the same channel of the pixel to the left; the first pixel of a
            // row uses 0 instead.
            int a = i >= 4 ? row[i - 4] : 0, b = up ? up[i] : 0, c = (up && i >= 4) ? up[i - 4] : 0;
            int x = in[1 + i];
            switch (in[0]) {
            case 0:
                break;
            case 1:
                x += a;
                break;
            case 2:
                x += b;
                break;
            case 3:
                // The sum is an int and does not wrap before halving: 200 and 100 give 150.
                x += (a + b) / 2;
                break;
            case 4:
                x += paeth(a, b, c);
                break;
            default:
                return 0;
            }
            // Filters work modulo 256, so the cast is part of the decoding: 250 + 10 = 260 is
            // stored as 4.
            row[i] = uint8_t(x);
        }
    }
    return 1;
}

std::string joinpath(const char *dir, const char *name) { return std::string(dir) + "/" + name + ".png"; }

// Callers first make another context, or none, current: EGL puts off destroying a context that is
// still current.
void dropfresh() {
    if (egl.fresh == EGL_NO_CONTEXT) return;
    eglDestroyContext(egl.display, egl.fresh);
    egl.fresh = EGL_NO_CONTEXT;
}

// The client draws with the fixed pipeline: display lists, glBitmap, lights
// and fog need the compatibility profile.
EGLContext compatibilitycontext(EGLContext share) {
    // The context is made for whichever API eglBindAPI last chose, so glopen binds desktop OpenGL
    // before its first call here. EGL's default is OpenGL ES.
    const EGLint profile[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    return eglCreateContext(egl.display, egl.config, share, profile);
}

}  // namespace

int glopen(int width, int height) {
    if (egl.context != EGL_NO_CONTEXT && egl.width == width && egl.height == height) {
        // At the same size the surface and the first context are kept, along with the GL state and
        // objects they hold. A test that needs default state calls glfresh after this.
        if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) return 0;
        dropfresh();
        return 1;
    }
    // Another size needs a new surface. The old context goes with it, so textures and display
    // lists made at the earlier size are lost.
    glclose();
    if (!opendisplay()) return fail("no EGL surfaceless display");
    if (!exactconfig(&egl.config)) return fail("no 8-bit RGBA configuration with a depth buffer");
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    egl.surface = eglCreatePbufferSurface(egl.display, egl.config, size);
    if (egl.surface == EGL_NO_SURFACE) return fail("no pbuffer");
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("no desktop OpenGL");
    egl.context = compatibilitycontext(EGL_NO_CONTEXT);
    if (egl.context == EGL_NO_CONTEXT) return fail("no compatibility context");
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, egl.context)) return fail("context not made current");
    egl.width = width;
    egl.height = height;
    glViewport(0, 0, width, height);
    return 1;
}

// Needs an earlier successful glopen and returns 0 without one. The new context shares with the
// first context, not with the previous fresh one, so that one can be destroyed. The other failures
// go through fail, which closes everything, and glopen must be called again.
int glfresh() {
    if (egl.context == EGL_NO_CONTEXT) return 0;
    EGLContext next = compatibilitycontext(egl.context);
    if (next == EGL_NO_CONTEXT) return fail("no compatibility context sharing the first");
    if (!eglMakeCurrent(egl.display, egl.surface, egl.surface, next)) {
        // The new context is not yet recorded in egl, so the glclose inside fail would not destroy
        // it.
        eglDestroyContext(egl.display, next);
        return fail("fresh context not made current");
    }
    // The previous fresh context can go now that the new one is current; its handle must be
    // dropped before the next line overwrites it.
    dropfresh();
    egl.fresh = next;
    glViewport(0, 0, egl.width, egl.height);
    return 1;
}

void glclose() {
    if (egl.display == EGL_NO_DISPLAY) return;
    // Nothing may stay current here, or the destroy calls below would be put off.
    eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    dropfresh();
    if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
    if (egl.surface != EGL_NO_SURFACE) eglDestroySurface(egl.display, egl.surface);
    // Cleared handles make a second glclose destroy nothing and send the next glopen down the path
    // that builds a new context.
    egl.context = EGL_NO_CONTEXT;
    egl.surface = EGL_NO_SURFACE;
    egl.width = egl.height = 0;
}

const char *renderername() {
    const GLubyte *name = glGetString(GL_RENDERER);
    // glGetString gives null when no context is current.
    return name ? reinterpret_cast<const char *>(name) : "none";
}

Image readpixels() {
    Image image;
    image.width = egl.width;
    image.height = egl.height;
    size_t stride = size_t(egl.width) * 4;
    std::vector<uint8_t> bottomfirst(stride * size_t(egl.height));
    glFinish();
    // The drawing code may have changed the pack settings. These two make GL store the rows
    // without gaps, which the size of the buffer relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, egl.width, egl.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomfirst.data());
    image.rgba.resize(bottomfirst.size());
    for (int y = 0; y < egl.height; y++) {
        // GL's first row is the bottom one and the image's is the top: at height 64, row 0 is
        // copied from row 63.
        std::memcpy(&image.rgba[size_t(y) * stride], &bottomfirst[size_t(egl.height - 1 - y) * stride], stride);
    }
    return image;
}

// Expects image.rgba to hold width * height * 4 bytes. Returns 0 when compressing, writing or
// renaming fails.
int writepng(const char *path, const Image &image) {
    size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * size_t(image.height));
    for (int y = 0; y < image.height; y++) {
        raw.push_back(0);  // no filter: zlib does the work
        const uint8_t *row = image.rgba.data() + size_t(y) * stride;
        raw.insert(raw.end(), row, row + stride);
    }
    // Room for the worst case; compress2 then replaces packedsize with the size really used, and
    // the buffer is cut to it.
    uLongf packedsize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedsize);
    if (compress2(packed.data(), &packedsize, raw.data(), uLong(raw.size()), 9) != Z_OK) return 0;
    packed.resize(packedsize);

    std::vector<uint8_t> file(pngsignature, pngsignature + 8), header;
    put32(&header, uint32_t(image.width));
    put32(&header, uint32_t(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putchunk(&file, "IHDR", header);
    putchunk(&file, "IDAT", packed);
    putchunk(&file, "IEND", {});

    // Written aside and renamed: a reader never sees half a file.
    std::string temporary = std::string(path) + ".part";
    std::FILE *f = std::fopen(temporary.c_str(), "wb");
    if (!f) return 0;
    int ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // fclose stands first so that it runs even after a failed write. Its result counts because
    // buffered bytes may reach the disk only then.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temporary.c_str(), path) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

int readpng(const char *path, Image *image) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return 0;
    std::vector<uint8_t> file;
    uint8_t block[65536];
    size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) file.insert(file.end(), block, block + n);
    std::fclose(f);

    if (file.size() < 8 || std::memcmp(file.data(), pngsignature, 8)) return 0;
    int width = 0, height = 0;
    std::vector<uint8_t> packed;
    size_t at = 8;
    // 12 bytes are the length, type and checksum fields, the size of a chunk without data.
    while (at + 12 <= file.size()) {
        uint32_t length = get32(&file[at]);
        // The loop condition keeps this subtraction from going below zero. In a 100-byte file the
        // chunk at 8 may hold at most 80 bytes.
        if (length > file.size() - at - 12) return 0;
        const uint8_t *type = &file[at + 4], *data = &file[at + 8];
        if (!std::memcmp(type, "IHDR", 4)) {
            // The length is tested first, so data[8] to data[12] exist when they are read. They
            // must match the five bytes writepng puts after the width and height.
            if (length != 13 || data[8] != 8 || data[9] != 6 || data[10] || data[11] || data[12]) return 0;
            width = int(get32(data));
            height = int(get32(data + 4));
        } else if (!std::memcmp(type, "IDAT", 4)) {
            // A PNG may split its image data over several chunks; joined in order they form one
            // zlib stream.
            packed.insert(packed.end(), data, data + length);
        } else if (!std::memcmp(type, "IEND", 4)) {
            break;
        }
        at += 12 + length;
    }
    // Also refuses a file without a header chunk, whose sizes are still 0. The limit keeps the
    // buffer below to at most (4096 * 4 + 1) * 4096 bytes, about 67 MB.
    if (width < 1 || height < 1 || width > largestside || height > largestside) return 0;
    uLongf rawsize = uLongf((size_t(width) * 4 + 1) * size_t(height));
    std::vector<uint8_t> raw(rawsize);
    uLongf got = rawsize;
    // A stream that unpacks to more than rawsize makes uncompress fail, and one that unpacks to
    // less is caught by comparing got.
    if (uncompress(raw.data(), &got, packed.data(), uLong(packed.size())) != Z_OK || got != rawsize) return 0;
    return unfilter(&raw, width, height, image);
}

int compareimages(const Image &got, const Image &want, int tolerance, Difference *difference) {
    Difference d;
    if (got.width != want.width || got.height != want.height || got.rgba.size() != want.rgba.size()) {
        // -1 marks images of different size, which matchesgolden turns into its own message.
        d.pixels = -1;
        if (difference) *difference = d;
        return 0;
    }
    for (size_t p = 0; p < got.rgba.size(); p += 4) {
        // A pixel counts once however many channels are off: with tolerance 2, differences of 3,
        // 0, 5 and 0 add 1 to pixels and raise largest to 5.
        int off = 0;
        for (int c = 0; c < 4; c++) {
            int delta = std::abs(int(got.rgba[p + c]) - int(want.rgba[p + c]));
            if (delta > d.largest) d.largest = delta;
            if (delta > tolerance) off = 1;
        }
        d.pixels += off;
    }
    if (difference) *difference = d;
    return d.pixels == 0;
}

std::string outputpath(const char *name) { return joinpath(ZORNA_TEST_IMAGE_DIR, name); }

// On a 0 return the reason is stored through why, which must therefore not be null; on success it
// is left as it was.
int matchesgolden(const Image &image, const char *name, int tolerance, std::string *why) {
    std::string drawn = outputpath(name), golden = joinpath(ZORNA_GOLDEN_DIR, name);
    if (!writepng(drawn.c_str(), image)) {
        *why = "could not write " + drawn;
        return 0;
    }
    const char *update = std::getenv("ZORNA_UPDATE_GOLDEN");
    // Any value other than exactly "1" leaves the golden alone and compares.
    if (update && !std::strcmp(update, "1")) {
        if (writepng(golden.c_str(), image)) return 1;
        *why = "could not write " + golden;
        return 0;
    }
    Image want;
    if (!readpng(golden.c_str(), &want)) {
        *why = "no readable golden " + golden + " (drawn: " + drawn + ")";
        return 0;
    }
    Difference d;
    if (compareimages(image, want, tolerance, &d)) return 1;
    char text[512];
    if (d.pixels < 0) {
        std::snprintf(text, sizeof text, "size %dx%d, golden %dx%d", image.width, image.height, want.width,
                      want.height);
    } else {
        std::snprintf(text, sizeof text, "%d pixels off by more than %d (largest %d)", d.pixels, tolerance, d.largest);
    }
    *why = std::string(text) + "; drawn " + drawn + ", golden " + golden;
    return 0;
}

}  // namespace glharness
