// Fuzz target of the region cache reader: the input is taken as "scenery/fuzz.sbt", checked, then loaded.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_environment.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "scene/world_region.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool const prepared = fuzz_support::enter_empty_directory();
    (void)prepared;
    std::filesystem::create_directory("scenery");
    {
        std::ofstream file("scenery/fuzz.sbt", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<char const *>(data), static_cast<std::streamsize>(size));
    }
    clear_file_resolver_cache();
    // a fresh renderer per input, so that looked-up materials don't pile up
    global_renderer() = renderer_registry::make_renderer("null");
    auto region = std::make_unique<scene::world_region>();
    if (region->has_binary_cache("fuzz.scn")) {
        region->load_binary_cache("fuzz.scn");
    }
    return 0;
}
