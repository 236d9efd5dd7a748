// Fuzz target of the binary model reader: a whole ".e3d" file from memory, then the preparation.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>

#include "fuzz/fuzz_environment.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/model3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;
    if (size < 8 || std::memcmp(data, "E3D0", 4) != 0) {
        return 0;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, data + 4, 4);
    if (length < 8 || length > size) {
        return 0;
    }
    // a fresh renderer per input, so that stored geometry doesn't pile up
    global_renderer() = renderer_registry::make_renderer("null");
    TModel3d model;
    try {
        model.ReadE3dChunks(std::span(reinterpret_cast<std::byte const *>(data) + 8, length - 8), size % 2 == 0);
    } catch (std::exception const &) {
        return 0; // refused: the expected outcome of most inputs
    }
    model.PrepareForUse();
    model.FindSubModel("a");
    return 0;
}
