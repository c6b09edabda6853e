// The keys the front end owns, from the window's key codes (SDL keycodes):
// Esc ends a movie or opens and closes the menu screen, Up and Down move the selection,
// Enter runs it or completes a prompt, the console key and the chat keys
// open their entries in flight, and text goes to whichever entry is open.
// The cockpit's key handler calls frontendkey first; 1 means it was taken.
#include <SDL2/SDL_keycode.h>

#include <cstdio>

#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "world/tables.h"

int frontendkey(int key) {
    if (key == SDLK_ESCAPE && config.movieplaying) {
        // Esc ends a movie (a briefing's too); the menu stays as it was.
        std::printf("toggled movie off\n");
        config.movieplaying = 0;
        return 1;
    }
    if (modalscreen) {
        switch (key) {
        case SDLK_LEFT: frontend.modalkey(frontkeyleft); return 1;
        case SDLK_RIGHT: frontend.modalkey(frontkeyright); return 1;
        case SDLK_TAB: frontend.modalkey(frontkeytab); return 1;
        case SDLK_RETURN: case SDLK_KP_ENTER: frontend.enterkey(); return 1;
        default: return 1;
        }
    }
    if (key == SDLK_ESCAPE) {
        frontend.togglemenu();
        return 1;
    }
    if (config.menuactive) {
        if (key == SDLK_UP) frontend.menumove(-1);
        else if (key == SDLK_DOWN) frontend.menumove(1);
        else if (key == SDLK_LEFT || key == SDLK_RIGHT) {
            if (!connected) {
                config.vehicle = uint8_t(config.vehicle + (key == SDLK_LEFT ? flyablevehicles - 1 : 1)) % flyablevehicles;
                loadplatform();
            }
        } else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) frontend.enterkey();
        else if (key == SDLK_BACKSPACE || key == SDLK_DELETE || (key >= 32 && key < 127)) frontend.typed(key);
        return 1;
    }
    if (config.chatmode || config.consoleactive) {
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER) frontend.typed(13);
        else if (key == SDLK_BACKSPACE || key == SDLK_DELETE || (key >= 32 && key < 127)) frontend.typed(key);
        return 1;
    }
    int consolekey = config.keys[8] ? (unsigned char)config.keys[8] : '`';
    if (key == consolekey) {
        openconsole();
        return 1;
    }
    if (key == '[') {
        openchat(2);
        return 1;
    }
    if (key == ']') {
        openchat(1);
        return 1;
    }
    return 0;
}
