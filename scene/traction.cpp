// Reading, export, bounding radius, line geometry and display colour of an overhead-wire span.
#include "scene/traction.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <utility>

#include <glm/geometric.hpp>

#include "core/number_text.h"
#include "core/parser.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "gfx/gfx_renderer.h"
#include "gfx/mesh_vertex.h"
#include "scene/panel_hooks.h"

namespace {

// More intervals than this cannot be meant (a spacing of almost 0): they count as none, as a spacing of 0 does,
// instead of a dropper list without bound.
constexpr int dropper_interval_limit = 1000;

// A count of 1000 stays and 1001 becomes 0. Negative counts pass unchanged, and BuildGeometry then
// places no droppers, as for 0.
int bounded_intervals(int intervals) { return intervals > dropper_interval_limit ? 0 : intervals; }

int dropper_intervals(double length, double spacing)
{
    // The zero test keeps the quotient from becoming infinite or NaN. A length of 50 with a
    // spacing of 10 gives 5 intervals.
    return spacing != 0.0 ? bounded_intervals(saturated_int(length / spacing)) : 0;
}

// The spacing written for the intervals: it reads back to the same count, which a truncated integer does not.
double export_spacing(double length, int intervals)
{
    if (intervals == 0) {
        return 0.0;
    }
    auto spacing = length / intervals;
    if (intervals > 0 && spacing > 0.0 && std::isfinite(spacing)) {
        // Rounding in the division can leave length / spacing just under the count, which would
        // then read back one short. Each step to the next smaller double raises the quotient until
        // the count is reached again.
        while (spacing > 0.0 && saturated_int(length / spacing) < intervals) {
            spacing = std::nextafter(spacing, 0.0);
        }
    }
    return spacing;
}

// Appends exactly two vertices, which the segment counts in BuildGeometry (vertices / 2) rely on.
// The origin is subtracted in double before narrowing to float, so spans far from the world's zero
// point keep their precision.
void add_line(gfx::vertex_list &vertices, glm::dvec3 const &from, glm::dvec3 const &to, glm::dvec3 const &origin)
{
    gfx::mesh_vertex vertex;
    vertex.position = glm::vec3(from - origin);
    vertices.push_back(vertex);
    vertex.position = glm::vec3(to - origin);
    vertices.push_back(vertex);
}

glm::dvec3 lowered(glm::dvec3 point, double drop)
{
    point.y -= drop;
    return point;
}

} // namespace

TTraction::TTraction(scene::node_header const &header) : scene::basic_node(header) {}

TTraction::~TTraction() = default;

void TTraction::Load(cParser &parser, glm::dvec3 const &origin)
{
    SourceName = parser.take_string();
    WireVoltage = parser.take_float();
    CurrentLimit = parser.take_float();
    auto resistance = parser.take_float();
    // An exact 0.01 is replaced by 0.075, and the export then writes 0.075. The text holds the
    // value per 1000 m, so 0.075 is stored as 0.000075.
    if (resistance == 0.01f) {
        resistance = 0.075f;
    }
    ResistancePerMetre = resistance * 0.001f;
    auto const material = parser.take_string();
    // Every word other than "none" and "al" counts as 1, which the export writes as "cu".
    Material = material == "none" ? 0 : material == "al" ? 2 : 1;
    Thickness = parser.take_float();
    parser.fetch_tokens(1);
    parser.pop_uint(DamageFlags);
    Point1 = origin + read_dvec3(parser);
    Point2 = origin + read_dvec3(parser);
    Point3 = origin + read_dvec3(parser);
    Point4 = origin + read_dvec3(parser);
    auto const minimum_height = parser.take_double();
    // Mean height of the carrier over the contact wire at the two ends, less the minimum height:
    // 1.5 and 1.3 with a minimum of 1.0 give 0.4. The origin cancels out in the differences.
    CarrierSag = ((Point3.y - Point1.y) + (Point4.y - Point2.y)) * 0.5 - minimum_height;
    auto const spacing = parser.take_double();
    DropperIntervals = dropper_intervals(glm::length(Point1 - Point2), spacing);
    WireCount = parser.take_int();
    ContactOffset = parser.take_float();
    visible = parser.take_string() == "vis";
    for (auto word = parser.take_string(); !word.empty() && word != "endtraction";
         word = parser.take_string()) {
        if (word == "parallel") {
            ParallelName = parser.take_string();
        }
    }
    // Both values are kept, not recomputed on use. Code that moves Point1 or Point2 must renew
    // them, since dropper feet, wire resistance and radius are taken from them.
    Span = Point2 - Point1;
    location = (Point1 + Point2) * 0.5;
}

