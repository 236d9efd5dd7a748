// The model stand-in: the offline conversion has no model reader yet.
#include "resources/model3d.h"

#include "core/logs.h"

bool TModel3d::ReadTextModel(std::string const &, bool) {
    write_log("e3d: model conversion is not available yet");
    return false;
}
