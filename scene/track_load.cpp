// Reading the "track" node body and turning its paths into segments.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include <glm/geometric.hpp>

#include "core/logs.h"
#include "core/parser.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "resources/material.h"
#include "resources/texture.h"
#include "scene/isolated.h"
#include "scene/rail_profiles.h"
#include "scene/track.h"

namespace {

// Words as views: a comparison looks at the sizes before the bytes.
struct kind_word {
    // Compared exactly, so case matters.
    std::string_view word;
    int kind;
    int subtype;
};

// "turn" and "table" load as the same kind, and the export writes both as "turn".
constexpr kind_word kind_words[] = {
    {"normal", track_kind::normal, track_subtype::rail},      {"road", track_kind::normal, track_subtype::road},
    {"river", track_kind::normal, track_subtype::river},      {"switch", track_kind::switchtrack, track_subtype::rail},
    {"turn", track_kind::turntable, track_subtype::rail},     {"table", track_kind::turntable, track_subtype::rail},
    {"cross", track_kind::cross, track_subtype::road},        {"tributary", track_kind::tributary, track_subtype::river},
};

struct environment_word {
    std::string_view word;
    int code;
};

constexpr environment_word track_environment[] = {
    {"flat", 0}, {"mountains", 1}, {"mountain", 1}, {"canyon", 2}, {"tunnel", 3}, {"bridge", 4}, {"bank", 5},
};

int environment_code(std::string_view word)
{
    for (auto const &entry : track_environment) {
        if (word == entry.word) {
            return entry.code;
        }
    }
    // Load reports -1 and keeps it in Environment, and the export writes it as "none".
    return -1;
}

bool debuglog_tracks() { return (global_settings().debuglog & 4) != 0; }

material_ref lookup_material(std::string const &name)
{
    // Tested before the renderer is asked, so "none" is never looked up as a material. Without a
    // renderer every name gives 0.
    if (std::string_view(name) == "none") {
        return 0;
    }
    auto &renderer = global_renderer();
    return renderer ? renderer->Lookup_Material(name, true) : 0;
}

// Width over height of the material's first texture, when it has one with a height.
void set_aspect(material_ref material, float &aspect)
{
    auto &renderer = global_renderer();
    // On each early return the caller's aspect stays as it was. A 1024 by 512 texture gives 2.
    if (!renderer || material <= 0) {
        return;
    }
    auto const texture = renderer->Material_Data(material).textures[0];
    if (texture == 0) {
        return;
    }
    auto const &data = renderer->Texture_Data(texture);
    if (data.height > 0) {
        aspect = static_cast<float>(data.width) / static_cast<float>(data.height);
    }
}

bool controls_zero(segment_data const &path)
{
    // The exact comparison works because working_path writes true zeros into a path it
    // straightens.
    return path.start_control == glm::dvec3{} && path.end_control == glm::dvec3{};
}

double path_step(segment_data const &path)
{
    double const fidelity = global_settings().splinefidelity;
    // A given radius decides before the control vectors are looked at. At fidelity 1 a radius of
    // 300 gives a step of 6, 50 is raised to 2 and 1000 is cut to 10.
    if (path.radius != 0.f) {
        return std::min(10.0 / fidelity, std::max(2.0 / fidelity, 0.02 * std::fabs(path.radius) / fidelity));
    }
    if (controls_zero(path)) {
        // Not divided by the fidelity, as finer steps add nothing to the shape of a straight.
        return 10.0;
    }
    // Without a radius a tenth of the chord is used within the same limits: 60 metres give a step
    // of 6 at fidelity 1.
    auto const chord = glm::length(path.end_point - path.start_point);
    return std::min(10.0 / fidelity, std::max(2.0 / fidelity, 0.1 * chord / fidelity));
}

// The record as the segment is made from it: straightened when its first control vector lies on the chord.
segment_data working_path(segment_data path, bool rail, bool test_straightness)
{
    // The path is a copy, so the raise stays out of Paths, which the export writes back.
    if (rail) {
        path.start_point.y += 0.18;
        path.end_point.y += 0.18;
    }
    // A cubic curve whose control vector is a third of the chord runs straight: a 30 metre chord
    // along z with control (0, 0, 10) gives 0 and passes. Both vectors are then cleared, which
    // leads init_segment to InitStraight.
    if (test_straightness &&
        glm::length((path.end_point - path.start_point) / 3.0 - path.start_control) < 0.02) {
        path.start_control = {};
        path.end_control = {};
    }
    return path;
}

void init_segment(TSegment &segment, segment_data const &path, double step)
{
    if (controls_zero(path)) {
        segment.InitStraight(path.start_point, path.end_point, step, path.start_roll, path.end_roll);
    }
    else {
        // Control vectors are stored relative to their end of the path, while InitCurve takes
        // absolute points.
        segment.InitCurve(path.start_point, path.start_point + path.start_control, path.end_point + path.end_control,
                          path.end_point, step, path.start_roll, path.end_roll);
    }
}

// A cross's route 1 runs from the second path's end to its start.
void init_reversed_segment(TSegment &segment, segment_data const &path, double step)
{
    // Points, control points and rolls all change places together; leaving one out would bend or
    // tilt the wrong end.
    if (controls_zero(path)) {
        segment.InitStraight(path.end_point, path.start_point, step, path.end_roll, path.start_roll);
    }
    else {
        segment.InitCurve(path.end_point, path.end_point + path.end_control, path.start_point + path.start_control,
                          path.start_point, step, path.end_roll, path.start_roll);
    }
}

double heading_of(TSegment const &segment)
{
    auto const delta = segment.EndPoint - segment.StartPoint;
    // Heading is 0 along +z and a quarter turn along +x. Height plays no part.
    return std::atan2(delta.x, delta.z);
}

} // namespace

