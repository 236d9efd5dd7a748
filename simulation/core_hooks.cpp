// The simulation's hooks into the settings reader and the tokenizer.
#include "simulation/core_hooks.h"

#include "core/parser_hooks.h"
#include "core/settings_hooks.h"
#include "simulation/node_group_registry.h"
#include "simulation/scene_environment.h"

namespace simulation {

void register_core_hooks() {
    registered_settings_hooks().season_day = [](int day_of_year) { global_environment().set_season(day_of_year); };
    registered_inc_file_hooks() = {
        .opened = [] { node_groups().open_group(); },
        .closed = [] { node_groups().close_group(); },
    };
}

} // namespace simulation
