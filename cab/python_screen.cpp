// python_screen: out of line, where the texture and the viewer are complete types.
#include "cab/python_screen.h"

#include "resources/texture.h"
#include "scripting/python_screen_viewer.h"

python_screen::python_screen() = default;
python_screen::~python_screen() = default;
python_screen::python_screen(python_screen &&) noexcept = default;
python_screen &python_screen::operator=(python_screen &&) noexcept = default;
