// TTrack: one piece of the track network, its route data (TSwitchExtension) and its event lists.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "gfx/geometry_ref.h"
#include "resources/resource_refs.h"
#include "scene/scene_node.h"
#include "scene/segment.h"
#include "scene/vehicle_queue.h"

class cParser;
class TTrack;
class TIsolated;
class TDynamicObject;
class TMemCell;
class TAnimModel;
class basic_event;
namespace scene {
class section_cell;
}

// Values of TTrack::Kind.
namespace track_kind {
inline constexpr int unknown = 0;
inline constexpr int normal = 1;
inline constexpr int switchtrack = 2;
inline constexpr int turntable = 3;
inline constexpr int cross = 4;
inline constexpr int tributary = 5;
} // namespace track_kind

// Bits of TTrack::Subtype; the last two are added at run time.
namespace track_subtype {
inline constexpr int rail = 1;
inline constexpr int road = 2;
inline constexpr int river = 4;
inline constexpr int generated = 0x80; // made by the system at an open end
inline constexpr int dead_end = 0x100; // '*' piece that refuses vehicles
} // namespace track_subtype

// One element of an event list: the name as read and the event bound to it after loading.
struct event_entry {
    std::string name;
    basic_event *event = nullptr;
};
using event_list = std::vector<event_entry>;

// Route data of switches (2 routes), turntables (1) and crosses (6).
class TSwitchExtension {
public:
    TSwitchExtension(TTrack *owner, int route_count);
    ~TSwitchExtension();
    TSwitchExtension(TSwitchExtension const &) = delete;
    TSwitchExtension &operator=(TSwitchExtension const &) = delete;

    // A turntable keeps its bridge heading (degrees) where a switch keeps its blade travel.
    float &TurntableAngle() { return BladeOffset; }
    float TurntableAngle() const { return BladeOffset; }

    std::array<std::shared_ptr<TSegment>, 6> Segments;
    // Route 0 and route 1; for a cross the arm slots 1, 3 (next) and 0, 2 (previous).
    std::array<TTrack *, 2> NextTracks{};
    std::array<TTrack *, 2> PreviousTracks{};
    std::array<int, 2> NextConnections{};
    std::array<int, 2> PreviousConnections{};
    int State = 0;
    float BladeOffset = -0.05f;
    float BladeTarget = -0.05f;
    float BladeSpeed = 0.1f; // per second
    float BladeDelta = 0.05f;
    // switch
    float BladeA = -0.05f;
    float BladeB = 0.f;
    bool SideFlag = false;
    // turntable
    TAnimModel *TurntableModel = nullptr;
    // cross
    int CrossArms = 4;
    std::vector<glm::vec3> CrossMesh; // border buffer of the crossing mesh
    bool CrossMeshBuilt = false;

    scene::section_cell *OwnerCell = nullptr;
    TTrack *PendingNext = nullptr;
    basic_event *EventA = nullptr; // switch ":forced+", turntable ":joined"
    basic_event *EventB = nullptr; // switch ":forced-", turntable ":done"
    float SwitchVelocity = -1.f;
    glm::dvec3 TurntablePosition{};
    material_ref TrackbedMaterial = 0;
    gfx::geometry_ref TrackbedGeometry{};
    std::array<gfx::geometry_ref, 6> RouteMapChunks{};
};

// The arm slot (0..3) a cross route number r (-6..6) leaves by; -1 for 0 or a number out of range.
int cross_exit_slots(int arms, int route);

class TTrack : public scene::basic_node {
public:
    explicit TTrack(scene::node_header const &header);
    ~TTrack() override;
    TTrack(TTrack const &) = delete;
    TTrack &operator=(TTrack const &) = delete;

    // Reading and writing the "track" node body.
    void Load(cParser &parser, glm::dvec3 const &origin);
    void export_body(std::ostream &output) const override;
    void CreateSegments();
    void RaiseBed(float height);

    // Geometry queries.
    TTrack *Neighbour(int index, double &direction);
    double HalfWidth() const;
    std::vector<glm::dvec3> EndPointList() const;
    // The same ends without a list to allocate, for the load's once-per-piece uses.
    struct end_points {
        std::array<glm::dvec3, 4> points{};
        std::size_t count = 0;
        glm::dvec3 const *begin() const { return points.data(); }
        glm::dvec3 const *end() const { return points.data() + count; }
    };
    end_points EndPoints() const;
    float compute_radius() override;

    // Graph binding.
    bool BindEvents();
    int FreeEndAt(glm::dvec3 const &point);
    bool StoreConnections(int route);
    void JoinStartToStart(TTrack *other, int flags);
    void JoinStartToEnd(TTrack *other, int flags);
    void JoinEndToStart(TTrack *other, int flags);
    void JoinEndToEnd(TTrack *other, int flags);
    // Switches take their bed material from their neighbours and the other way round.
    material_ref InheritBedMaterial(TTrack *asking = nullptr);

    // Switches, turntables, crosses and open ends.
    bool SetSwitchState(int state, float speed = -1.f, float delta = -1.f);
    bool ForceRoute(int route, TDynamicObject *activator);
    TTrack *UpdateSwitchGeometry();
    static void ChainPendingSwitch(TTrack *head, TTrack *piece);
    void BindTurntable(TAnimModel *model, basic_event *done, basic_event *joined);
    int SelectCrossRoute(int arm, int turn);
    TTrack *CreateNullTrack(int end);

