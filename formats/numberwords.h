// Decimal numbers in words: the settings file, the demo scripts, the
// command lines, the typed inputs, the map files and the models all read
// their numbers through these, so no two readers of the same text can
// disagree.
#pragma once

// The number a word starts with: an optional sign, then the decimal digits
// at its start; a word that does not begin with a number gives 0. Values
// beyond an int are held at its ends. `found`, when given, is set to 1 when
// a number stands at the start of the word and to 0 when none does.
int wordnumber(const char *word, int *found = nullptr);

// A word that is one whole decimal number within [lo, hi] and nothing else:
// 1 with the number in *out; 0 for anything else, *out untouched.
int wholenumber(const char *word, long lo, long hi, long *out);

// A word that is one finite decimal fraction and nothing else: an optional
// sign, digits with at most one point among them (at least one digit), and
// an optional exponent (e or E, an optional sign, digits). 1 with the value
// in *out; 0 for anything else (hexadecimal, "inf", "nan", a value beyond a
// float), *out untouched.
int wordfraction(const char *word, float *out);
