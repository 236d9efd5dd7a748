// Driver test world: the scratch directory, the fixture tracks and the vehicles made through the real reader.
#include "driver_fixture.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <glm/vec3.hpp>

#include "cab/cab_registry.h"
#include "core/settings.h"
#include "driver/auto_driver.h"
#include "resources/model_cache.h"
#include "scene/headlights.h"
#include "simulation/vehicle_registry.h"
#include "vehicle/dynamic_object.h"

namespace driver_test {

// Builds a small railway for a driver test and takes it down again. The constructor fills a
// scratch directory with the fixture files and seeds the random engines. A test then lays its
// track with lay_line and adds vehicles through vehicle or consist, which look the track up by
// name, so the line has to come first. The vehicles live in a global registry, which the
// destructor empties along with the other global state used here.
std::filesystem::path fixture_directory() { return std::filesystem::path(ZQ_TEST_DIR) / "fixtures"; }

driver_fixture::driver_fixture() : physics_log_before_(physics_log), debug_mode_before_(debug_mode)
{
    // The copy would create a missing last directory but not its parent, so the whole path is made
    // beforehand.
    std::filesystem::create_directories(scratch.path() / "dynamic" / "driver");
    std::filesystem::copy(fixture_directory(), scratch.path() / "dynamic" / "driver",
                          std::filesystem::copy_options::recursive);
    // Follows the copy, so that no look-up remembered from an earlier directory answers for this
    // one.
    clear_file_resolver_cache();
    global_settings().simulation_random_engine.seed(5489u);
    global_settings().cosmetic_random_engine.seed(5489u);
    physics_log = false;
    debug_mode = false;
}

driver_fixture::~driver_fixture()
{
    // A destructor's body runs before the members are destroyed, so the vehicles go while the
    // tracks, renderer and scratch directory still exist.
    simulation::vehicles().clear();
    simulation::headlights.clear();
    simulation::cab_registry.clear();
    simulation::player_cab = nullptr;
    simulation::vehicles_left_track = false;
    model_cache::instance().clear();
    physics_log = physics_log_before_;
    debug_mode = debug_mode_before_;
}

void driver_fixture::lay_line(std::vector<std::string> const &pieces, std::string const &environment)
{
    double z = 0.0;
    std::string text;
    for (auto const &piece : pieces) {
        // "a:300" followed by "b:200" puts a at z 0 to 300 and b at 300 to 500. Without a colon,
        // npos + 1 wraps to 0 and stod gets the whole piece, which throws for a plain name.
        auto const colon = piece.find(':');
        double const length = std::stod(piece.substr(colon + 1));
        auto const name = piece.substr(0, colon);
        glm::dvec3 from{0.0, 0.0, z};
        glm::dvec3 to{0.0, 0.0, z + length};
        if (name.front() == '*') {
            std::swap(from, to);
        }
        auto node = cursor_test::track_node(name, "normal", from, to);
        if (environment != "flat") {
            // The 6 counts both spaces around the word. If the node text lacked it, replace would
            // throw out_of_range.
            node.replace(node.find(" flat "), 6, " " + environment + " ");
        }
        text += node;
        z += length;
    }
    world.load(text);
    world.bind();
}

TTrack *driver_fixture::track(std::string const &name) const { return world.track(name); }

TDynamicObject *driver_fixture::vehicle(std::string const &name, std::string const &type,
                                        std::string const &track_name, double offset, std::string const &driver,
                                        double velocity, bool reversed, std::string const &trainset)
{
    auto made = std::make_unique<TDynamicObject>();
    auto *raw = made.get();
    double const length = raw->Init(name, "driver", "none", type, track(track_name), offset, driver, velocity,
                                    trainset, 0.f, "", reversed, "");
    EXPECT_GT(length, 0.0) << name << " of " << type;
    simulation::vehicles().insert(std::move(made), name);
    return raw;
}

std::vector<TDynamicObject *> driver_fixture::consist(std::vector<consist_entry> const &entries,
                                                      std::string const &track_name, double offset,
                                                      int coupling_bits, std::string const &driver, bool ai)
{
    std::vector<TDynamicObject *> vehicles;
    for (auto const &entry : entries) {
        auto const kind = vehicles.empty() ? driver : std::string("nobody");
        auto *made = vehicle(entry.name, entry.type, track_name, offset, kind, 0.0, entry.reversed, "trainset");
        if (made->Physics != nullptr) {
            // The next front is this vehicle's rear: from offset 100, an L of 20 puts it at 80.
            offset -= made->Physics->L;
        }
        if (!vehicles.empty()) {
            vehicles.back()->Couple(made, coupling_bits);
        }
        vehicles.push_back(made);
    }
    // Needs at least one entry. The take-over waits until the whole consist is coupled.
    auto *head = vehicles.front();
    if (head->Driver != nullptr) {
        head->Driver->AIControlled = ai;
        head->Driver->TakeOverAtStart();
    }
    return vehicles;
}


TAutoDriver &driver_fixture::driver_of(TDynamicObject *vehicle)
{
    if (vehicle == nullptr || vehicle->Driver == nullptr) {
        throw std::runtime_error("no driver in " + (vehicle != nullptr ? vehicle->Name : std::string("no vehicle")));
    }
    return *vehicle->Driver;
}

} // namespace driver_test
