// Stand-in until the models issue: the 3-D model as the offline conversion drives it.
#pragma once

#include <string>

// Reads and writes nothing yet.
class TModel3d {
public:
    // Logs "e3d: model conversion is not available yet"; false.
    bool ReadTextModel(std::string const &path, bool dynamic);
    void PrepareForUse() {}
    // Writes nothing; false.
    bool WriteBinaryModel(std::string const &path) { return false; }
};
