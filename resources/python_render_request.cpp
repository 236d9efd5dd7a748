// python_render_request: out of line, where the value set is a complete type.
#include "resources/python_render_request.h"

#include "scripting/python_value_set.h"

python_render_request::python_render_request() = default;
python_render_request::python_render_request(python_render_request &&) noexcept = default;
python_render_request &python_render_request::operator=(python_render_request &&) noexcept = default;
python_render_request::~python_render_request() = default;