void TTrack::Load(cParser &parser, glm::dvec3 const &origin)
{
    auto const word = parser.take_string();
    std::string_view const kind_text = word;
    // Reset first, so that a word missing from the table is noticed below. Loading goes on after
    // the report, which keeps the parser in step with the rest of the node.
    Kind = track_kind::unknown;
    Subtype = track_subtype::rail;
    for (auto const &entry : kind_words) {
        if (kind_text == entry.word) {
            Kind = entry.kind;
            Subtype = entry.subtype;
        }
    }
    if (Kind == track_kind::unknown) {
        report_error("Bad track: unknown track type: \"" + word + "\" defined for track \"" + name + "\"");
    }
    if (debuglog_tracks()) {
        write_log(word.c_str());
    }

    parser.take_double(); // the length; the export writes the computed one
    Gauge = parser.take_float();
    RailFriction = parser.take_float();
    SoundDistance = parser.take_float();
    // Both ends start with the same gauge, as the node gives just one.
    GaugeEnd = Gauge;
    Quality = parser.take_int();
    DamageFlags = parser.take_int();
    if ((DamageFlags & 128) != 0) {
        CategoryFlags |= 0x80;
    }

    auto const environment = parser.take_string();
    Environment = environment_code(environment);
    if (Environment < 0) {
        report_error("Unknown track environment: \"" + environment + "\"");
    }

    // Any word other than "vis" counts as invisible, and then none of the material and bed fields
    // may follow.
    visible = std::string_view(parser.take_string()) == "vis";
    if (visible) {
        PrimaryMaterial = lookup_material(parser.take_string());
        TextureLength = parser.take_float();
        // Negated so that a NaN is caught as well: 0, 0.005 and NaN all become 4.
        if (!(TextureLength >= 0.01f)) {
            TextureLength = 4.f;
        }
        SecondaryMaterial = lookup_material(parser.take_string());
        BedHeight = parser.take_float();
        BedWidth = parser.take_float();
        BedSlope = parser.take_float();
        // A river's height is held with the opposite sign; export_body turns it back.
        if (is_river()) {
            BedHeight = -BedHeight;
        }
    }
    else if (debuglog_tracks()) {
        write_log("unvis");
    }

    // Needs Kind to be known, and must come before paths_to_segments, which fills the segments in
    // place.
    CreateSegments();
    Paths.push_back(read_segment_data(parser, origin));
    // These kinds have two paths in the node, the others one. Reading the wrong number would shift
    // every property after them.
    if (Kind == track_kind::switchtrack || Kind == track_kind::cross || Kind == track_kind::tributary) {
        Paths.push_back(read_segment_data(parser, origin));
    }
    paths_to_segments();
    read_properties(parser);
    finish_at_endtrack();
}

