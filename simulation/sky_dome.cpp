// The sky dome's mesh and its colours: Perez sky distributions, overcast blend, colour conversion and corrections.
#include "simulation/sky_dome.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/settings.h"

namespace {

// Builds a dome mesh from the zenith down to the horizon and gives each vertex a sky colour for
// the current sun. The constructor generates the mesh once; update stores a new sun direction and
// runs compute_colours, which also uses the stored turbidity and overcast. There a vertex goes
// from chromaticity and luminance through linear RGB to HSV for exposure and saturation, then back
// to RGB for tinting and a power curve. The same pass collects the average and horizon colours and
// raises the changed flag.
constexpr float pi = std::numbers::pi_v<float>;

// Slope and offset of one Perez coefficient in the turbidity.
struct linear_term {
    // For example, the luminance term a at turbidity 3 is 0.17872 * 3 - 1.46303 = -0.92687.
    float slope;
    float offset;
    float at(float turbidity) const { return slope * turbidity + offset; }
};

struct perez_terms {
    linear_term a, b, c, d, e;
};

constexpr perez_terms luminance_terms{
    {0.17872f, -1.46303f}, {-0.2554f, 0.32749f}, {-0.02266f, 5.32505f}, {0.12064f, -2.57705f}, {-0.06696f, 0.37027f}};
constexpr perez_terms chroma_x_terms{
    {-0.01925f, -0.25922f}, {-0.06651f, 0.00081f}, {-0.00041f, 0.21247f}, {-0.06409f, -0.89887f}, {-0.00325f, 0.04517f}};
constexpr perez_terms chroma_y_terms{
    {-0.01669f, -0.26078f}, {-0.09495f, 0.00921f}, {-0.00792f, 0.21023f}, {-0.04405f, -1.65369f}, {-0.01092f, 0.05291f}};

// The coefficients of one distribution at the current turbidity.
struct perez {
    float a, b, c, d, e;

    perez(perez_terms const &terms, float turbidity)
        : a(terms.a.at(turbidity)), b(terms.b.at(turbidity)), c(terms.c.at(turbidity)), d(terms.d.at(turbidity)),
          e(terms.e.at(turbidity))
    {
    }

    // Gives a relative value for a view direction, where gamma is the angle to the sun in radians.
    // cos_theta is a divisor and must not be 0; compute_colours passes at least 0.05.
    float operator()(float cos_theta, float gamma) const
    {
        float const cos_gamma = std::cos(gamma);
        return (1.f + a * std::exp(b / cos_theta)) * (1.f + c * std::exp(d * gamma) + e * cos_gamma * cos_gamma);
    }
};

// The zenith's chromaticity as a cubic in the sun's zenith angle per power of the turbidity.
float zenith_chromaticity(float const (&rows)[3][4], float theta, float turbidity)
{
    auto const cubic = [theta](float const (&k)[4]) {
        return ((k[0] * theta + k[1]) * theta + k[2]) * theta + k[3];
    };
    // The rows go from the square of the turbidity down to the constant. For zenith_x_rows with
    // theta 0 and turbidity 3 this gives 0 * 9 + 0.00394 * 3 + 0.25886 = 0.27068.
    return cubic(rows[0]) * turbidity * turbidity + cubic(rows[1]) * turbidity + cubic(rows[2]);
}

constexpr float zenith_x_rows[3][4]{
    {0.00165f, -0.00375f, 0.00209f, 0.f},
    {-0.02903f, 0.06377f, -0.03202f, 0.00394f},
    {0.11693f, -0.21196f, 0.06052f, 0.25886f}};
constexpr float zenith_y_rows[3][4]{
    {0.00275f, -0.0061f, 0.00317f, 0.f},
    {-0.04214f, 0.0897f, -0.04153f, 0.00516f},
    {0.15346f, -0.26756f, 0.0667f, 0.26688f}};

struct hsv {
    float hue; // degrees
    float saturation;
    float value;
};

// Negative channels are accepted and can push the saturation above 1, so the caller clamps it.
// Near-grey or non-positive input returns hue and saturation 0, which avoids dividing by a tiny
// delta or top.
hsv to_hsv(glm::vec3 const &rgb)
{
    float const top = std::max({rgb.r, rgb.g, rgb.b});
    float const delta = top - std::min({rgb.r, rgb.g, rgb.b});
    hsv result{0.f, 0.f, top};
    if (delta < 1e-5f || top <= 0.f) {
        return result;
    }
    float hue = 0.f;
    if (rgb.r == top) {
        hue = (rgb.g - rgb.b) / delta;
    } else if (rgb.g == top) {
        hue = (rgb.b - rgb.r) / delta + 2.f;
    } else {
        hue = (rgb.r - rgb.g) / delta + 4.f;
    }
    hue *= 60.f;
    // Red with more blue than green lands below zero: (1, 0, 0.5) gives -30, which wraps to 330.
    if (hue < 0.f) {
        hue += 360.f;
    }
    result.hue = hue;
    result.saturation = delta / top;
    return result;
}

glm::vec3 to_rgb(hsv const &colour)
{
    float const v = colour.value;
    float const s = colour.saturation;
    if (s <= 0.f) {
        return glm::vec3{v};
    }
    // Hue 360 equals 0; folding it keeps the sector within 0 to 5. Hue 210 gives sector 3 with f =
    // 0.5.
    float const hue = colour.hue >= 360.f ? 0.f : colour.hue;
    float const scaled = hue / 60.f;
    int const sector = static_cast<int>(std::floor(scaled));
    float const f = scaled - static_cast<float>(sector);
    float const p = v * (1.f - s);
    float const q = v * (1.f - s * f);
    float const t = v * (1.f - s * (1.f - f));
    switch (sector) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
    }
}

