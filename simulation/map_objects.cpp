// The list of map objects.
#include "simulation/map_objects.h"

namespace map {
std::vector<std::shared_ptr<map_object>> object_list;
} // namespace map
