// The rules of the game modes for a kill: scorekill credits it by the
// current mode (flag hand-over of tag and RuVOZAV included). The flag
// operations themselves (dropflag, captureflag) are with the flags.
#pragma once

// killer 0 means "Environment": no player killed the victim. A killer slot
// that holds no pilot any more (it left since the hit) counts as 0; a victim
// slot that holds no pilot scores nothing.
void scorekill(int killer, int victim);

// The slot a positions entry's lasthit names, as a killer: a whole number,
// 0 ("Environment") when it names no occupied pilot slot.
int killerslot(float lasthit);

// The name of a killer slot for the HUD: the pilot's name, or
// "Environment" for slot 0 or an emptied slot.
const char *killername(int slot);