void TTraction::export_body(std::ostream &stream) const
{
    auto number = [&stream](auto value) {
        write_shortest(stream, value);
        stream << ' ';
    };
    auto point = [&number](glm::dvec3 const &p) {
        number(p.x);
        number(p.y);
        number(p.z);
    };
    stream << "traction " << SourceName << ' ';
    number(WireVoltage);
    number(CurrentLimit);
    number(ResistancePerMetre * 1000.f);
    stream << (Material == 2 ? "al" : Material != 0 ? "cu" : "none") << ' ';
    number(Thickness);
    stream << DamageFlags << ' ';
    point(Point1);
    point(Point2);
    point(Point3);
    point(Point4);
    // Load's sag formula solved for the minimum height: a mean of 1.4 less a sag of 0.4 gives 1.0
    // back.
    number(((Point3.y - Point1.y) + (Point4.y - Point2.y)) * 0.5 - CarrierSag);
    number(export_spacing(glm::length(Point1 - Point2), DropperIntervals));
    stream << WireCount << ' ';
    number(ContactOffset);
    stream << (visible ? "vis" : "unvis") << ' ';
    if (!ParallelName.empty()) {
        stream << "parallel " << ParallelName << ' ';
    }
    stream << "endtraction\n";
}

float TTraction::compute_radius()
{
    return static_cast<float>(std::max(glm::length(location - Point1), glm::length(location - Point2)));
}

std::vector<glm::dvec3> TTraction::EndPointList() const { return {Point1, Point2}; }

