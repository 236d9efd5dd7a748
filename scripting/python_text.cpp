// Conversions through the interpreter's own Windows-1250 codec.
#include "scripting/python_text.h"

// Converts between cp1250 program text and interpreter strings, with "replace" standing in for
// characters that cannot be converted. The two functions returning std::string clear the
// interpreter's error on failure and give an empty text.
PyObject *python_string(std::string_view text) {
    return PyUnicode_Decode(text.data(), static_cast<Py_ssize_t>(text.size()), "cp1250", "replace");
}

std::string python_utf8(PyObject *text) {
    Py_ssize_t size = 0;
    char const *bytes = text != nullptr && PyUnicode_Check(text) ? PyUnicode_AsUTF8AndSize(text, &size) : nullptr;
    if (bytes == nullptr) {
        PyErr_Clear();
        return {};
    }
    // Copied because the UTF-8 buffer belongs to the str object.
    return std::string(bytes, static_cast<std::size_t>(size));
}

std::string python_text(PyObject *object) {
    PyObject *const text = object != nullptr ? PyObject_Str(object) : nullptr;
    PyObject *const encoded = text != nullptr ? PyUnicode_AsEncodedString(text, "cp1250", "replace") : nullptr;
    std::string result;
    if (encoded != nullptr) {
        result.assign(PyBytes_AS_STRING(encoded), static_cast<std::size_t>(PyBytes_GET_SIZE(encoded)));
    } else {
        PyErr_Clear();
    }
    // Released only after the bytes have been copied; either may be null here.
    Py_XDECREF(encoded);
    Py_XDECREF(text);
    return result;
}
