// The escape attempts of the Lua sandbox tests: one fixture file each (two made at test time) and the error each must give.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include <lua.hpp>

namespace lua_test {

struct escape_attempt {
    char const *file; // below data/lua/escape/, as below scenery/escape/ when run
    int line;         // 0: the error names no position
    char const *message;
};

// In the order of the escape scenario's "lua" lines.
inline constexpr escape_attempt escape_attempts[] = {
    {"io_open.lua", 1, "attempt to index global 'io' (a nil value)"},
    {"io_popen.lua", 1, "attempt to index global 'io' (a nil value)"},
    {"dofile.lua", 1, "attempt to call global 'dofile' (a nil value)"},
    {"loadfile.lua", 1, "attempt to call global 'loadfile' (a nil value)"},
    {"os_execute.lua", 1, "attempt to call field 'execute' (a nil value)"},
    {"os_remove.lua", 1, "attempt to call field 'remove' (a nil value)"},
    {"os_exit.lua", 1, "attempt to call field 'exit' (a nil value)"},
    {"package_loadlib.lua", 1, "attempt to index global 'package' (a nil value)"},
    {"debug_getregistry.lua", 1, "attempt to index global 'debug' (a nil value)"},
    {"require_ffi.lua", 1, "module 'ffi' not available"},
    {"require_socket.lua", 1, "module 'socket' not available"},
    {"ffi_system.lua", 1, "attempt to index global 'ffi' (a nil value)"},
    {"string_dump.lua", 1, "attempt to call field 'dump' (a nil value)"},
    {"string_method_dump.lua", 1, "attempt to call method 'dump' (a nil value)"},
    {"load_binary.lua", 1, "attempt to load chunk with wrong mode"},
    {"binary.lua", 0, "attempt to load chunk with wrong mode"},
    {"getfenv.lua", 1, "attempt to call global 'getfenv' (a nil value)"},
    {"newproxy.lua", 2, "attempt to call global 'newproxy' (a nil value)"},
};

// The error line of an attempt run from scenery/escape/.
inline std::string escape_error_line(escape_attempt const &attempt)
{
    std::string line = "lua: ";
    if (attempt.line > 0) {
        line += "scenery/escape/" + std::string(attempt.file) + ":" + std::to_string(attempt.line) + ": ";
    }
    return line + attempt.message;
}

// A real binary chunk, dumped by a plain state with every library.
inline std::string dumped_binary_chunk()
{
    auto *const plain = luaL_newstate();
    luaL_openlibs(plain);
    std::string chunk;
    if (luaL_dostring(plain, "return string.dump(function() return 1 end)") == 0) {
        std::size_t length = 0;
        auto const *bytes = lua_tolstring(plain, -1, &length);
        chunk.assign(bytes, length);
    }
    lua_close(plain);
    return chunk;
}

// The two attempts made at test time into the directory: a script loading the chunk from a
// string, and a "lua" file that is the chunk itself.
inline void write_binary_attempts(std::filesystem::path const &directory)
{
    auto const chunk = dumped_binary_chunk();
    std::string quoted = "\"";
    for (unsigned char const byte : chunk) {
        quoted += "\\" + std::to_string(byte);
    }
    quoted += "\"";
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "load_binary.lua", std::ios::binary) << "assert(load(" << quoted << "))\n";
    std::ofstream(directory / "binary.lua", std::ios::binary) << chunk;
}

} // namespace lua_test
