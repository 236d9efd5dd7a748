// Reading a device's bindings file line by line.
#pragma once

#include <functional>
#include <string>

namespace input {

// Hands each line of the file, lower-cased, to `line`; false when there is no such file (no error:
// the defaults stay) or it cannot be read.
bool read_binding_lines(char const *file_name, std::function<void(std::string const &)> const &line);

} // namespace input
