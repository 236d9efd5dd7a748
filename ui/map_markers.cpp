// The marker rebuild request, raised at start so the first draw builds the markers.
#include "ui/map_markers.h"

namespace map {
bool markers_dirty = true;
} // namespace map
