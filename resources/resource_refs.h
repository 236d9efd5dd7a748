// The small handles that name textures and materials in the renderer's caches.
#pragma once

#include <cstdint>

using texture_ref = std::uint32_t;  // 0 = no texture; entries are never removed
using material_ref = std::int32_t;  // 0 = the default material; -1..-4 name replaceable skins
