// Track segment geometry: initialisation, evaluation, arc length, placement, nearest point and outline.
#include "scene/segment.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/number_text.h"
#include "core/parser.h"
#include "core/settings.h"
#include "scene/track.h"

namespace {

// Longer chords are bad data: the sample count and the division table would grow without bound.
constexpr double longest_chord = 100000.0;

// False as soon as one component is NaN or infinite.
bool is_finite(glm::dvec3 const &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float degrees_to_radians(double degrees) { return static_cast<float>(degrees * std::numbers::pi / 180.0); }

// The sign of the roll does not matter: 30 and -30 degrees both give 0.75 x 0.5 = 0.375.
double roll_raise(float roll) { return std::fabs(std::sin(static_cast<double>(roll)) * 0.75); }

// 1 / (divisions x density); 0 when that is no usable step.
float sampling_step(int divisions, float density)
{
    // 10 divisions at density 0.5 make 5 samples and a step of 0.2. The negated comparison below
    // also turns a NaN product into 0, which callers must treat as "no samples".
    float const samples = static_cast<float>(divisions) * density;
    if (!(samples >= 1.f) || !std::isfinite(samples)) {
        return 0.f;
    }
    return 1.f / samples;
}

} // namespace

// The tokens are positional, so the order of the reads is the format. Only the two end points are
// moved by the origin; the control vectors are offsets and must stay unshifted.
segment_data read_segment_data(cParser &parser, glm::dvec3 const &origin)
{
    segment_data data;
    auto read_vector = [&parser](glm::dvec3 &v) {
        parser.fetch_tokens(3);
        parser.pop_double(v.x).pop_double(v.y).pop_double(v.z);
    };
    read_vector(data.start_point);
    data.start_point += origin;
    parser.fetch_tokens(1);
    parser.pop_float(data.start_roll);
    read_vector(data.start_control);
    read_vector(data.end_control);
    read_vector(data.end_point);
    data.end_point += origin;
    parser.fetch_tokens(2);
    parser.pop_float(data.end_roll).pop_float(data.radius);
    return data;
}

TSegment::TSegment(TTrack *owner) : Owner(owner) {}

bool TSegment::InitStraight(glm::dvec3 const &start_point, glm::dvec3 const &end_point, double step,
                            double start_roll_degrees, double end_roll_degrees)
{
    auto const third = (end_point - start_point) / 3.0;
    initialise(start_point, start_point + third, end_point - third, end_point, step, start_roll_degrees,
               end_roll_degrees, true);
    return true;
}

bool TSegment::InitCurve(glm::dvec3 const &start_point, glm::dvec3 const &start_control,
                         glm::dvec3 const &end_control, glm::dvec3 const &end_point, double step,
                         double start_roll_degrees, double end_roll_degrees)
{
    initialise(start_point, start_control, end_control, end_point, step, start_roll_degrees, end_roll_degrees, false);
    return true;
}

// The order matters: the roll raise changes the points, the coefficients come from the raised
// points, the length from the coefficients, and the division table from the length. Both public
// initialisers end here.
void TSegment::initialise(glm::dvec3 const &start_point, glm::dvec3 const &start_control,
                          glm::dvec3 const &end_control, glm::dvec3 const &end_point, double step,
                          double start_roll_degrees, double end_roll_degrees, bool straight)
{
    StartPoint = start_point;
    StartControl = start_control;
    EndControl = end_control;
    EndPoint = end_point;
    StartRoll = degrees_to_radians(start_roll_degrees);
    EndRoll = degrees_to_radians(end_roll_degrees);
    shape_reported = false;

    // Each rolled end is lifted together with its control point, so the control vector, and with
    // it the direction of the curve at that end, stays the same.
    if (global_settings().rollfix) {
        if (StartRoll != 0.f) {
            auto const raise = roll_raise(StartRoll);
            StartPoint.y += raise;
            StartControl.y += raise;
            if (Owner != nullptr) {
                Owner->RaiseBed(static_cast<float>(raise));
            }
        }
        if (EndRoll != 0.f) {
            auto const raise = roll_raise(EndRoll);
            EndPoint.y += raise;
            EndControl.y += raise;
        }
    }

    // Turns the four control points into the power form that PointAt evaluates. On one axis,
    // points 0, 3, 6, 9 give C = 9, B = 9 - 9 = 0 and A = 9 - 9 - 0 = 0, an even run of 9t.
    CoefficientC = 3.0 * (StartControl - StartPoint);
    CoefficientB = 3.0 * (EndControl - StartControl) - CoefficientC;
    CoefficientA = EndPoint - StartPoint - CoefficientC - CoefficientB;

    // The chord bound also keeps the sample count in estimate_length within int: 100000 x 20 is
    // two million.
    bool const valid = is_finite(StartPoint) && is_finite(StartControl) && is_finite(EndControl) &&
                       is_finite(EndPoint) && glm::length(EndPoint - StartPoint) <= longest_chord;
    if (!valid) {
        init_invalid();
        return;
    }

    // This flag comes first because ArcLength and estimate_length both read it; full_arc_length
    // must in turn be set before ParameterAtDistance is used for the table.
    on_chord = controls_on_chord();
    full_arc_length = ArcLength(0.0, 1.0);
    Length = estimate_length();
    // Written as a negation so that a NaN length is rejected as well.
    if (!(Length <= longest_chord)) {
        // control vectors far off the chord: the division table would grow with the curve
        init_invalid();
        return;
    }
    if (Length <= 0.0) {
        report_bad_shape("zero length");
        Length = 0.01;
    }

    // Switches ignore the requested step: the number of divisions depends on the fidelity setting
    // alone, whatever the length.
    if (Owner != nullptr && Owner->Kind == track_kind::switchtrack) {
        DivisionCount = static_cast<int>(global_settings().splinefidelity * 6.0);
    } else {
        // Rounds up, so a division is not longer than asked: 25 m at step 10 gives 3 divisions of
        // 8.33 m. The clamp works on the double, before the cast, because converting an
        // out-of-range double to int is undefined.
        auto const count = step > 0.0 ? std::ceil(Length / step) : 1.0;
        DivisionCount = static_cast<int>(std::clamp(count, 1.0, static_cast<double>(std::numeric_limits<int>::max() - 1)));
    }
    DivisionCount = std::max(DivisionCount, 1);
    Step = Length / DivisionCount;

    // Entry i holds the curve parameter at distance i x Step. The two ends are set to exactly 0
    // and 1 instead of being searched, since the sampled Length can differ slightly from the
    // integrated arc length.
    DivisionParameters.resize(static_cast<std::size_t>(DivisionCount) + 1);
    DivisionParameters.front() = 0.0;
    // On a line run at even speed the first guess of the parameter search is already the answer;
    // the roll raise bends a straight piece when only one end is rolled.
    bool const line = straight && !(global_settings().rollfix && (StartRoll != 0.f || EndRoll != 0.f));
    for (int i = 1; i < DivisionCount; ++i) {
        DivisionParameters[static_cast<std::size_t>(i)] =
            line && full_arc_length > 0.0 ? i * Step / full_arc_length : ParameterAtDistance(i * Step);
    }
    DivisionParameters.back() = 1.0;
}

// A spline that cannot be divided within bounds stands as a 1 cm piece of one division.
void TSegment::init_invalid()
{
    report_error("Bad track: invalid spline \"" + (Owner != nullptr ? Owner->name : std::string()) +
                     "\" (location: " + format_location(StartPoint) + ")",
                 log_types::generic);
    // A zero arc length makes ParameterAtDistance return 0 at once, so any distance on an invalid
    // piece maps to its start. The points and coefficients are left as they were set.
    full_arc_length = 0.0;
    on_chord = false;
    Length = 0.01;
    DivisionCount = 1;
    Step = Length;
    DivisionParameters.assign({0.0, 1.0});
}

double TSegment::estimate_length() const
{
    // One sample per 5 cm of chord; a chord shorter than that counts as no length at all.
    auto const chord = glm::length(EndPoint - StartPoint);
    // Truncated: a 10 m chord gives 200 samples, a 4 cm chord gives 0.8 and so none.
    auto const samples = static_cast<int>(chord * 20.0);
    if (on_chord) {
        // the curve runs along its chord without turning back: the samples add up to the chord
        return samples > 0 ? chord : 0.0;
    }
    // Sums straight hops between samples, which cut the bends slightly short. With no samples the
    // loop is skipped and the result is 0.
    double length = 0.0;
    auto previous = StartPoint;
    for (int i = 1; i <= samples; ++i) {
        auto const point = PointAt(static_cast<double>(i) / samples);
        length += glm::length(point - previous);
        previous = point;
    }
    return length;
}

// Both control points on the chord (to a relative 1e-9), in order from start to end.
bool TSegment::controls_on_chord() const
{
    constexpr double tolerance = 1e-9;
    auto const chord = EndPoint - StartPoint;
    auto const chord_squared = glm::dot(chord, chord);
    // Coinciding ends have no direction to compare with, and the division below needs a non-zero
    // divisor.
    if (!(chord_squared > 0.0)) {
        return false;
    }
    // The squared cross product equals the squared lengths times the squared sine of the angle
    // between them, so this bounds the sine by the tolerance without a square root. A control
    // point on the start passes with position 0.
    auto const along = [&](glm::dvec3 const &control, double &position) {
        auto const offset = control - StartPoint;
        auto const side = glm::cross(offset, chord);
        position = glm::dot(offset, chord) / chord_squared;
        return glm::dot(side, side) <= tolerance * tolerance * glm::dot(offset, offset) * chord_squared;
    };
    double first = 0.0;
    double second = 0.0;
    // With the positions ordered between 0 and 1 the derivative along the chord cannot be negative
    // on the curve, which is what lets ArcLength use the plain distance.
    return along(StartControl, first) && along(EndControl, second) && 0.0 <= first && first <= second &&
           second <= 1.0;
}

void TSegment::report_bad_shape(char const *what) const
{
    report_error(std::string("Bad track: ") + what + " spline \"" + (Owner != nullptr ? Owner->name : std::string()) +
                     "\" (location: " + format_location(StartPoint) + ")",
                 log_types::generic);
}

// Nested evaluation of the cubic. The parameter is not clamped, so values outside 0..1 extrapolate
// past the ends.
glm::dvec3 TSegment::PointAt(double t) const { return ((CoefficientA * t + CoefficientB) * t + CoefficientC) * t + StartPoint; }

// Worked out from the control points, not the coefficients. Its length is the speed in metres per
// unit of t, which ArcLength integrates and ParameterAtDistance divides by.
glm::dvec3 TSegment::DerivativeAt(double t) const
{
    auto const u = 1.0 - t;
    return 3.0 * (u * u * (StartControl - StartPoint) + 2.0 * t * u * (EndControl - StartControl) +
                  t * t * (EndPoint - EndControl));
}

// The size of the result differs between the branches: a control vector near the ends, the hop
// across 2 x dt in between. Only its direction can be compared along the curve.
glm::dvec3 TSegment::TangentAt(double t, double dt) const
{
    if (t - dt <= 0.0) {
        return StartControl - StartPoint;
    }
    if (t + dt >= 1.0) {
        return EndPoint - EndControl;
    }
    return PointAt(t + dt) - PointAt(t - dt);
}

double TSegment::ArcLength(double t0, double t1) const
{
    // The range test is needed because beyond the ends the cubic may turn back even when its
    // control points lie on the chord.
    if (on_chord && 0.0 <= t0 && t0 <= t1 && t1 <= 1.0) {
        // the point moves along the chord without turning back: the way is the distance
        return glm::length(PointAt(t1) - PointAt(t0));
    }
    // Romberg integration of the speed: column 0 holds trapezoid sums with 1, 2, 4, 8 and 16
    // intervals, and the later columns cancel their leading errors. When t1 is below t0, h is
    // negative and so is the result, which lets the parameter search handle a t below 0.
    constexpr int rows = 5;
    double romberg[rows][rows] = {};
    double h = t1 - t0;
    romberg[0][0] = (glm::length(DerivativeAt(t0)) + glm::length(DerivativeAt(t1))) * h * 0.5;
    for (int n = 1; n < rows; ++n) {
        double sum = 0.0;
        int const samples = 1 << (n - 1);
        for (int j = 1; j <= samples; ++j) {
            // Only the new midpoints are evaluated; the earlier samples are already contained in
            // the previous row's sum.
            sum += glm::length(DerivativeAt(t0 + (j - 0.5) * h));
        }
        romberg[n][0] = 0.5 * (romberg[n - 1][0] + h * sum);
        double power = 1.0;
        for (int k = 1; k <= n; ++k) {
            power *= 4.0;
            romberg[n][k] = (power * romberg[n][k - 1] - romberg[n - 1][k - 1]) / (power - 1.0);
        }
        h *= 0.5;
    }
    return romberg[rows - 1][rows - 1];
}

// Newton's method on the arc length. The first guess assumes even speed, so 5 m of 20 m starts at
// t = 0.25; each round then moves t by the remaining error divided by the local speed, until it is
// within 1 mm. The result is not clamped to 0..1.
double TSegment::ParameterAtDistance(double distance) const
{
    if (!(full_arc_length > 0.0) || !std::isfinite(full_arc_length) || !std::isfinite(distance)) {
        return 0.0;
    }
    double t = distance / full_arc_length;
    for (int iteration = 0; iteration < 10; ++iteration) {
        auto const error = ArcLength(0.0, t) - distance;
        if (std::fabs(error) < 0.001) {
            return t;
        }
        auto const speed = glm::length(DerivativeAt(t));
        // At zero speed there is no usable step; the NaN ends the search and the last t is kept.
        auto const next = speed > 0.0 ? t - error / speed : std::numeric_limits<double>::quiet_NaN();
        if (!std::isfinite(next)) {
            break;
        }
        t = next;
    }
    // Reported once until the next initialise resets the flag. The best estimate so far is still
    // returned.
    if (!shape_reported) {
        shape_reported = true;
        report_bad_shape("shape estimation failed for");
    }
    return t;
}

double TSegment::PlaceAtDistance(double distance, glm::dvec3 &position, glm::dvec3 &angles) const
{
    auto const t = ParameterAtDistance(distance);
    position = PointAt(t);
    auto const d = (3.0 * CoefficientA * t + 2.0 * CoefficientB) * t + CoefficientC;
    // Roll is blended by curve parameter, not by distance, so on an unevenly paced curve the two
    // differ.
    angles.x = (1.0 - t) * StartRoll + t * EndRoll;
    // The true slope angle, independent of how long the segment is.
    angles.y = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
    angles.z = -std::atan2(d.x, d.z);
    // Opposite in sign to angles.z: a direction along +x returns pi/2 while angles.z holds -pi/2.
    return std::atan2(d.x, d.z);
}

// Treats the curve as a chain of short chords and keeps the closest point on any of them. Without
// a usable step the result is the zero vector, not a point of the curve.
glm::vec3 TSegment::NearestPoint(glm::dvec3 const &point, float density) const
{
    float const step = sampling_step(DivisionCount, density);
    if (step == 0.f) {
        return glm::vec3(0.f);
    }
    glm::vec3 const target(point);
    float best = std::numeric_limits<float>::max();
    glm::vec3 result(0.f);
    for (float t = 0.f; t <= 1.f;) {
        glm::vec3 const a(PointAt(t));
        glm::vec3 const b(PointAt(std::min(t + step, 1.f)));
        glm::vec3 candidate = a;
        // Two equal samples would make the projection divide zero by zero; the sample itself is
        // then the candidate.
        if (a != b) {
            auto const chord = b - a;
            // For a chord from (0,0,0) to (10,0,0) and a target at (4,3,0), u is 40 / 100 = 0.4
            // and the candidate (4,0,0). The clamp keeps it on the chord.
            auto const u = std::clamp(glm::dot(target - a, chord) / glm::dot(chord, chord), 0.f, 1.f);
            candidate = a + u * chord;
        }
        auto const offset = target - candidate;
        auto const distance = glm::dot(offset, offset);
        if (distance < best) {
            best = distance;
            result = candidate;
        }
        float const next = t + step;
        // A step too small to change t in float would otherwise loop forever.
        if (!(next > t)) {
            break;
        }
        t = next;
    }
    return result;
}

namespace {

// The sample parameters after the first, in the order the outline takes them.
template <typename Visit>
void for_each_outline_step(float step, Visit &&visit)
{
    if (!(step > 0.f)) {
        return;
    }
    // Repeated float addition decides whether a sample lands on 1 or just misses it. Counting and
    // appending share this walk so that they agree on the number of steps.
    for (float t = step; t <= 1.f;) {
        visit(t);
        float const next = t + step;
        if (!(next > t)) {
            break;
        }
        t = next;
    }
}

} // namespace

// With a step of 0.25 the walk visits 0.25, 0.5, 0.75 and 1, giving 2 x 4 + 2 = 10 vertices. This
// must follow any change to what AppendOutline pushes.
std::size_t TSegment::OutlineVertexCount(float density) const
{
    std::size_t steps = 0;
    for_each_outline_step(sampling_step(DivisionCount, density), [&steps](float) { ++steps; });
    return 2 * steps + 2;
}

void TSegment::AppendOutline(gfx::vertex_list &vertices, float density) const
{
    auto vertex_at = [](glm::dvec3 const &position) {
        gfx::mesh_vertex vertex;
        vertex.position = glm::vec3(position);
        return vertex;
    };
    // p carries the end of one line to the start of the next. With no steps, only the closing pair
    // from start to end is added.
    auto p = PointAt(0.0);
    for_each_outline_step(sampling_step(DivisionCount, density), [&](float t) {
        vertices.push_back(vertex_at(p));
        p = PointAt(t);
        vertices.push_back(vertex_at(p));
    });
    vertices.push_back(vertex_at(p));
    vertices.push_back(vertex_at(PointAt(1.0)));
}
