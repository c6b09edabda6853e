// The game's one source of chance. Every rule that draws numbers draws them
// from here, in a fixed order, so two clients seeded alike make the same
// world. The C library's generator is never used.
#pragma once

// Largest value zrand returns.
constexpr int zrandmax = 32767;

// Sets the generator's state; the state at program start is 1.
void zsrand(unsigned int seed);

// Next value 0..32767: state := state * 214013 + 2531011 (mod 2^32), the
// result is bits 16..30 of the new state.
int zrand();

// One draw taken modulo n. The draw is always made, so the sequence stays in
// step; a range of 0 or less gives 0 instead of dividing by zero.
int zrandmod(int n);
