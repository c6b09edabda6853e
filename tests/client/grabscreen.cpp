// Saves the X screen as a PNG and counts the yellow text pixels in a band of
// rows, the white, red, yellow or blue text pixels in a rectangle, or the
// distinct colours of the whole screen, so a script can check what the real
// client put on the screen without an image tool.
// Usage: grabscreen OUT.png TOP BOTTOM | grabscreen OUT.png
// white|red|yellow|blue LEFT TOP RIGHT BOTTOM | grabscreen OUT.png colours;
// prints the count; exit 1 when the display or the file fails.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "tests/gl/glharness.h"

int main(int count, char **words) {
    bool colours = count == 3 && std::strcmp(words[2], "colours") == 0;
    bool white = count == 7 && std::strcmp(words[2], "white") == 0;
    bool red = count == 7 && std::strcmp(words[2], "red") == 0;
    bool yellow = count == 7 && std::strcmp(words[2], "yellow") == 0;
    bool blue = count == 7 && std::strcmp(words[2], "blue") == 0;
    bool box = white || red || yellow || blue;
    if (count != 4 && !colours && !box) {
        std::fprintf(stderr,
                     "usage: grabscreen OUT.png TOP BOTTOM | "
                     "grabscreen OUT.png white|red|yellow|blue LEFT TOP RIGHT BOTTOM | grabscreen OUT.png colours\n");
        return 1;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) return 1;
    Window root = DefaultRootWindow(display);
    XWindowAttributes a;
    XGetWindowAttributes(display, root, &a);
    XImage *x = XGetImage(display, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!x) return 1;
    glharness::Image image;
    image.width = a.width;
    image.height = a.height;
    // Rows [top, bottom) and, for a box, columns [left, right).
    int left = box ? std::atoi(words[3]) : 0, right = box ? std::atoi(words[5]) : 0;
    int top = colours ? 0 : std::atoi(words[box ? 4 : 2]), bottom = colours ? 0 : std::atoi(words[box ? 6 : 3]);
    int found = 0;
    std::unordered_set<unsigned long> seen;
    for (int y = 0; y < a.height; y++) {
        for (int c = 0; c < a.width; c++) {
            unsigned long p = XGetPixel(x, c, y);
            uint8_t r = uint8_t((p & x->red_mask) >> 16), g = uint8_t((p & x->green_mask) >> 8),
                    b = uint8_t(p & x->blue_mask);
            image.rgba.insert(image.rgba.end(), {r, g, b, 255});
            if (colours) seen.insert(p & (x->red_mask | x->green_mask | x->blue_mask));
            if (y < top || y >= bottom) continue;
            if (box && (c < left || c >= right)) continue;
            bool whitepixel = r > 200 && g > 200 && b > 200, redpixel = r > 120 && g < 60 && b < 60;
            bool yellowpixel = r > 200 && g > 200 && b < 60;
            bool bluepixel = b > 200 && r < 120 && g < 120;
            if (white ? whitepixel : red ? redpixel : blue ? bluepixel : yellowpixel) found++;
        }
    }
    XDestroyImage(x);
    XCloseDisplay(display);
    if (!glharness::writepng(words[1], image)) return 1;
    std::printf("%zu\n", colours ? seen.size() : size_t(found));
    return 0;
}