// The comparison is false for NaN, so NaN becomes 0 just like a negative channel.
glm::vec3 positive_part(glm::vec3 const &colour)
{
    return {colour.r > 0.f ? colour.r : 0.f, colour.g > 0.f ? colour.g : 0.f, colour.b > 0.f ? colour.b : 0.f};
}

} // namespace

sky_dome::sky_dome(int tessellation) : tessellation_(tessellation) { generate(); }

void sky_dome::generate()
{
    int const n = std::max(tessellation_, 1);
    int const rings = std::max(n / 4, 1);
    vertices_.clear();
    indices_.clear();
    int k = 0;
    for (int i = 0; i <= rings; ++i) {
        // Runs from -pi/2 at the zenith to 0 at the horizon, so the lowest rings come last in the
        // array. compute_colours relies on this for the horizon colour.
        float const a = (static_cast<float>(i) / static_cast<float>(rings) * 0.5f - 0.5f) * pi;
        // The last vertex of a ring repeats the first position, so the closing quad needs no index
        // wrap-around. The default 54 gives 14 * 55 = 770 vertices, well within 16-bit indices.
        for (int j = 0; j <= n; ++j) {
            float const h = static_cast<float>(j) * 2.f * pi / static_cast<float>(n);
            vertices_.emplace_back(-std::cos(h) * std::cos(a), -std::sin(a) - 0.1f, -std::sin(h) * std::cos(a));
            if (i > 0 && j > 0) {
                // Two triangles form the quad between this vertex, its left neighbour and the same
                // two columns one ring earlier; k - n - 1 is the vertex directly above.
                for (int index : {k - n - 2, k - 1, k, k, k - n - 1, k - n - 2}) {
                    indices_.push_back(static_cast<std::uint16_t>(index));
                }
            }
            ++k;
        }
    }
    colours_.assign(vertices_.size(), glm::vec3{0.75f});
}

void sky_dome::set_turbidity(float value) { turbidity_ = std::clamp(value, 1.f, 4.f); }

// The stored value peaks at 0.75, so at least a quarter of the clear-sky luminance stays in the
// blend.
void sky_dome::set_overcast(float value) { overcast_ = std::clamp(value, 0.f, 1.f) * 0.75f; }

// Expects a unit vector, because the dot product with it is used directly as a cosine. To apply
// changed turbidity or overcast under an unmoved sun, call compute_colours.
void sky_dome::update(glm::vec3 const &sun_direction)
{
    if (sun_direction == sun_direction_) {
        return;
    }
    sun_direction_ = sun_direction;
    sun_zenith_ = std::acos(std::clamp(sun_direction.y, -1.f, 1.f));
    sun_azimuth_ = std::atan2(sun_direction.z, sun_direction.x);
    compute_colours();
}

float sky_dome::gamma_exponent(float sun_elevation_degrees)
{
    // A sun 9 degrees below the horizon gives 0.45 + 0.55 * 9 / 18 = 0.725.
    return 0.45f + 0.55f * std::clamp(-sun_elevation_degrees, 0.f, 18.f) / 18.f;
}

