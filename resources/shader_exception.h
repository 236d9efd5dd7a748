// The error that shader and program creation raise; its text is the compiler's or linker's report.
#pragma once

#include <stdexcept>

namespace gl {

class shader_exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace gl
