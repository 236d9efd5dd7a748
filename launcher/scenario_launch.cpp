// Drops onto a trainset and the Launch action of the scenario list.
#include "launcher/scenario_launch.h"

#include <algorithm>

#include "application/application.h"
#include "application/application_mode.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/utilities.h"
#include "launcher/scenery_list.h"
#include "launcher/skin_database.h"
#include "launcher/trainset_writer.h"

namespace ui {

namespace {

constexpr double vehicle_number_limit = 10'000'000.0;

void insert_vehicle(trainset_desc &target, std::size_t index, dynamic_desc vehicle)
{
    index = std::min(index, target.vehicles.size());
    target.vehicles.insert(target.vehicles.begin() + static_cast<std::ptrdiff_t>(index), std::move(vehicle));
}

} // namespace

std::string random_vehicle_name(std::string_view skin)
{
    // cosmetic engine: the name changes nothing in the simulated world's draws
    auto const number = static_cast<long long>(random_uniform(0.0, vehicle_number_limit));
    return std::string(skin) + '_' + std::to_string(number);
}

void drop_skin(trainset_desc &target, std::size_t index, skin_set &skin)
{
    dynamic_desc vehicle;
    vehicle.name = random_vehicle_name(skin.skin);
    vehicle.vehicle = skin.vehicle.lock();
    vehicle.skin = skin.shared_from_this();
    insert_vehicle(target, index, std::move(vehicle));
}

bool drop_vehicle(trainset_desc &target, std::size_t index, trainset_desc &source, dynamic_desc const *vehicle,
                  std::size_t source_index)
{
    if (source_index >= source.vehicles.size() || &source.vehicles[source_index] != vehicle) {
        return false;
    }
    auto copy = *vehicle;
    if (&target == &source) {
        target.vehicles.erase(target.vehicles.begin() + static_cast<std::ptrdiff_t>(source_index));
        insert_vehicle(target, source_index < index ? index - 1 : index, std::move(copy));
        return true;
    }
    copy.name = random_vehicle_name(copy.skin ? copy.skin->skin : std::string());
    insert_vehicle(target, index, std::move(copy));
    return true;
}

dynamic_desc const *launch_driver(trainset_desc const &trainset)
{
    for (auto const &vehicle : trainset.vehicles) {
        // a vehicle the writer leaves out would leave the run without its player train
        if (!vehicle.occupancy.empty() && vehicle.occupancy != "nobody" && writable_vehicle(vehicle)) {
            return &vehicle;
        }
    }
    return nullptr;
}

bool launch(scenery_desc const &scenery, trainset_desc const &trainset)
{
    auto const *driver = launch_driver(trainset);
    if (driver == nullptr) {
        return false;
    }
    auto &settings = global_settings();
    settings.humanctrlvehicle = to_lower_copy(scenery_token(driver->name));
    settings.sceneryfile = scenery.path.generic_string();
    // the loader reads the table only in its first update, so entering it before writing is safe
    auto &application = global_application();
    application.leave_mode();
    application.enter_mode(mode_index::scenarioloader);
    for (auto const &written : scenery.trainsets) {
        write_trainset(written);
    }
    return true;
}

} // namespace ui
