// Saves the X screen as a PNG and counts the yellow text pixels in a band of
// rows, the pixels of a colour in one or more rectangles of that one grab,
// or the distinct colours of the whole screen, so a script can check what
// the real client put on the screen without an image tool. Boxes measured in
// one grab judge one frame: a screen's layout (a title with its column heads
// on the cleared screen, say) is told from whatever else play may draw in
// one of its places only when every place is read from the same picture.
// Usage: grabscreen OUT.png TOP BOTTOM | grabscreen OUT.png colours |
// grabscreen OUT.png COLOUR LEFT TOP RIGHT BOTTOM [COLOUR LEFT TOP RIGHT BOTTOM]...
// where COLOUR is white, red, yellow, blue or cyan, or one of them followed
// by "text" (whitetext ...): a pixel of that colour whose eight neighbours
// are each of it or dark. The HUD draws every line with a dark edge around
// each glyph, and the results screen draws its lines on the cleared screen,
// so their glyphs count whole, while a bright surface of the scene, which
// shades into its surroundings, counts little.
// Prints the counts on one line, box after box; exit 1 when the display or
// the file fails.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "tests/gl/glharness.h"

namespace {

enum Colour { white, red, yellow, blue, cyan, colourcount };
const char *const colournames[colourcount] = {"white", "red", "yellow", "blue", "cyan"};

struct Box {
    Colour colour = white;
    bool text = false;                             // only pixels whose neighbours are of the colour or dark
    int left = 0, top = 0, right = 0, bottom = 0;  // columns [left, right), rows [top, bottom)
};

bool is(Colour c, const uint8_t *p) {
    int r = p[0], g = p[1], b = p[2];
    switch (c) {
    case white:
        return r > 200 && g > 200 && b > 200;
    case red:
        return r > 120 && g < 60 && b < 60;
    case yellow:
        return r > 200 && g > 200 && b < 60;
    case blue:
        return b > 200 && r < 120 && g < 120;
    case cyan:
        return g > 200 && b > 200 && r < 60;
    default:
        return false;
    }
}

// A text's dark edge is black at 85 % over whatever lies behind it: at most
// 15 % of full white (38). The results screen's background is black.
bool dark(const uint8_t *p) { return p[0] <= 48 && p[1] <= 48 && p[2] <= 48; }

bool textpixel(const glharness::Image &image, Colour c, int x, int y) {
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
            const uint8_t *n = image.pixel(nx, ny);
            if (!is(c, n) && !dark(n)) return false;
        }
    return true;
}

int measure(const glharness::Image &image, const Box &b) {
    int found = 0;
    for (int y = b.top < 0 ? 0 : b.top; y < b.bottom && y < image.height; y++)
        for (int x = b.left < 0 ? 0 : b.left; x < b.right && x < image.width; x++) {
            if (!is(b.colour, image.pixel(x, y))) continue;
            if (b.text && !textpixel(image, b.colour, x, y)) continue;
            found++;
        }
    return found;
}

// "white", "whitetext" ...: false for anything else.
bool colourword(const char *word, Box *b) {
    for (int c = 0; c < colourcount; c++) {
        size_t n = std::strlen(colournames[c]);
        if (std::strncmp(word, colournames[c], n) != 0) continue;
        if (word[n] == 0 || std::strcmp(word + n, "text") == 0) {
            b->colour = Colour(c);
            b->text = word[n] != 0;
            return true;
        }
    }
    return false;
}

// The screen into image; with colours, the count of its distinct colours.
bool grab(glharness::Image *image, size_t *colours) {
    Display *display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window root = DefaultRootWindow(display);
    XWindowAttributes a;
    XGetWindowAttributes(display, root, &a);
    XImage *x = XGetImage(display, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!x) {
        XCloseDisplay(display);
        return false;
    }
    image->width = a.width;
    image->height = a.height;
    std::unordered_set<unsigned long> seen;
    for (int y = 0; y < a.height; y++)
        for (int c = 0; c < a.width; c++) {
            unsigned long p = XGetPixel(x, c, y);
            uint8_t r = uint8_t((p & x->red_mask) >> 16), g = uint8_t((p & x->green_mask) >> 8),
                    b = uint8_t(p & x->blue_mask);
            image->rgba.insert(image->rgba.end(), {r, g, b, 255});
            if (colours) seen.insert(p & (x->red_mask | x->green_mask | x->blue_mask));
        }
    if (colours) *colours = seen.size();
    XDestroyImage(x);
    XCloseDisplay(display);
    return true;
}

}  // namespace

int main(int count, char **words) {
    bool colours = count == 3 && std::strcmp(words[2], "colours") == 0;
    bool band = count == 4;
    std::vector<Box> boxes;
    if (band) {
        // The yellow text of the loading screen in rows [TOP, BOTTOM).
        Box b;
        b.colour = yellow;
        b.top = std::atoi(words[2]);
        b.bottom = std::atoi(words[3]);
        b.right = 1 << 30;
        boxes.push_back(b);
    } else if (!colours && count >= 7 && (count - 2) % 5 == 0) {
        for (int i = 2; i < count; i += 5) {
            Box b;
            if (!colourword(words[i], &b)) {
                boxes.clear();
                break;
            }
            b.left = std::atoi(words[i + 1]);
            b.top = std::atoi(words[i + 2]);
            b.right = std::atoi(words[i + 3]);
            b.bottom = std::atoi(words[i + 4]);
            boxes.push_back(b);
        }
    }
    if (!colours && boxes.empty()) {
        std::fprintf(stderr,
                     "usage: grabscreen OUT.png TOP BOTTOM | grabscreen OUT.png colours | grabscreen OUT.png "
                     "COLOUR LEFT TOP RIGHT BOTTOM [COLOUR LEFT TOP RIGHT BOTTOM]...\n"
                     "COLOUR: white red yellow blue cyan, or whitetext redtext yellowtext bluetext cyantext\n");
        return 1;
    }
    glharness::Image image;
    size_t distinct = 0;
    if (!grab(&image, colours ? &distinct : nullptr)) return 1;
    if (!glharness::writepng(words[1], image)) return 1;
    if (colours) {
        std::printf("%zu\n", distinct);
        return 0;
    }
    for (size_t i = 0; i < boxes.size(); i++) std::printf(i ? " %d" : "%d", measure(image, boxes[i]));
    std::printf("\n");
    return 0;
}