void sky_dome::compute_colours()
{
    auto const &settings = global_settings();
    float const t = turbidity_;
    float const theta_s = sun_zenith_;
    float const ov = overcast_;

    perez const f_luminance(luminance_terms, t);
    perez const f_x(chroma_x_terms, t);
    perez const f_y(chroma_y_terms, t);

    float const chi = (4.f / 9.f - t / 120.f) * (pi - 2.f * theta_s);
    // Dividing by the distribution towards the zenith makes the later product equal the zenith
    // value when looking straight up. The numerator can turn negative with the sun well below the
    // horizon, which is why the luminances are floored at 0.01 further down.
    float const zenith_luminance = ((4.0453f * t - 4.971f) * std::tan(chi) - 0.2155f * t + 2.4192f) / f_luminance(1.f, theta_s);
    float const zenith_x = zenith_chromaticity(zenith_x_rows, theta_s, t) / f_x(1.f, theta_s);
    float const zenith_y = zenith_chromaticity(zenith_y_rows, theta_s, t) / f_y(1.f, theta_s);

    float const sun_elevation = std::asin(std::clamp(sun_direction_.y, -1.f, 1.f)) * 180.f / pi;
    float const exponent = gamma_exponent(sun_elevation);
    float const sun_height = 90.f - theta_s * 180.f / pi;
    // Ramps from 0 at a sun height of 10 degrees to 1 at 25 degrees.
    float const high_sun = std::clamp((sun_height - 10.f) * 0.06666667f, 0.f, 1.f);

    glm::vec3 sum{0.f};
    glm::vec3 horizon_sum{0.f};
    // Covers the last ten rings, 550 of the 770 vertices at the default tessellation, or the whole
    // mesh if it is smaller.
    std::size_t const horizon_count = std::min<std::size_t>(10 * tessellation_ + 10, vertices_.size());
    std::size_t const horizon_start = vertices_.size() - horizon_count;

    for (std::size_t index = 0; index < vertices_.size(); ++index) {
        glm::vec3 const d = glm::normalize(vertices_[index]);
        float const gamma = std::acos(std::clamp(glm::dot(d, sun_direction_), -1.f, 1.f));
        // The mesh is lowered by 0.1, so some directions point below the horizon. The substitute
        // keeps the division in the distribution away from zero and negative values.
        float const cos_theta = d.y < 0.05f ? 0.075f : d.y;

        float const x = zenith_x * f_x(cos_theta, gamma);
        float const y = zenith_y * f_y(cos_theta, gamma);
        float const clear_luminance = zenith_luminance * f_luminance(cos_theta, gamma);
        // The overcast sky depends on height alone: full zenith luminance overhead, falling
        // towards a third of it at the horizon.
        float const overcast_luminance = (2.f * cos_theta + 1.f) * zenith_luminance / 3.f;
        float const luminance =
            std::max(clear_luminance, 0.01f) * (1.f - ov) + std::max(overcast_luminance, 0.01f) * ov;

        // Rebuilds the two other tristimulus values from the chromaticity and luminance; a zero y
        // would divide by zero.
        float const big_x = y != 0.f ? x / y * luminance : 0.f;
        float const big_z = y != 0.f ? (1.f - x - y) / y * luminance : 0.f;
        glm::vec3 const linear{2.041369f * big_x - 0.5649464f * luminance - 0.3446944f * big_z,
                               -0.969266f * big_x + 1.8760108f * luminance + 0.041556f * big_z,
                               0.0134474f * big_x - 0.1183897f * luminance + 1.0154096f * big_z};

        hsv colour = to_hsv(linear);
        colour.value = linear_exposure_ ? colour.value * exposure_ : 1.f - std::exp(-exposure_ * colour.value);
        if (colour.value > 0.85f) {
            // Compresses highlights instead of clipping them: 1.2 becomes 0.35 * 0.35 + 0.85 =
            // 0.9725.
            colour.value = (colour.value - 0.85f) * 0.35f + 0.85f;
        }
        colour.saturation = std::clamp(colour.saturation * settings.sky_saturation, 0.f, 1.f);
        if (colour.saturation > 0.f) {
            colour.saturation *= 1.f - ov * 0.5f;
        }

        float w = std::clamp(2.f * cos_theta, 0.f, 1.f);
        // With a low sun the tint weight follows the height above the horizon; with high_sun at 1
        // it is full everywhere, before the setting scales it.
        w = std::clamp(w * (1.f - high_sun) + high_sun * high_sun, 0.f, 1.f) * settings.sky_hue_correction;

        glm::vec3 const hued = to_rgb(colour);
        float const v = colour.value;
        float const s = colour.saturation;
        // Blends towards a fixed blue hue of 210 degrees that keeps the colour's own value and
        // saturation.
        glm::vec3 corrected{w * (s <= 0.f ? v : (1.f - s) * v) + (1.f - w) * hued.r,
                            w * (s <= 0.f ? v : (1.f - s / 2.f) * v) + (1.f - w) * hued.g,
                            w * v + (1.f - w) * hued.b};

        // night floor: a dark blue instead of black
        if (corrected.r <= 0.05f && corrected.g <= 0.05f) {
            // With the sun far down, blue settles at 0.075 * 0.75 = 0.05625, and green and red
            // follow as fractions of it.
            corrected.b = std::max(0.075f, corrected.b + sun_direction_.y) * 0.75f;
            corrected.g = corrected.b * 0.65f;
            corrected.r = corrected.b * 0.2f;
        }

        // Darkens the upper sky: the factor is 1 up to a cos_theta of 0.25 and falls to 0.25 at
        // the zenith.
        float const k = std::clamp(1.25f - cos_theta, 0.f, 1.f);
        // Negative channels must go before pow, which yields NaN for a negative base with a
        // fractional exponent.
        glm::vec3 const scaled = positive_part(k * corrected);
        glm::vec3 const final_colour{std::pow(scaled.r, exponent), std::pow(scaled.g, exponent),
                                     std::pow(scaled.b, exponent)};
        colours_[index] = final_colour;
        sum += final_colour;
        if (index >= horizon_start) {
            horizon_sum += final_colour;
        }
    }

    float const count = static_cast<float>(std::max<std::size_t>(vertices_.size(), 1));
    average_colour_ = positive_part(sum / count);
    horizon_colour_ = positive_part(horizon_sum / static_cast<float>(std::max<std::size_t>(horizon_count, 1)));
    colours_changed = true;
}
