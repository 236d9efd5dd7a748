// The material a sub-model draws with, and the shadow-rank cut, as both renderers take them.
#pragma once

#include <array>

#include "resources/resource_refs.h"

class TAnimModel;
class TSubModel;
class opengl_material;

namespace gfx {

// Its own material, or skin k of the four for material -k (0 without skins or beyond 4).
material_ref submodel_material(TSubModel const &submodel, material_ref const *skins);
// The replaceable skins 1..4 of a model instance.
std::array<material_ref, 4> instance_skins(TAnimModel const &instance);
// A material ranked above the settings' cutoff casts no shadow.
bool shadow_ranked_out(opengl_material const &material);

} // namespace gfx
