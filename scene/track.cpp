// TTrack and TSwitchExtension: construction, segments, the neighbour step and the end-point queries.
#include "scene/track.h"

#include <cmath>

#include <glm/geometric.hpp>

// Creates the segments a piece needs for its Kind, and answers where its ends lie and which piece
// comes next. Normal pieces and turntables answer from Segment, while switches and crosses answer
// from the first two routes of TSwitchExtension, so EndPoints branches on Kind. CreateSegments has
// to run first: without segments EndPoints is empty and compute_radius returns 0.
TSwitchExtension::TSwitchExtension(TTrack *owner, int route_count)
{
    for (int route = 0; route < static_cast<int>(Segments.size()); ++route) {
        // The first two slots are filled even for a turntable, which asks for one route; slots
        // past the requested count stay null.
        if (route < 2 || route < route_count) {
            Segments[route] = std::make_shared<TSegment>(owner);
        }
    }
}

TSwitchExtension::~TSwitchExtension() = default;

int cross_exit_slots(int arms, int route)
{
    static constexpr int four_arms[13] = {3, 0, 2, 1, 2, 0, -1, 1, 3, 2, 0, 3, 1};
    static constexpr int three_arms[13] = {3, 0, 2, 1, 2, 0, -1, 1, 0, 2, 0, 3, 1};
    if (route < -6 || route > 6) {
        return -1;
    }
    // Adding 6 maps routes -6 to 6 onto entries 0 to 12, and route 0 lands on the -1 at entry 6.
    // Arm counts other than 3 use the four-arm table.
    return (arms == 3 ? three_arms : four_arms)[route + 6];
}

TTrack::TTrack(scene::node_header const &header) : scene::basic_node(header) {}

TTrack::~TTrack() = default;

void TTrack::CreateSegments()
{
    switch (Kind) {
    case track_kind::normal:
        Segment = std::make_shared<TSegment>(this);
        break;
    case track_kind::switchtrack:
        // Segment is not set here; FreeEndAt reads it on a switch only after SetSwitchState has
        // chosen a route.
        SwitchExtension = std::make_shared<TSwitchExtension>(this, 2);
        break;
    case track_kind::turntable:
        SwitchExtension = std::make_shared<TSwitchExtension>(this, 1);
        Segment = std::make_shared<TSegment>(this);
        break;
    case track_kind::cross:
        SwitchExtension = std::make_shared<TSwitchExtension>(this, 6);
        SwitchExtension->CrossMesh.clear();
        SwitchExtension->CrossArms = 4;
        break;
    default:
        // Unknown kinds and tributaries still get a plain segment, so that every later use has one.
        Segment = std::make_shared<TSegment>(this);
        break;
    }
}

void TTrack::RaiseBed(float height)
{
    BedHeight += height;
    RollRaise += height;
}

TTrack *TTrack::Neighbour(int index, double &direction)
{
    if (Kind != track_kind::cross) {
        auto *const neighbour = index > 0 ? NextTrack : PreviousTrack;
        if (neighbour != nullptr && neighbour->Kind != track_kind::cross) {
            // The caller's direction flips where like ends meet: end to end on the next side,
            // start to start on the previous side. It stays as it is when the neighbour is a
            // cross.
            if ((index > 0 && NextConnection != 0) || (index <= 0 && PreviousConnection == 0)) {
                direction = -direction;
            }
        }
        return neighbour;
    }
    if (!SwitchExtension) {
        return nullptr;
    }
    auto const slot = cross_exit_slots(SwitchExtension->CrossArms, index);
    if (slot < 0) {
        return nullptr;
    }
    // Slots 0 and 2 are the previous side of routes 0 and 1, slots 1 and 3 the next side.
    auto const route = slot / 2;
    bool const next_side = (slot % 2) == 1;
    auto *const neighbour = next_side ? SwitchExtension->NextTracks[route] : SwitchExtension->PreviousTracks[route];
    auto const connection =
        next_side ? SwitchExtension->NextConnections[route] : SwitchExtension->PreviousConnections[route];
    if ((index > 0 && connection == 1) || (index <= 0 && connection == 0)) {
        direction = -direction;
    }
    return neighbour;
}

double TTrack::HalfWidth() const
{
    double width = std::fabs(static_cast<double>(Gauge) + GaugeEnd) * 0.5;
    // A road with Gauge 6, GaugeEnd 0 and BedWidth 1 gives 3 + 2 = 5; with a negative BedHeight
    // the sides are left out and it gives 3.
    if (is_road() && BedHeight >= 0.f) {
        width += 2.0 * std::fabs(BedWidth);
    }
    return width;
}

std::vector<glm::dvec3> TTrack::EndPointList() const
{
    auto const ends = EndPoints();
    return {ends.begin(), ends.end()};
}

TTrack::end_points TTrack::EndPoints() const
{
    switch (Kind) {
    case track_kind::normal:
    case track_kind::turntable:
        if (Segment) {
            return {{Segment->StartPoint, Segment->EndPoint}, 2};
        }
        return {};
    case track_kind::switchtrack:
    case track_kind::cross:
        // Two segments are enough for a cross, since routes 0 and 1 span its four arm slots. The
        // routes of a switch share their start, so that point is listed twice.
        if (SwitchExtension && SwitchExtension->Segments[0] && SwitchExtension->Segments[1]) {
            auto const &route0 = *SwitchExtension->Segments[0];
            auto const &route1 = *SwitchExtension->Segments[1];
            return {{route0.StartPoint, route0.EndPoint, route1.StartPoint, route1.EndPoint}, 4};
        }
        return {};
    default:
        return {};
    }
}

float TTrack::compute_radius()
{
    float largest = 0.f;
    for (auto const &point : EndPoints()) {
        auto const distance = static_cast<float>(glm::length(point - location));
        if (distance > largest) {
            largest = distance;
        }
    }
    return largest;
}
