// The region's scenery sounds: keeping the ones near the camera going each frame, and their export.
#include <ostream>

#include "audio/sound_source.h"
#include "core/settings.h"
#include "scene/region_spheres.h"
#include "scene/track.h"
#include "scene/world_region.h"

namespace scene {

void world_region::refresh_sounds_near_camera()
{
    constexpr float sound_range = 2750.f;
    auto const camera = global_settings().camera.position;
    for (auto *section : sections_near(camera, sound_range)) {
        for (auto const &cell : section->cells) {
            if (!cell_reaches(cell, camera, sound_range)) {
                continue;
            }
            for (auto *sound : cell.sounds) {
                sound->replay_if_looping();
            }
            // Vehicles farther away are not updated for sound at all.
            for (auto *track : cell.tracks) {
                track->UpdateVehicleSounds();
            }
        }
    }
}

void world_region::export_sounds(std::ostream &stream) const
{
    for (auto const &section : sections) {
        if (!section) {
            continue;
        }
        for (auto const &cell : section->cells) {
            for (auto const *sound : cell.sounds) {
                sound->export_as_text(stream);
            }
        }
    }
}

} // namespace scene
