// python_screen: out of line, where the texture is a complete type.
#include "cab/python_screen.h"

#include "resources/texture.h"

python_screen::python_screen() = default;
python_screen::~python_screen() = default;
python_screen::python_screen(python_screen &&) noexcept = default;
python_screen &python_screen::operator=(python_screen &&) noexcept = default;
