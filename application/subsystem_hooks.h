// register_subsystem_hooks: every hook the later subsystems hand the core.
#pragma once

// The first thing main does; test programs, benchmarks and fuzz targets above the core call it
// at their own start.
void register_subsystem_hooks();
