// Fuzz target of the shader text processing: the input under two names (so it can include itself), expanded and its declarations taken out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "gl/shader_source.h"
#include "resources/shader_exception.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size) {
    static bool const entered = [] {
        fuzz_support::enter_empty_directory();
        global_settings().debuglog = 0;
        gl::build_common_text();
        return true;
    }();
    (void)entered;
    std::string const text(reinterpret_cast<char const *>(data), size);
    std::map<std::string, std::string> const files{{"shaders/fuzz.frag", text}, {"shaders/other.glsl", text}};
    auto const reader = [&files](std::string const &path) -> std::optional<std::string> {
        auto const found = files.find(path);
        return found != files.end() ? std::optional(found->second) : std::nullopt;
    };
    try {
        auto const processed = gl::process_shader_source("fuzz.frag", {}, reader);
        (void)processed;
    } catch (gl::shader_exception const &) {
        // unreadable includes and cycles are reported this way
    }
    return 0;
}