int TTraction::BuildGeometry(gfx::geometry_ref bank)
{
    auto &renderer = *global_renderer();
    // GeometryOrigin must be set before the first call: the vertices are stored relative to it,
    // and later calls only return the stored count.
    if (!Geometry.is_null()) {
        return static_cast<int>(renderer.Geometry_Vertices(Geometry).size() / 2);
    }
    auto const length = std::sqrt((Point2.x - Point1.x) * (Point2.x - Point1.x) +
                                  (Point2.z - Point1.z) * (Point2.z - Point1.z));
    // Two wires hang on the axis; the offset read stays for the export.
    auto const offset = WireCount == 2 ? 0.0 : static_cast<double>(ContactOffset);
    glm::dvec3 side{};
    // Without horizontal length there is no sideways direction, so side stays zero. For a span
    // along +x with an offset of 0.2, side is (0, 0, -0.2).
    if (length != 0.0) {
        side.x = (Point2.z / length - Point1.z / length) * offset;
        side.z = (Point1.x / length - Point2.x / length) * offset;
    }
    auto const n = bounded_intervals(DropperIntervals);
    auto const step = n > 0 ? 1.f / static_cast<float>(n) : 0.f;
    // n intervals have n - 1 droppers between the ends: 5 intervals place 4, at t = 0.2, 0.4, 0.6
    // and 0.8.
    auto const inner = std::max(n - 1, 0);
    auto t_at = [step](int i) { return static_cast<double>(static_cast<float>(i + 1) * step); };
    auto carrier = [this, &t_at](int i) {
        auto const t = t_at(i);
        // The factor is 0 at the ends and 1 in the middle. At t = 0.25 it is about 0.71, so a
        // CarrierSag of 0.4 lowers the carrier there by about 0.28.
        auto const sag = std::sqrt(static_cast<float>(1.0 - 2.0 * std::abs(t - 0.5)));
        auto point = Point3 + t * (Point4 - Point3);
        point.y -= static_cast<double>(sag) * CarrierSag;
        return point;
    };
    auto contact = [this, &t_at](int i) { return Point1 + t_at(i) * Span; };
    auto const four = WireCount == 4;
    auto end_dropper = [n](int i) { return i == 0 || i == n - 2; };

    gfx::vertex_list vertices;
    add_line(vertices, Point1 - side, Point2 - side, GeometryOrigin);
    if (WireCount > 1) {
        auto previous = Point3;
        for (int i = 0; i < inner; ++i) {
            // With four wires the main carrier runs straight past the first and last dropper: for
            // n = 5 its corners are Point3, droppers 1 and 2, and Point4.
            if (four && end_dropper(i)) {
                continue;
            }
            auto const next = carrier(i);
            add_line(vertices, previous, next, GeometryOrigin);
            previous = next;
        }
        add_line(vertices, previous, Point4, GeometryOrigin);
    }
    if (WireCount > 2) {
        add_line(vertices, Point1 + side, Point2 + side, GeometryOrigin);
    }
    if (four) {
        // The second carrier hangs below the main one by 0.65 of the sag at the ends, 0.25 at the
        // outer droppers and a fixed 0.05 elsewhere. A sag of 0.4 gives 0.26, 0.1 and 0.05.
        auto previous = lowered(Point3, 0.65 * CarrierSag);
        for (int i = 0; i < inner; ++i) {
            auto const next = lowered(carrier(i), end_dropper(i) ? 0.25 * CarrierSag : 0.05);
            add_line(vertices, previous, next, GeometryOrigin);
            previous = next;
        }
        add_line(vertices, previous, lowered(Point4, 0.65 * CarrierSag), GeometryOrigin);
    }
    if (WireCount > 1) {
        for (int i = 0; i < inner; ++i) {
            auto const drop = four ? (end_dropper(i) ? 0.25 * CarrierSag : 0.05) : 0.0;
            // Even droppers go to the contact wire at -side and odd ones to the wire at +side.
            // With two wires side is zero, so all of them end on the axis.
            auto const foot = contact(i) + (i % 2 == 0 ? -side : side);
            add_line(vertices, lowered(carrier(i), drop), foot, GeometryOrigin);
            if (four && (i == 1 || i == n - 3)) {
                add_line(vertices, lowered(carrier(i), 0.05), carrier(i), GeometryOrigin);
            }
        }
    }
    // Counted before the move below, which may leave the list empty.
    auto const segments = static_cast<int>(vertices.size() / 2);
    Geometry = renderer.Add_Geometry(std::move(vertices), bank, 1);
    return segments;
}

glm::vec3 TTraction::DisplayColor() const
{
    if (panel_debug_traction()) {
        glm::vec3 colour{0.f};
        switch (FeedState) {
        case 1: colour = glm::vec3(0.f, 174.f, 239.f) / 255.f; break;
        case 2: colour = glm::vec3(240.f, 228.f, 0.f) / 255.f; break;
        case 3: colour = glm::vec3(0.f, 239.f, 118.f) / 255.f; break;
        case 4:
            // State 4 covers two cases: a span with its own source shows near white, one that only
            // passes on power taken at its free end shows light red.
            colour = FeedingSource != nullptr ? glm::vec3(239.f, 239.f, 239.f) / 255.f
                                              : glm::vec3(239.f, 128.f, 128.f) / 255.f;
            break;
        default: break;
        }
        if (Parallel != nullptr) {
            colour *= 0.6f;
        }
        return colour;
    }
    auto const worn = (DamageFlags & 1u) != 0;
    glm::vec3 colour{0.f};
    if (Material == 1) {
        colour = worn ? glm::vec3(0.f, 0.32549f, 0.2882353f) : glm::vec3(0.35098f, 0.22549f, 0.1f);
    }
    else if (Material == 2) {
        colour = glm::vec3(worn ? 0.1f : 0.25f);
    }
    auto const ambient = glm::vec3(global_settings().daylight.ambient);
    // The fixed factors come to 0.07, so unworn aluminium at 0.25 under an ambient of 1 gives
    // 0.0175. Material 0 stays black.
    return colour * 0.2f * ambient * 0.35f;
}
