// The ".SCR" demo script's word reader and writer.
#include "formats/scr.h"

#include <cstring>

#include "formats/bytereader.h"
#include "formats/replacefile.h"

namespace {

int space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

int ScrReader::load(const char *path, int *failure) {
    // Closing first means a failed load leaves an empty, closed reader, so word gives 0 rather
    // than words of the previous script.
    close();
    std::vector<uint8_t> bytes;
    // zlib reads a plain file as it is.
    if (!readgzipfile(path, &bytes, scrmaxfile, failure)) return 0;
    loadtext(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    return 1;
}

void ScrReader::loadtext(const char *bytes, size_t n) {
    text.assign(bytes, n);
    pos = 0;
    open = 1;
}

void ScrReader::close() {
    text.clear();
    pos = 0;
    open = 0;
}

int ScrReader::word(char *out, size_t size) {
    // With no room even for the NUL, out is left untouched and the position stays put.
    if (size == 0) return 0;
    out[0] = '\0';
    if (!open) return 0;
    while (pos < text.size() && space(text[pos])) pos++;
    if (pos >= text.size()) return 0;
    size_t n = 0;
    // The whole word is consumed even once out is full, so the next call starts at the next word:
    // with size 4, "TIMEHACK 5" gives "TIM", then "5".
    while (pos < text.size() && !space(text[pos])) {
        if (n + 1 < size) out[n++] = text[pos];
        pos++;
    }
    out[n] = '\0';
    return 1;
}

void ScrWriter::primaryview(int slot) { text += "PRIMARY_VIEW " + std::to_string(slot) + "\n"; }

void ScrWriter::timehack(long t, const char *command) {
    text += "TIMEHACK " + std::to_string(t) + " " + command + "\n";
}

void ScrWriter::timehack(long t, const char *command, int argument) {
    text += "TIMEHACK " + std::to_string(t) + " " + command + " " + std::to_string(argument) + "\n";
}

// Nothing is quoted, so a command or word containing white space would read back as several words.
// (5, "A", "B", 2) appends "TIMEHACK 5 A B 2".
void ScrWriter::timehack(long t, const char *command, const char *word, int argument) {
    text += "TIMEHACK " + std::to_string(t) + " " + command + " " + word + " " + std::to_string(argument) + "\n";
}

void ScrWriter::end() { text += "END\n"; }

// Writes just what has been appended so far; the END line is there only if end() was called.
int ScrWriter::write(const char *path) const { return replacefile(path, text.data(), text.size()); }
