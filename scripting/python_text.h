// Texts between the program (8-bit Windows-1250) and the embedded interpreter (str).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <string_view>

// A str from program text; bytes Windows-1250 leaves undefined become U+FFFD. New reference.
PyObject *python_string(std::string_view text);
// The UTF-8 of a str; empty (no error left pending) for anything else.
std::string python_utf8(PyObject *text);
// str(object) as program text, characters outside Windows-1250 as '?'; empty when it fails.
std::string python_text(PyObject *object);
