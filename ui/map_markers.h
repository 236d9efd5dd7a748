// The map panel's request to rebuild its marker geometry before it next draws.
#pragma once

namespace map {
// Set by whatever changes what the markers show; the map panel clears it when it rebuilds.
extern bool markers_dirty;
} // namespace map
