// The keys the front end owns, from the window's key codes (SDL keycodes):
// Esc ends a movie or opens and closes the menu screen, Up and Down move the selection, Left
// and Right choose the craft, Enter runs the item or completes a prompt, the
// console key and the chat keys open their entries in flight. The cockpit's
// key handler calls frontendkey first; 1 means it was taken.
//
// Typed text comes apart from the keys: frontendtext takes the characters
// the keyboard produced (Shift and the layout applied), so a prompt, the
// console and the chat get '!', '?' and '_' as the player typed them. While
// an entry is open its key-downs only edit (Enter, Backspace, Delete).
#include <SDL2/SDL_keycode.h>

#include <cstdio>

#include "client/config/pilotconfig.h"
#include "client/frontend/frontend.h"
#include "client/input/keyboard.h"
#include "world/hooks.h"
#include "world/player.h"
#include "world/tables.h"
#include "world/vehicles.h"

namespace {

constexpr int characterenter = 13;
constexpr int characterbackspace = 8;
constexpr int characterdelete = 127;
constexpr int boopvolume = 80;

// The key-down that opened the console or the chat sends its own character
// as text right after it; that character opened the entry and is not typed
// into it. Cleared by the next key-down, so a key that types nothing cannot
// leave it set for a later character.
int droptext = 0;

// The editing keys of an open entry: the keys that type no character.
int editcharacter(int key) {
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return characterenter;
    case SDLK_BACKSPACE:
        return characterbackspace;
    case SDLK_DELETE:
        return characterdelete;
    default:
        return 0;
    }
}

// Left and Right on the menu screen: another craft, with its default
// secondary weapon loaded, while nothing holds the choice (a server or a
// mission).
void menuvehicle(int step) {
    if (!config.keyboardinput || connected || frontend.mission) return;
    worldhooks.playlocal(soundboop, boopvolume);
    config.vehicle = uint8_t((config.vehicle + flyablevehicles + step) % flyablevehicles);
    Player *me = validpilot(myid) ? players[myid] : nullptr;
    if (me && validclass(config.vehicle)) {
        const VehicleClass &c = vehicleclasses[config.vehicle];
        for (int32_t &n : me->inventory) n = 0;
        me->secondary = c.defaultsecondary;
        if (me->secondary >= 0 && me->secondary < inventoryslots) me->inventory[me->secondary] = c.defaultcount;
    }
    loadplatform();
}

int menukey(int key) {
    switch (key) {
    case SDLK_UP:
        frontend.menumove(-1);
        break;
    case SDLK_DOWN:
        frontend.menumove(1);
        break;
    case SDLK_LEFT:
        menuvehicle(-1);
        break;
    case SDLK_RIGHT:
        menuvehicle(1);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        frontend.enterkey();
        break;
    default:
        if (int c = editcharacter(key)) frontend.typed(c);
        break;
    }
    return 1;
}

}  // namespace

int isconsolekey(int character) {
    int bound = config.keys[8] ? (unsigned char)config.keys[8] : '`';
    // The binding is stored as typed in the settings; letters match either case.
    if (bound >= 'a' && bound <= 'z') bound -= 'a' - 'A';
    if (character >= 'a' && character <= 'z') character -= 'a' - 'A';
    return character == bound;
}

int frontendkey(int key) {
    droptext = 0;
    if (key == SDLK_ESCAPE && config.movieplaying) {
        // Esc ends a movie (a briefing's too); the menu stays as it was.
        std::printf("toggled movie off\n");
        config.movieplaying = 0;
        return 1;
    }
    if (modalscreen) {
        switch (key) {
        case SDLK_LEFT:
            frontend.modalkey(frontkeyleft);
            return 1;
        case SDLK_RIGHT:
            frontend.modalkey(frontkeyright);
            return 1;
        case SDLK_TAB:
            frontend.modalkey(frontkeytab);
            return 1;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            frontend.enterkey();
            return 1;
        default:
            return 1;
        }
    }
    if (key == SDLK_ESCAPE) {
        frontend.togglemenu();
        return 1;
    }
    if (config.menuactive) return menukey(key);
    if (config.chatmode || config.consoleactive) {
        // Characters, the console key among them, arrive as text.
        if (int c = editcharacter(key)) frontend.typed(c);
        return 1;
    }
    int vk, ch;
    translatekey(key, &vk, &ch);
    if (ch && isconsolekey(ch)) {
        openconsole();
        droptext = 1;
        return 1;
    }
    if (ch == '[' || ch == ']') {
        openchat(ch == '[' ? 2 : 1);
        droptext = 1;
        return 1;
    }
    return 0;
}

void frontendtext(const char *text) {
    if (droptext) {
        droptext = 0;
        return;
    }
    // The entries take the ASCII characters; a letter of another alphabet
    // would be a byte of a UTF-8 sequence, which no entry accepts.
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
        if (*c >= 32 && *c < 127) frontend.typed(*c);
}
