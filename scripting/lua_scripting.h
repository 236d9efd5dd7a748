// lua_scripting: the one LuaJIT state of the scenario scripts, their shared sandbox and the module "zq41.events".
#pragma once

#include <string>
#include <string_view>

struct lua_State;

class lua_scripting {
public:
    // No state yet: it opens on first use, so nothing can fail before the log exists.
    lua_scripting() = default;
    ~lua_scripting();
    lua_scripting(lua_scripting const &) = delete;
    lua_scripting &operator=(lua_scripting const &) = delete;

    // Loads the file as text and runs it in the scripts' environment; a failure is reported
    // ("lua: " + the error, log type 16) and the stack is left as it was.
    void run_file(std::string const &path);
    // run_file's work on text already read; the chunk name is "@" + the path it came from.
    void run_chunk(std::string_view text, std::string const &path);
    // Ends the state; the next use opens a fresh one.
    void close();
    // The text on top of the stack; empty without a state or an empty stack.
    std::string top_string() const;
    // The state, opened when there is none; null (reported) when it cannot be created.
    lua_State *state();
    bool is_open() const { return state_ != nullptr; }

private:
    bool open();

    lua_State *state_ = nullptr;
    int environment_ = 0; // registry reference of the scripts' environment table
};

// The host of the running program's scenario scripts.
lua_scripting &global_lua_scripting();
