// TSegment: one path through a track piece, a cubic curve with end rolls and its equal-length division table.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "gfx/mesh_vertex.h"

class TTrack;
class cParser;

// One path as the "track" node text gives it.
struct segment_data {
    glm::dvec3 start_point{};   // origin offset added
    glm::dvec3 start_control{}; // offset from the start point, as written
    glm::dvec3 end_control{};   // offset from the end point, as written
    glm::dvec3 end_point{};     // origin offset added
    float start_roll = 0.f;     // degrees
    float end_roll = 0.f;       // degrees
    float radius = 0.f;         // as written
};

// Fifteen numbers: start point, start roll, start control, end control, end point, end roll, radius.
segment_data read_segment_data(cParser &parser, glm::dvec3 const &origin);

class TSegment {
public:
    explicit TSegment(TTrack *owner);

    // Always true. May run again on a live segment: everything derived is recomputed.
    bool InitCurve(glm::dvec3 const &start_point, glm::dvec3 const &start_control, glm::dvec3 const &end_control,
                   glm::dvec3 const &end_point, double step, double start_roll_degrees, double end_roll_degrees);
    // Control points at one and two thirds of the chord.
    bool InitStraight(glm::dvec3 const &start_point, glm::dvec3 const &end_point, double step,
                      double start_roll_degrees, double end_roll_degrees);

    glm::dvec3 PointAt(double t) const;
    glm::dvec3 DerivativeAt(double t) const;
    // Not normalised; the end control vectors at and beyond the ends.
    glm::dvec3 TangentAt(double t, double dt) const;
    double ArcLength(double t0, double t1) const;
    double ParameterAtDistance(double distance) const;
    // Position and angles (roll, pitch, heading) of an axle at a distance; returns atan2(x', z').
    double PlaceAtDistance(double distance, glm::dvec3 &position, glm::dvec3 &angles) const;
    glm::vec3 NearestPoint(glm::dvec3 const &point, float density) const;
    // Line-list vertices along the curve, closing at the end point.
    void AppendOutline(gfx::vertex_list &vertices, float density) const;
    // How many vertices AppendOutline adds.
    std::size_t OutlineVertexCount(float density) const;

    glm::dvec3 StartPoint{};
    glm::dvec3 StartControl{};
    glm::dvec3 EndControl{};
    glm::dvec3 EndPoint{};
    float StartRoll = 0.f; // radians
    float EndRoll = 0.f;   // radians
    double Length = -1.0;  // -1 until initialised
    std::vector<double> DivisionParameters;
    double Step = 0.0;
    int DivisionCount = 0;
    glm::dvec3 CoefficientA{};
    glm::dvec3 CoefficientB{};
    glm::dvec3 CoefficientC{};
    TTrack *Owner = nullptr;

private:
    // Straight: the control points lie at one and two thirds of the chord.
    void initialise(glm::dvec3 const &start_point, glm::dvec3 const &start_control, glm::dvec3 const &end_control,
                    glm::dvec3 const &end_point, double step, double start_roll_degrees, double end_roll_degrees,
                    bool straight);
    void init_invalid();
    double estimate_length() const;
    bool controls_on_chord() const;
    void report_bad_shape(char const *what) const;

    double full_arc_length = 0.0;        // ArcLength(0, 1), kept per initialisation
    bool on_chord = false;               // both control points on the chord, in order
    mutable bool shape_reported = false; // the estimation failure is told once per initialisation

public:
    // meshes: the profile sweep.
    // Appends 2n vertices per division (n profile points, half the profile with two shapes),
    // relative to the origin; last 0 means DivisionCount. The border collector, with two shapes,
    // receives point 0 at each division start and at the segment end. False without a table.
    bool SweepProfile(gfx::vertex_list &vertices, glm::dvec3 const &origin, gfx::vertex_list const &profile,
                      bool two_shapes, double texture_length, int first_division, int last_division,
                      float start_offset, float end_offset, std::vector<glm::vec3> *border, bool emit) const;
};
