/*
 * Turns one command-line string into a fixed table of words, then into start-up settings kept in
 * globals. splitcommandline fills argv and argc and parseoptions walks them, so the split has to
 * run first. An option must match a whole word and takes the word after it as its value. Unknown
 * words are passed over, and a number out of range leaves its setting as it was.
 */
#include "client/options.h"

#include <cstdio>
#include <cstring>

#include "client/config/dprint.h"
#include "client/frontend/frontend.h"
#include "formats/numberwords.h"

int argc = 0;
char argv[maxarguments][argumentsize];
char connecthost[256];
int shipnum = 0;
int teamnum = 0;
int portoption = defaultgameport;

void splitcommandline(const char *line) {
    std::snprintf(argv[0], argumentsize, "%s", "zornac.exe");
    argc = 1;
    const char *word = line;
    for (;;) {
        const char *end = std::strchr(word, ' ');
        size_t len = end ? size_t(end - word) : std::strlen(word);
        // Words beyond the table are dropped, so argc never exceeds maxarguments.
        if (argc < maxarguments) {
            // Cut to 255 characters to leave room for the terminating zero, which memcpy does not
            // write.
            if (len > argumentsize - 1) len = argumentsize - 1;
            std::memcpy(argv[argc], word, len);
            argv[argc][len] = 0;
            argc++;
        }
        if (!end) break;
        // Skips a single blank: "-port  5" with two blanks splits into "-port", "" and "5", and
        // the option then reads the empty word.
        word = end + 1;
    }
}

namespace {

// Decimal digits at the start of a word; 0 when it does not begin with one
// (a sign included: the options take no negative numbers).
long leadingnumber(const char *word) { return *word >= '0' && *word <= '9' ? wordnumber(word) : 0; }

void printusage() {
    std::fputs("ZORNAC -option argument -option argument ...\n\n", stdout);
    std::fputs("Where -option is one of:\n\n", stdout);
    std::fputs("-connect servername\n    Connects to server servername immediately upon startup\n", stdout);
    std::fputs("-port portnumber\n    Sets connection port to portnumber, only useful with -connect\n", stdout);
    std::fputs("-shipnum shipnumber\n    Sets default ship number to shipnumber\n", stdout);
    std::fputs("-teamnum teamnumber\n    Sets default team number to teamnumber\n", stdout);
    std::fputs("-silent\n    Don't display any information\n", stdout);
}

}  // namespace

int parseoptions() {
    dprint("argc=%d\n", argc);
    for (int i = 0; i < argc; i++) dprint("argv[%d] = %s\n", i, argv[i]);
    for (int i = 1; i < argc; i++) {
        // The last word has no follower, so its value is empty and reads as 0. The loop does not
        // skip values: in "-connect -port" the second word is both the host and an option.
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (std::strcmp(argv[i], "-help") == 0) {
            printusage();
            return 1;
        }
        if (std::strcmp(argv[i], "-shipnum") == 0) {
            long n = leadingnumber(value);
            // With "-shipnum 3 -shipnum 9" the 9 fails the range, so 3 stays and is echoed again.
            if (n > 0 && n < 7) shipnum = int(n);
            std::printf("Shiptype=%d\n", shipnum);
        }
        if (std::strcmp(argv[i], "-teamnum") == 0) {
            long n = leadingnumber(value);
            if (n > 0 && n < 7) teamnum = int(n);
            std::printf("Team number=%d\n", teamnum);
        }
        if (std::strcmp(argv[i], "-connect") == 0) {
            std::snprintf(connecthost, 255, "%s", value);
            // The front end opens on its network menu, so a failed connection
            // or Esc leads where another server can be chosen.
            frontend.menu = menunetwork;
            std::printf("Connecting to %s\n", connecthost);
        }
        if (std::strcmp(argv[i], "-port") == 0) {
            long n = leadingnumber(value);
            if (n >= netminport && n <= netmaxport) {
                portoption = int(n);
                std::printf("Port %d\n", portoption);
            } else {
                std::printf("Port %ld is not a valid port; using %d\n", n, portoption);
            }
        }
    }
    std::fflush(stdout);
    return 0;
}