    // Circuits and occupancy (defined with the occupancy code).
    std::string IsolatedCircuitName() const;
    bool AddVehicle(TDynamicObject *vehicle);
    bool RemoveVehicle(TDynamicObject *vehicle);
    bool HasVehicle(TDynamicObject const *vehicle) const;
    void RaiseEvents(event_list const &list, TDynamicObject *vehicle);
    void RaiseLingeringEvents(event_list const &list, TDynamicObject *vehicle, double limit);
    void RadioStop();
    void UpdateVehicleSounds();
    double SpeedLimit() const;
    void SetSpeedLimit(float limit);
    float Friction() const;

    bool is_rail() const { return (Subtype & track_subtype::rail) != 0; }
    bool is_road() const { return (Subtype & track_subtype::road) != 0; }
    bool is_river() const { return (Subtype & track_subtype::river) != 0; }

    // Side by side, so that the map's walk along the pieces reads few cache lines per piece.
    std::shared_ptr<TSwitchExtension> SwitchExtension;
    std::shared_ptr<TSegment> Segment;
    TTrack *NextTrack = nullptr;
    TTrack *PreviousTrack = nullptr;
    int Kind = track_kind::normal;
    int Subtype = track_subtype::rail;
    gfx::geometry_ref MapGeometry{};
    std::int32_t MapVisitStamp = 0;
    vehicle_queue VehicleList;
    std::vector<TIsolated *> Isolated;
    int ShapeFlags = 0;
    std::array<double, 2> RouteRadius{};
    float VRadius = 0.f;
    float TextureLength = 4.f;
    float PrimaryAspect = 1.f;
    float SecondaryAspect = 1.f;
    float BedHeight = 0.6f;
    float RollRaise = 0.f;
    float BedWidth = 0.9f;
    float BedSlope = 0.9f;
    glm::dvec3 GeometryOrigin{};
    material_ref PrimaryMaterial = 0;
    material_ref SecondaryMaterial = 0;
    std::string RailProfileName;
    std::uint32_t RailProfileIndex = 0;
    std::vector<gfx::geometry_ref> PrimaryGeometry;
    std::vector<gfx::geometry_ref> SecondaryGeometry;
    std::vector<segment_data> Paths;
    event_list EventAll0;
    event_list EventAll1;
    event_list EventAll2;
    event_list Event0;
    event_list Event1;
    event_list Event2;
    bool HasEvents = false;
    std::string FrictionCellName;
    TMemCell *FrictionCell = nullptr;
    int NextConnection = 0;
    int PreviousConnection = 0;
    float Gauge = 1.435f;
    float GaugeEnd = 0.f;
    float RailFriction = 0.15f; // the "friction" number of the node; Friction() adds the cell
    float SoundDistance = -1.f;
    int Quality = 20;
    int DamageFlags = 0;
    int Environment = 0;
    int CategoryFlags = 0;
    float Overhead = -1.f;
    double VelocityLimit = -1.0;
    double Radius = 0.0;
    std::int32_t BedVisitStamp = 0; // walk number of the last InheritBedMaterial that met the piece

private:
    material_ref inherit_bed_material(TTrack *asking, std::int32_t walk);
    material_ref &bed_material_field();
    bool has_geometry_chunks() const;
    void read_properties(cParser &parser);
    void paths_to_segments();
    void build_cross_routes(double step);
    void finish_at_endtrack();
    bool set_turntable_state(int state);
    bool advance_blades(); // true when finished
    void take_route_links(int route);
    void advance_bridge();

public:
    // meshes: track, switch, road and river meshes.
    // With a bank, makes the piece's chunks; with the null handle, rebuilds existing ones in place.
    void CreateGeometry(gfx::geometry_ref bank);
    void BuildRailProfiles(gfx::vertex_list &plus_side, gfx::vertex_list &minus_side) const;
    void BuildBladeProfiles(gfx::vertex_list &plus_side, gfx::vertex_list &minus_side) const;
    // Five points per shape from the +side foot to the -side foot.
    void BuildBedProfile(gfx::vertex_list &profile, TTrack const *first, TTrack const *second);
    void BuildSwitchBed(gfx::vertex_list &vertices);
    void BuildSurfaceProfile(gfx::vertex_list &profile, bool force_two_shapes) const;
    void BuildSideProfiles(gfx::vertex_list &plus_side, gfx::vertex_list &minus_side,
                           gfx::vertex_list const &surface, bool force_two_shapes) const;
    // The material's "size:" second value when set and not negative, else TextureLength.
    float MaterialTextureLength(material_ref material) const;
    static bool MaterialOrder(TTrack const *a, TTrack const *b);
    // The blade strips swept again into the first chunk of each route's list.
    void UpdateBladeGeometry();

    // meshes: outlines and geometric queries.
    // Three quiet NaNs for pieces that have no answer.
    glm::vec3 NearestPoint(glm::dvec3 const &point) const;
    void CreateMapGeometry(gfx::vertex_list &collection, gfx::geometry_ref map_bank);
    // At least the vertices CreateMapGeometry adds to the collection, so that it can be sized once.
    std::size_t MapGeometrySizeHint() const;
    void CollectActiveSwitchChunk(std::vector<gfx::geometry_ref> &list) const;
    void CollectSwitchChunk(std::vector<gfx::geometry_ref> &list, int route) const;
    void CollectOccupiedPath(std::vector<gfx::geometry_ref> &occupied, std::vector<gfx::geometry_ref> &around);

private:
    void create_rail_geometry(gfx::geometry_ref bank);
    void create_switch_geometry(gfx::geometry_ref bank);
    void create_road_geometry(gfx::geometry_ref bank);
    void create_crossing_geometry(gfx::geometry_ref bank);
    bool is_plain_rail() const;
    void walk_around(TTrack *start, std::vector<gfx::geometry_ref> &around);
};
