// The model lists in a real GL context (Mesa's off-screen EGL, surfaceless
// platform, a pbuffer of exact 8-bit RGBA): the reserved numbers, every list
// of the table built from the generated data, and the two draw forms giving
// the same picture.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/config/pilotconfig.h"
#include "client/render/models.h"

namespace {

const int side = 96;

class ModelsGl : public ::testing::Test {
protected:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;

    void SetUp() override {
        auto getdisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        ASSERT_TRUE(getdisplay);
        display = getdisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(display, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(display, nullptr, nullptr));
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_DEPTH_SIZE,
                                     16,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(display, attributes, &config, 1, &count));
        ASSERT_EQ(count, 1);
        ASSERT_TRUE(eglBindAPI(EGL_OPENGL_API));
        const EGLint size[] = {EGL_WIDTH, side, EGL_HEIGHT, side, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, size);
        ASSERT_NE(surface, EGL_NO_SURFACE);
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        ASSERT_NE(context, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(display, surface, surface, context));
    }

    void TearDown() override {
        if (display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
    }

    // Builds the lists from the generated data with the given form.
    void load(int interleaved) {
        char here[4096];
        ASSERT_TRUE(getcwd(here, sizeof here));
        ASSERT_EQ(chdir(ZORNA_DATA_DIR), 0);
        config.interleaved = uint8_t(interleaved);
        loadmodels();
        ASSERT_EQ(chdir(here), 0);
    }

    // One list, lit and textured, from a fixed three-quarter view. The
    // picture has a different colour at each fixed texel of the format, so
    // a corner given the wrong coordinate shows.
    std::vector<uint8_t> draw(GLuint list) {
        static const uint8_t texels[4 * 4 * 3] = {
            60,  60,  60,  200, 40,  40,  200, 40,  40,  200, 40,  40,   //
            200, 40,  40,  200, 40,  40,  200, 40,  40,  200, 40,  40,   //
            150, 150, 160, 150, 150, 160, 150, 150, 160, 150, 150, 160,  //
            40,  120, 230, 150, 150, 160, 150, 150, 160, 255, 190, 40,
        };
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnable(GL_TEXTURE_2D);
        glViewport(0, 0, side, side);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-0.4, 0.4, -0.4, 0.4, 1.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat sun[] = {0.4f, 0.8f, 0.45f, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, sun);  // in eye space, the same every draw
        glTranslatef(0, 0, -3.2f);
        glRotatef(25, 1, 0, 0);
        glRotatef(-35, 0, 1, 0);
        glColor4f(1, 1, 1, 1);
        glCallList(list);
        std::vector<uint8_t> pixels(side * side * 4);
        glReadPixels(0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glDeleteTextures(1, &name);
        return pixels;
    }
};

size_t lit(const std::vector<uint8_t> &pixels) {
    size_t n = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) n += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return n;
}

TEST_F(ModelsGl, ReservedListsAndEveryTableEntry) {
    reservedisplaylists();
    GLuint next = glGenLists(1);
    EXPECT_GT(next, GLuint(maxmodellist));  // fonts and text can no longer take 1 to 120
    load(0);
    for (int i = 0; i < nummodelentries; i++) EXPECT_TRUE(glIsList(modeltable[i].list)) << modeltable[i].list;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Ships set their own flame offset behind their middle; lists without a
    // marker (turrets) inherit the one before.
    for (GLuint ship : {1u, 8u, 12u, 14u, 17u, 24u, 27u, 92u, 93u, 98u}) {
        EXPECT_GT(exhaustoffset[ship], 0.2f) << ship;
        EXPECT_LE(exhaustoffset[ship], 1.0f) << ship;
    }
    EXPECT_EQ(exhaustoffset[30], exhaustoffset[29]);
    // Every ship draws something from this view.
    for (GLuint ship : {1u, 4u, 8u, 12u, 14u, 23u, 24u, 27u, 30u, 92u, 93u, 98u, 108u, 111u})
        EXPECT_GT(lit(draw(ship)), size_t(side * side / 50)) << ship;
    glDeleteLists(1, maxmodellist);
}

TEST_F(ModelsGl, ArrayAndImmediateFormsDrawAlike) {
    reservedisplaylists();
    load(0);
    std::vector<std::vector<uint8_t>> immediate;
    for (GLuint list : {14u, 12u, 90u, 98u}) immediate.push_back(draw(list));
    load(1);
    size_t k = 0;
    for (GLuint list : {14u, 12u, 90u, 98u}) {
        std::vector<uint8_t> arrays = draw(list);
        int worst = 0;
        for (size_t i = 0; i < arrays.size(); i++)
            worst = std::max(worst, std::abs(int(arrays[i]) - int(immediate[k][i])));
        EXPECT_LE(worst, 2) << list;
        EXPECT_GT(lit(arrays), 0u) << list;
        k++;
    }
    glDeleteLists(1, maxmodellist);
}

}  // namespace
