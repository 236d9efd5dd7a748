// register_cab_core_hooks: the cab subsystem's answer to the command bus, which vehicle is the player's.
#pragma once

// Vehicle commands for index 0 go to the vehicle of simulation::player_cab.
void register_cab_core_hooks();
