#include "client/media/screenshot.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "client/config/dprint.h"
#include "client/config/pilotconfig.h"

void (*screenshotconsoleline)(const char *text) = nullptr;

namespace {

// Creates the file only when no file of that name exists, so a shot never
// replaces another (or anything else in the directory).
TIFF *createexclusive(const char *filename) {
    int fd = open(filename, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return nullptr;
    TIFF *tif = TIFFFdOpen(fd, filename, "w");
    if (!tif) {
        close(fd);
        unlink(filename);
    }
    return tif;
}

// Anything standing at the name counts, a link too, whether or not what it
// names exists: the exclusive create refuses a dangling link or a loop as
// well, so such a name is passed over like any other, and nothing is ever
// created where a link points.
int nameinuse(const char *filename) {
    struct stat st;
    return lstat(filename, &st) == 0;
}

void report(const char *text) {
    dprint("%s\n", text);
    if (screenshotconsoleline) screenshotconsoleline(text);
}

}  // namespace

int writescreenshot(const char *filename, const char *description, int x, int y, int width, int height,
                    int compression) {
    if (width <= 0 || height <= 0) return 1;
    TIFF *tif = createexclusive(filename);
    if (!tif) return 1;
    size_t rowbytes = size_t(width) * 3;
    std::vector<uint8_t> pixels(rowbytes * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, description);
    // OpenGL gives the bottom row first; the file starts with the top.
    for (int row = height - 1; row >= 0; row--) {
        uint8_t *line = pixels.data() + rowbytes * size_t(height - 1 - row);
        if (TIFFWriteScanline(tif, line, uint32_t(row), 0) < 0) {
            TIFFClose(tif);
            unlink(filename);
            return 1;
        }
    }
    TIFFClose(tif);
    return 0;
}

int takescreenshot(int width, int height) {
    char name[64];
    int result = 1;
    for (int tries = 0; tries < screenshotsearch; tries++) {
        // "default.cfg" may hold any number: a negative one or one about to
        // overflow starts the count again from 0.
        if (config.shotnumber < 0 || config.shotnumber >= screenshotlimit) config.shotnumber = 0;
        std::snprintf(name, sizeof name, "zorscn%d.tif", config.shotnumber);
        config.shotnumber++;
        if (nameinuse(name)) continue;
        result = writescreenshot(name, screenshotdescription, 0, 0, width, height, screenshotcompression);
        break;
    }
    char text[128];
    if (result == 0)
        std::snprintf(text, sizeof text, "Wrote shot %s", name);
    else
        std::snprintf(text, sizeof text, "Could not write shot %s", name);
    report(text);
    return result;
}
