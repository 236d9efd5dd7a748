// sky_stars and sky_clouds: the star-sky and cloud models drawn around the viewer.
#pragma once

class TModel3d;

class sky_stars {
public:
    // Loads "skydome_stars.t3d" through the model cache; a failure leaves it empty.
    void init();
    // Forgets the model before the cache frees it.
    void release() { stars = nullptr; }

    float longitude = 19.f;
    float latitude = 52.f;
    TModel3d *stars = nullptr; // shared, owned by the model cache
};

namespace sky_clouds {

// Loads the model the scenery's "sky" directive named; "1" and "0" leave the reference unchanged.
void init(TModel3d *&clouds);

} // namespace sky_clouds
