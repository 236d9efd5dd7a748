// The texture-size settings against the driver's limit, shared by the GL renderers.
#pragma once

// Lowers the two texture-size settings to the driver's limit and makes the current limit the general one.
void apply_max_texture_size(int driver_limit);