void TTrack::paths_to_segments()
{
    bool const rail = is_rail();
    // A cross keeps its control vectors even when they lie on the chord.
    bool const straightness = Kind != track_kind::cross;
    auto const first = working_path(Paths[0], rail, straightness);
    auto const first_step = path_step(first);

    bool const two_paths = Paths.size() > 1;
    if (!two_paths || Kind == track_kind::tributary) {
        // Plain pieces, turntables, unknown kinds; a tributary keeps its first path as its segment.
        init_segment(*Segment, first, first_step);
        // A tributary leaves here, without a single Radius or the roll test below.
        if (Kind == track_kind::tributary) {
            RouteRadius[0] = std::fabs(Paths[0].radius);
            RouteRadius[1] = std::fabs(Paths[1].radius);
            CategoryFlags |= 0x01;
            return;
        }
        Radius = std::fabs(Paths[0].radius);
        // A roll at either end makes the geometry use separate start and end shapes. The flag is
        // set whichever end has it, even when both rolls are equal.
        if (Paths[0].start_roll != 0.f || Paths[0].end_roll != 0.f) {
            ShapeFlags = 1;
        }
        if (Kind == track_kind::turntable) {
            CategoryFlags |= 0x02;
            SwitchExtension->Segments[0]->InitStraight(first.start_point, first.end_point, first_step, first.start_roll,
                                                       first.end_roll);
        }
        else if (is_road() && PrimaryMaterial != 0 && TextureLength != 0.f) {
            set_aspect(PrimaryMaterial, PrimaryAspect);
            set_aspect(SecondaryMaterial, SecondaryAspect);
        }
        return;
    }

    // Switches and crosses.
    CategoryFlags |= 0x01;
    auto const second = working_path(Paths[1], rail, straightness);
    auto const second_step = path_step(second);
    // Both routes are built into the extension's segments, not into Segment as for plain pieces.
    init_segment(*SwitchExtension->Segments[0], first, first_step);
    if (Kind == track_kind::cross) {
        init_reversed_segment(*SwitchExtension->Segments[1], second, second_step);
        build_cross_routes(second_step);
    }
    else {
        init_segment(*SwitchExtension->Segments[1], second, second_step);
    }
    // Radii come from the records without their sign, one for each path.
    RouteRadius[0] = std::fabs(Paths[0].radius);
    RouteRadius[1] = std::fabs(Paths[1].radius);
    // Comes after both segments and radii are filled in, so that the state is set on finished
    // routes.
    SetSwitchState(0, -1.f, -1.f);
    if (Kind == track_kind::switchtrack) {
        auto difference = heading_of(*SwitchExtension->Segments[1]) - heading_of(*SwitchExtension->Segments[0]);
        // Brings the difference into half a turn either way, because headings jump at the limit: 3
        // minus -3 gives 6, which becomes about -0.28 and sets SideFlag, where the raw 6 would
        // not.
        while (difference > M_PI) {
            difference -= 2.0 * M_PI;
        }
        while (difference < -M_PI) {
            difference += 2.0 * M_PI;
        }
        SwitchExtension->SideFlag = difference < 0.0;
    }
}

void TTrack::build_cross_routes(double step)
{
    auto const &first = Paths[0];
    auto const &second = Paths[1];
    auto const p0 = first.start_point;
    auto const p1 = first.end_point;
    auto const p2 = second.start_point;
    auto const p3 = second.end_point;
    auto &routes = SwitchExtension->Segments;
    // The first two routes follow the paths themselves; from here on they join ends of different
    // paths, reusing the control vector at each end so that a route leaves its arm in the
    // direction of the path. This one runs from p1 to p3.
    routes[2]->InitCurve(p1, p1 + first.end_control, p3 + second.end_control, p3, step, first.end_roll,
                         second.end_roll);
    auto const gap = p0 - p2;
    // The distance is squared, so starts closer than 0.1 count as one arm. Routes 4 to 6 are then
    // left without a shape, and usable_cross_route refuses them when there are fewer than four
    // arms.
    if (glm::dot(gap, gap) < 0.01) {
        SwitchExtension->CrossArms = 3;
        return;
    }
    // With four separate arms the remaining links are p3 to p0, p0 to p2 and p2 to p1. Each roll
    // is taken from the path end that the route touches.
    routes[3]->InitCurve(p3, p3 + second.end_control, p0 + first.start_control, p0, step, second.end_roll,
                         first.start_roll);
    routes[4]->InitCurve(p0, p0 + first.start_control, p2 + second.start_control, p2, step, first.start_roll,
                         second.start_roll);
    routes[5]->InitCurve(p2, p2 + second.start_control, p1 + first.end_control, p1, step, second.start_roll,
                         first.end_roll);
}

