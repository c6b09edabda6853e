// What a US keyboard sends when a player types text: for each character,
// Shift held around the key when the character needs it, the key's own
// (unshifted) code, and the text event with the character produced, pushed
// into SDL's queue for the window's key handling to read.
#pragma once
#include <SDL.h>

#include <cstring>

inline void pushkey(Uint32 type, SDL_Keycode sym) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

inline void pushtyped(const char *s) {
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    static const char plain[] = "`1234567890-=[]\\;',./";
    for (; *s; s++) {
        SDL_Keycode sym = SDL_Keycode(*s);
        const char *at = std::strchr(shifted, *s);
        int capital = *s >= 'A' && *s <= 'Z';
        if (capital) sym = SDL_Keycode(*s - 'A' + 'a');
        if (at) sym = SDL_Keycode(plain[at - shifted]);
        if (capital || at) pushkey(SDL_KEYDOWN, SDLK_LSHIFT);
        pushkey(SDL_KEYDOWN, sym);
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        e.text.text[0] = *s;
        SDL_PushEvent(&e);
        pushkey(SDL_KEYUP, sym);
        if (capital || at) pushkey(SDL_KEYUP, SDLK_LSHIFT);
    }
}
