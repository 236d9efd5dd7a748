// What the scenario list does on a drop and on Launch, without the GUI.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui {

struct scenery_desc;
struct trainset_desc;
struct dynamic_desc;
struct skin_set;

// skin + "_" + a cosmetic random whole number 0..10,000,000.
std::string random_vehicle_name(std::string_view skin);

// A "vehicle_pure" drop: a new vehicle wearing the skin at index (clamped to the list's end).
void drop_skin(trainset_desc &target, std::size_t index, skin_set &skin);
// A "vehicle_set" drop of source.vehicles[source_index] at index. Within one trainset the vehicle
// moves; from another it is copied under a new name. Does nothing (false) unless source_index lies
// inside the source and the vehicle there is the dragged one.
bool drop_vehicle(trainset_desc &target, std::size_t index, trainset_desc &source, dynamic_desc const *vehicle,
                  std::size_t source_index);

// The vehicle the player drives: the first occupied one with a skin; null when none.
dynamic_desc const *launch_driver(trainset_desc const &trainset);
// Sets "humanctrlvehicle" and "sceneryfile", leaves the current mode for the scenario loader and
// writes every trainset of the scenery. False (and nothing changed) when no vehicle can drive.
bool launch(scenery_desc const &scenery, trainset_desc const &trainset);

} // namespace ui
