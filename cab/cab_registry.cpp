// simulation::cab_registry: the per-step pass over the cabs, lookup by network id, removal and release.
#include "cab/cab_registry.h"

#include <string>

#include "core/settings.h"

namespace simulation {

cab_table cab_registry;

void cab_table::update(double dt)
{
    update(dt, [](TDriverCab &cab, double step) { cab.Update(step); });
}

void cab_table::update(double dt, std::function<void(TDriverCab &, double)> const &step)
{
    // A cab's update may move it into another vehicle: that empties its slot and appends it again,
    // so slots are read afresh by index and the pass stops at the count it started with.
    auto const count = size();
    for (std::size_t position = 0; position < count; ++position) {
        auto *cab = at(position);
        if (cab == nullptr) {
            continue;
        }
        step(*cab, dt);
        if (at(position) != cab) {
            continue; // released during its update; re-registered cabs come after the count
        }
        if (cab->remove_me) {
            if (player_cab == cab) {
                player_cab = nullptr;
            }
            delete_slot(position);
            continue;
        }
        if (cab == player_cab || global_settings().networked()) {
            continue;
        }
        delete_slot(position);
    }
}

void cab_table::delete_slot(std::size_t position)
{
    std::string const name = at(position)->vehicle_name;
    std::size_t indexed = 0;
    bool const named_here = position_of(name, indexed) && indexed == position;
    clear_slot(position);
    if (named_here) {
        forget_name(name);
    }
}

TDriverCab *cab_table::find_by_network_id(int id)
{
    auto const wanted = static_cast<std::uint16_t>(id);
    if (wanted == 0) {
        return nullptr;
    }
    for (std::size_t position = 0; position < size(); ++position) {
        auto *cab = at(position);
        if (cab != nullptr && cab->NetworkId() == wanted) {
            return cab;
        }
    }
    return nullptr;
}

void cab_table::remove(std::string_view name)
{
    erase_name(name); // dropping the handed-back cab deletes it
}

std::unique_ptr<TDriverCab> cab_table::erase_name(std::string_view name)
{
    std::size_t position = 0;
    if (!position_of(name, position)) {
        return nullptr;
    }
    auto cab = release_slot(position);
    forget_name(name);
    return cab;
}

TDynamicObject *player_vehicle()
{
    return player_cab != nullptr ? player_cab->Vehicle() : nullptr;
}

} // namespace simulation
