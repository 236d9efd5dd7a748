// TTraction: one span of overhead contact line, its text form, lines, colour and place in the fed network.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gfx/geometry_ref.h"
#include "scene/named_registry.h"
#include "scene/scene_node.h"

class cParser;
class TTractionPowerSource;

class TTraction : public scene::basic_node {
public:
    // DamageFlags bit of a span that carries power but is never drawn
    static constexpr unsigned damage_not_drawn = 0x80u;

    explicit TTraction(scene::node_header const &header);
    ~TTraction() override;

    // The node body after its header, up to and including "endtraction"; the origin shifts the four points.
    void Load(cParser &parser, glm::dvec3 const &origin);
    void export_body(std::ostream &stream) const override;
    float compute_radius() override;
    std::vector<glm::dvec3> EndPointList() const;
    // Builds the span's lines once in the bank; returns the number of line segments.
    int BuildGeometry(gfx::geometry_ref bank);
    glm::vec3 DisplayColor() const;

    // 0 or 1 for a free end lying closer than 0.025 m in every axis to the point; -1 otherwise.
    int FreeEndAt(glm::dvec3 const &point) const;
    // Carries a source along the chain joined at one end; end -1 spreads a directly fed span both ways.
    void SpreadPower(int end, double resistance, TTractionPowerSource *source);
    // Volts seen by a pantograph on this span with the vehicle's voltage and the current it draws.
    double PantographVoltage(double voltage, double current);

    std::array<TTractionPowerSource *, 2> EndSources{};
    TTractionPowerSource *FeedingSource = nullptr;
    std::array<TTraction *, 2> Neighbours{};
    std::array<int, 2> NeighbourEnds{};
    glm::dvec3 Point1{};
    glm::dvec3 Point2{};
    glm::dvec3 Point3{};
    glm::dvec3 Point4{};
    glm::dvec3 Span{};
    double CarrierSag = 0.0;
    int DropperIntervals = 0;
    float WireVoltage = 0.f;
    float CurrentLimit = 0.f;
    float ResistancePerMetre = 0.f;
    int Material = 0; // 0 none, 1 copper, 2 aluminium
    float Thickness = 0.f;
    unsigned DamageFlags = 0; // 1 worn, 0x80 not drawn
    int WireCount = 2;
    float ContactOffset = 0.f;
    std::string SourceName;
    TTractionPowerSource *SectionSource = nullptr;
    std::string ParallelName;
    TTraction *Parallel = nullptr;
    std::array<float, 2> EndResistance{-1.f, -1.f};
    int FeedState = 0; // 0 none, 1 via Point1, 2 via Point2, 3 both, 4 fed or spread from here
    glm::dvec3 GeometryOrigin{};
    gfx::geometry_ref Geometry{};
};

namespace simulation {

class traction_table : public named_registry<TTraction> {
public:
    // Binds sources and sections, joins ends, spreads the sources, links parallels and feeds free ends.
    void connect_after_load();
};

} // namespace simulation
