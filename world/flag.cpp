#include "world/flag.h"

Flag::Flag()
    : respawnable(1),
      flagmodel(108),
      isbase(0),
      basedamage(0),
      lastannounced(0),
      droptime(0),
      flagspeed(0.0f),
      flagsphere(0),
      homesphere(0),
      flagteam(0),
      carrier(0) {}
