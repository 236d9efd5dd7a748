// The material of a sub-model and the shadow-rank cut.
#include "gfx/submodel_material.h"

#include "core/settings.h"
#include "resources/material.h"
#include "resources/submodel.h"
#include "vehicle/anim_model.h"

namespace gfx {

// Resolves which material a sub-model draws with: zero or more is its own, while -2 selects
// skins[1]. The pointer must lead to four entries, the layout instance_skins fills.
material_ref submodel_material(TSubModel const &submodel, material_ref const *skins) {
    auto const material = submodel.material;
    if (material >= 0) {
        return material;
    }
    auto const skin = -material;
    if (skin > 4 || skins == nullptr) {
        return 0;
    }
    return skins[skin - 1];
}

std::array<material_ref, 4> instance_skins(TAnimModel const &instance) {
    std::array<material_ref, 4> skins{};
    for (int slot = 1; slot <= 4; ++slot) {
        // Slots count from 1 and the array from 0, matching the skin - 1 lookup above.
        skins[static_cast<std::size_t>(slot - 1)] = instance.ReplaceableTexture(slot);
    }
    return skins;
}

bool shadow_ranked_out(opengl_material const &material) {
    // A rank equal to the cutoff still casts.
    return material.shadow_rank > global_settings().gfx_shadow_rank_cutoff;
}

} // namespace gfx
