// The slots of the client's table of sound effects. The world plays them by
// number through its hooks, the client through the same hooks and its own
// menus; the table itself (which wave fills which slot) is loaded by the
// client. One list of the numbers, so no two callers can mean different
// sounds by one name.
#pragma once

constexpr int soundshell = 0;           // "shell.wav": loaded, played by nothing
constexpr int soundrocket = 1;          // "rocket.wav": loaded, played by nothing
constexpr int soundshield = 4;          // "shield.wav": shell, round and missile hits on ships
constexpr int soundcannon = 5;          // "cannon2a.wav": a shell fired
constexpr int soundexplosion = 6;       // "explode2b.wav": a ship's death
constexpr int soundmissile = 8;         // "missle1a.wav": a missile salvo
constexpr int soundimpact = 9;          // "shield2a.wav": shell impacts, the player step's knocks
constexpr int soundengine = 10;         // "engine.wav": stopped at the local pilot's death
constexpr int soundbeep = 11;           // "beep.wav": targeting, weapon and view keys
constexpr int soundboop = 12;           // "boop.wav": status lines, prompts, HUD messages
constexpr int soundnuke = 13;           // "nuke-8.wav": the nuke's contact and blast
constexpr int soundteleport = 15;       // "teleport.wav": a jump, the mission's debriefing
constexpr int soundhive = 16;           // "hive-8.wav": a HiVE launched
constexpr int soundmsn = 17;            // "meson-8.wav": an MSN spread fired
constexpr int soundshieldwarning = 19;  // "warnshield-8.wav": the local pilot's low shields
constexpr int soundpickup = 21;         // "pickup1-11.wav": a power-up picked up
constexpr int soundpowerup = 22;        // "pupin-8.wav": a power-up back in play
constexpr int soundemd = 23;            // "emp-8.wav": an EMD fired
constexpr int soundkill = 28;           // "targdestroy.wav": a kill by the local pilot
constexpr int sounddepleted = 29;       // "weapondepleted.wav": a secondary emptied
