// gl::debug_marker: the one place the renderer's debug markers go out, to the driver's string marker or a test's sink.
#pragma once

#include <functional>
#include <string_view>

namespace gl {

// Receives the marker name alone (what follows "location: " in the driver's text).
using marker_sink = std::function<void(std::string_view name)>;

// Emits "file:line: name" through GL_GREMEDY_string_marker when the driver has it, and the name to the sink.
// The defaults give the caller's place (clang 14 has no std::source_location).
void debug_marker(std::string_view name, char const *file = __builtin_FILE(), int line = __builtin_LINE());

// An empty sink stops the recording.
void set_marker_sink(marker_sink sink);

} // namespace gl
