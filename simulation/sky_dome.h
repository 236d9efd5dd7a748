// sky_dome: the hemisphere around the viewer and its sky colours for the sun, turbidity and overcast.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class sky_dome {
public:
    // Builds the mesh of (tessellation / 4 + 1) rings of tessellation + 1 vertices.
    explicit sky_dome(int tessellation = 54);

    // Stored clamped to 1..4.
    void set_turbidity(float value);
    // Stored clamped to 0..1, times 0.75.
    void set_overcast(float value);
    // Recomputes the colours when the direction differs from the last one; turbidity and
    // overcast changes wait for that.
    void update(glm::vec3 const &sun_direction);
    void compute_colours();
    // 0.45 for a sun above the horizon up to 1 at 18 degrees below it.
    static float gamma_exponent(float sun_elevation_degrees);

    std::vector<glm::vec3> const &vertices() const { return vertices_; }
    std::vector<std::uint16_t> const &indices() const { return indices_; }
    std::vector<glm::vec3> const &colours() const { return colours_; }
    glm::vec3 const &average_colour() const { return average_colour_; }
    glm::vec3 const &horizon_colour() const { return horizon_colour_; }
    float turbidity() const { return turbidity_; }
    float overcast() const { return overcast_; }
    // Set by every colour computation; only the drawer clears it.
    bool colours_changed = true;

private:
    void generate();

    glm::vec3 sun_direction_{0.f};
    float sun_zenith_ = 0.f;  // radians
    float sun_azimuth_ = 0.f; // radians
    float turbidity_ = 3.f;
    bool linear_exposure_ = true;
    float exposure_ = 0.05f;
    float overcast_ = 0.0375f;
    glm::vec3 average_colour_{0.f};
    glm::vec3 horizon_colour_{0.f};
    int tessellation_ = 54;
    std::vector<glm::vec3> vertices_;
    std::vector<std::uint16_t> indices_;
    std::vector<glm::vec3> colours_;
};
