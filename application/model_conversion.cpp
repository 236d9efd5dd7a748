// The offline conversion of one text model to the binary model form.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "application/application.h"
#include "core/logs.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/model3d.h"

namespace {

// The leading base-10 number, else 0; never throws and saturates to int.
int parse_option(char const *text) {
    long const read = std::strtol(text, nullptr, 10);
    return static_cast<int>(
        std::clamp<long>(read, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

bool convert_model_to_e3d(std::string const &input, std::string const &output, int options, bool flag) {
    auto &settings = global_settings();
    settings.convertmodels = options;
    settings.debuglog = 2; // console only, no log files
    settings.log_includes = true;
    global_renderer() = renderer_registry::make_renderer("null");
    if (!global_renderer()) {
        return false; // the registry has reported it
    }

    TModel3d model;
    model.ReadTextModel(input, flag);
    if (model.root == nullptr) {
        // nothing to write: a missing file, or one without blocks
        report_error("Bad model: failed to load 3d model \"" + input + "\"");
        return false;
    }
    model.PrepareForUse();
    return model.WriteBinaryModel(output);
}

int run_model_conversion(char const *const *argv) {
    bool const converted = convert_model_to_e3d(argv[2], argv[3], parse_option(argv[4]), parse_option(argv[5]) != 0);
    return converted ? exit_code::success : exit_code::failure;
}
