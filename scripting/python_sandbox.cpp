// The screen scripts' sandbox: refused audit events, checked in the interpreter's own thread.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/python_sandbox.h"

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/logs.h"
#include "scripting/python_text.h"

namespace {

constexpr std::array<std::string_view, 28> refused_events{
    // files
    "os.remove", "os.rmdir", "os.rename", "os.mkdir", "os.chmod", "os.chown", "os.truncate", "os.link",
    "os.symlink", "shutil.rmtree",
    // processes and the host
    "os.system", "os.exec", "os.posix_spawn", "os.spawn", "os.fork", "os.forkpty", "os.kill", "os.killpg",
    "subprocess.Popen", "os.chdir", "os.putenv", "os.unsetenv",
    // network
    "socket.__new__", "socket.getaddrinfo", "socket.gethostbyname", "socket.gethostbyaddr", "socket.getnameinfo",
    // native code
    "ctypes.dlopen"};

// Reached only through their own extension modules: the C types, and the fork behind subprocess,
// which raises no event of its own.
constexpr std::array<std::string_view, 2> refused_modules{"_ctypes", "_posixsubprocess"};

PyObject *argument(PyObject *args, Py_ssize_t index) {
    return args != nullptr && PyTuple_Check(args) && PyTuple_GET_SIZE(args) > index ? PyTuple_GET_ITEM(args, index)
                                                                                       : nullptr;
}

// "open" of a path (a descriptor is how start-up opens the standard streams) for writing in any form.
bool writes_a_file(PyObject *args) {
    auto *const path = argument(args, 0);
    if (path == nullptr || PyLong_Check(path)) {
        return false;
    }
    if (auto *const mode = argument(args, 1); mode != nullptr && PyUnicode_Check(mode)) {
        auto const text = python_utf8(mode);
        if (text.find_first_of("wax+") != std::string::npos) {
            return true;
        }
    }
    if (auto *const flags = argument(args, 2); flags != nullptr && PyLong_Check(flags)) {
        auto const value = PyLong_AsLong(flags);
        if (value == -1 && PyErr_Occurred() != nullptr) {
            PyErr_Clear();
            return true;
        }
        return (value & (O_WRONLY | O_RDWR | O_APPEND | O_CREAT | O_TRUNC)) != 0;
    }
    return false;
}

bool inside(std::filesystem::path const &file, std::filesystem::path const &folder) {
    std::error_code error;
    auto const real_file = std::filesystem::weakly_canonical(file, error);
    auto const real_folder = std::filesystem::weakly_canonical(folder, error);
    if (error || real_folder.empty()) {
        return false;
    }
    auto const [folder_end, file_at] =
        std::mismatch(real_folder.begin(), real_folder.end(), real_file.begin(), real_file.end());
    return folder_end == real_folder.end();
}

// The extension-module load names its file before the library is opened; the standard library's own
// modules sit under the base prefix.
bool imports_foreign_code(PyObject *args) {
    auto *const name = argument(args, 0);
    if (name != nullptr && PyUnicode_Check(name)) {
        auto const text = python_utf8(name);
        for (auto const refused : refused_modules) {
            if (text == refused) {
                return true;
            }
        }
    }
    auto *const file = argument(args, 1);
    if (file == nullptr || !PyUnicode_Check(file)) {
        return false;
    }
    auto *const base = PySys_GetObject("base_prefix");
    return base == nullptr || !PyUnicode_Check(base) || !inside(python_utf8(file), python_utf8(base));
}

// Commands and paths reach the events as bytes once converted: their own text, not "b'...'".
std::string argument_text(PyObject *value) {
    if (value == nullptr) {
        return {};
    }
    if (PyBytes_Check(value)) {
        return std::string(PyBytes_AS_STRING(value), static_cast<std::size_t>(PyBytes_GET_SIZE(value)));
    }
    return python_text(value);
}

bool refused(std::string_view event, PyObject *args) {
    if (event == "open") {
        return writes_a_file(args);
    }
    if (event == "import") {
        return imports_foreign_code(args);
    }
    for (auto const name : refused_events) {
        if (event == name) {
            return true;
        }
    }
    return false;
}

int audit_hook(char const *event, PyObject *args, void *) {
    if (!refused(event, args)) {
        return 0;
    }
    report_error(std::string("Python Interpreter: refused ") + event + " " + argument_text(argument(args, 0)),
                 log_types::generic);
    PyErr_Format(PyExc_PermissionError, "%s is not allowed for screen scripts", event);
    return -1;
}

} // namespace

bool install_python_sandbox() { return PySys_AddAuditHook(audit_hook, nullptr) == 0; }