void TTrack::read_properties(cParser &parser)
{
    for (;;) {
        auto const text = parser.take_string();
        std::string_view const word = text;
        if (word == "endtrack") {
            return;
        }
        // An empty word means that the input ran out; without this return the loop would never
        // end.
        if (word.empty()) {
            report_error("Bad track: missing \"endtrack\" for track \"" + name + "\" defined in file \"" +
                         parser.current_file_name() + "\" (line " + std::to_string(parser.line_number()) + ")");
            return;
        }
        if (word == "event0") {
            // Only the name is stored and the event pointer stays null until binding. A repeated
            // keyword adds a further entry.
            Event0.push_back({parser.take_string(), nullptr});
        }
        else if (word == "event1") {
            Event1.push_back({parser.take_string(), nullptr});
        }
        else if (word == "event2") {
            Event2.push_back({parser.take_string(), nullptr});
        }
        else if (word == "eventall0") {
            EventAll0.push_back({parser.take_string(), nullptr});
        }
        else if (word == "eventall1") {
            EventAll1.push_back({parser.take_string(), nullptr});
        }
        else if (word == "eventall2") {
            EventAll2.push_back({parser.take_string(), nullptr});
        }
        else if (word == "velocity") {
            VelocityLimit = parser.take_double();
            // The switch's own limit takes only magnitudes of 1 or more: 40 and -5 reach both
            // fields, 0.5 only VelocityLimit.
            if (SwitchExtension && std::fabs(VelocityLimit) >= 1.0) {
                SwitchExtension->SwitchVelocity = static_cast<float>(VelocityLimit);
            }
        }
        else if (word == "isolated") {
            Isolated.push_back(TIsolated::FindOrCreate(parser.take_string()));
        }
        else if (word == "angle1" || word == "angle2" || word == "fouling1" || word == "fouling2") {
            // The value is taken and dropped; left in place it would be read as the next property.
            parser.take_string();
        }
        else if (word == "overhead") {
            Overhead = parser.take_float();
            // An overhead of 0 or less is kept, but does not set the category bit.
            if (Overhead > 0.f) {
                CategoryFlags |= 0x40;
            }
        }
        else if (word == "vradius") {
            VRadius = parser.take_float();
        }
        else if (word == "trackbed") {
            // Taken before the kind is tested, so that other kinds still consume the argument.
            auto const material = parser.take_string();
            if (Kind == track_kind::switchtrack) {
                SwitchExtension->TrackbedMaterial = lookup_material(material);
            }
        }
        else if (word == "railprofile") {
            auto const profile = parser.take_string();
            // On roads and rivers the name is consumed and ignored, and the profile index stays as
            // it was.
            if (Subtype == track_subtype::rail) {
                RailProfileName = profile;
                RailProfileIndex = static_cast<std::uint32_t>(find_rail_profile(profile).index);
            }
        }
        else if (word == "friction") {
            FrictionCellName = parser.take_string();
        }
        else {
            // Reported without giving up, so the properties that follow are still read.
            report_error("Bad track: unknown property: \"" + text + "\" defined for track \"" + name + "\"");
        }
    }
}

void TTrack::finish_at_endtrack()
{
    auto const at = name.find('@');
    if (at != std::string::npos) {
        // The text after the first '@' names a circuit, joined in addition to those from
        // "isolated" properties.
        Isolated.push_back(TIsolated::FindOrCreate(name.substr(at + 1)));
        // With the '@' in front there is nothing to cut, and at - 1 would wrap round to a huge
        // size; "@c1" joins c1 and keeps its full name.
        if (at > 0) {
            // The character before the '@' goes too: "abc_@c1" names the piece "abc".
            name.resize(at - 1);
        }
    }
    if (Segment) {
        // The mean of start, middle and end lies nearer to a curved piece than the middle of its
        // chord. For a straight it is the midpoint.
        location = (Segment->StartPoint + Segment->PointAt(0.5) + Segment->EndPoint) / 3.0;
    }
}
