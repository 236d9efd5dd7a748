// Debug markers of the passes: the driver's string marker and an optional recording sink.
#include "gl/debug_marker.h"

#include <string>

#include <glad/gl.h>

#include "gl/capabilities.h"

namespace gl {
namespace {

marker_sink &sink() {
    static marker_sink installed;
    return installed;
}

} // namespace

void debug_marker(std::string_view name, char const *file, int line) {
    if (capabilities().string_marker) {
        auto const text = std::string(file) + ":" + std::to_string(line) + ": " + std::string(name);
        glStringMarkerGREMEDY(static_cast<GLsizei>(text.size()), text.c_str());
    }
    if (sink()) {
        sink()(name);
    }
}

void set_marker_sink(marker_sink installed) { sink() = std::move(installed); }

} // namespace gl
