// Loading the star-sky and cloud models.
#include "simulation/sky_models.h"

#include <string>

#include "core/settings.h"
#include "resources/model_cache.h"

namespace {

// Loaded at once, with no path prefix and no dynamic textures.
TModel3d *load_sky_model(std::string const &name) { return model_cache::find_or_load(name, false, true, 0); }

} // namespace

void sky_stars::init() { stars = load_sky_model("skydome_stars.t3d"); }

namespace sky_clouds {

void init(TModel3d *&clouds)
{
    auto const &name = global_settings().skyenabled;
    if (name != "1" && name != "0") {
        clouds = load_sky_model(name);
    }
}

} // namespace sky_clouds
