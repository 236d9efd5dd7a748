// The offline conversion of one text model to the binary model form.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "application/application.h"
#include "core/settings.h"
#include "gfx/gfx_renderer.h"
#include "gfx/renderer_registry.h"
#include "resources/model3d.h"

bool convert_model_to_e3d(std::string const &input, std::string const &output, int options, bool flag) {
    auto &settings = global_settings();
    settings.convertmodels = options;
    settings.debuglog = 2; // console only, no log files
    settings.log_includes = true;
    global_renderer() = renderer_registry::make_renderer("null");

    TModel3d model;
    model.ReadTextModel(input, flag);
    model.PrepareForUse();
    return model.WriteBinaryModel(output);
}

int run_model_conversion(char const *const *argv) {
    long const read = std::strtol(argv[4], nullptr, 10);
    int const options = static_cast<int>(std::clamp<long>(read, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
    bool const flag = std::strtol(argv[5], nullptr, 10) != 0;
    return convert_model_to_e3d(argv[2], argv[3], options, flag) ? exit_code::success : exit_code::failure;
}
