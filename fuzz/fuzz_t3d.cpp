// Fuzz target of the text model reader: the bytes are a model file read through cParser, then prepared.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/parser.h"
#include "core/settings.h"
#include "fuzz/fuzz_environment.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/model3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool const prepared = fuzz_support::enter_empty_directory();
    if (!prepared || size == 0) {
        return 0;
    }
    // a fresh renderer per input: the null renderer keeps every material and chunk it is given
    global_renderer() = renderer_registry::make_renderer("null");
    // the first byte picks the loading mode and the "convertmodels" bits that change the reader
    global_settings().convertmodels = (data[0] & 0x06);
    bool const dynamic = (data[0] & 0x01) != 0;
    cParser parser(std::string(reinterpret_cast<char const *>(data) + 1, size - 1), cParser::source_kind::text);
    TModel3d model;
    model.ReadTextModel(parser, "fuzz.t3d", dynamic);
    model.PrepareForUse();
    model.FindSubModel("x");
    if (model.root != nullptr) {
        model.root->GetSpotlightColor(true);
        model.root->FindSkin4User();
    }
    return 0;
}
