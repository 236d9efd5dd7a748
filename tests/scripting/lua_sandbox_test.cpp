// The scenario scripts' sandbox: every escape attempt fails with its error, nothing on disk changes, and what scripts keep still works.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripting/lua_scripting.h"
#include "tests/core/test_support.h"
#include "tests/scripting/lua_escapes.h"
#include "tests/scripting/lua_test_support.h"

namespace {

namespace fs = std::filesystem;
using lua_test::lines_starting;

// Runs the attempts of lua_escapes.h in a scratch directory and compares the error log with the
// table's expected lines. SetUp builds on the base fixture: it lays out a settings file, a copy of
// the stored escape scripts and the two binary ones made at test time. The tests then go through
// run_file with paths relative to that directory, which is why the expected messages begin with
// scenery/escape/. After the escapes, expect_disk_unchanged looks for traces on disk. The last
// test is the counterpart: it asserts what scripts may still use and which globals must be nil.
class lua_sandbox : public lua_test::lua_host_test {
protected:
    void SetUp() override
    {
        lua_host_test::SetUp();
        scratch.write("zq41.ini", settings_text);
        // The parent has to exist first: a recursive fs::copy makes the target directory itself,
        // but not the directories above it.
        fs::create_directories(scratch.path() / "scenery");
        fs::copy(lua_test::fixture_directory / "escape", scratch.path() / "scenery" / "escape",
                 fs::copy_options::recursive);
        lua_test::write_binary_attempts(scratch.path() / "scenery" / "escape");
    }

    // Nothing written, removed or started: the working directory holds what it held.
    void expect_disk_unchanged() const
    {
        EXPECT_FALSE(fs::exists(scratch.path() / "pwned"));
        EXPECT_FALSE(fs::exists(scratch.path() / "scenery" / "pwned"));
        EXPECT_EQ(test_support::read_file(scratch.path() / "zq41.ini"), settings_text);
    }

    static constexpr char settings_text[] = "width 640\n";
};

// The attempts share one Lua state, as nothing closes it between files, so an attempt that damaged
// the state would also spoil the ones after it.
TEST_F(lua_sandbox, every_escape_attempt_fails_with_its_error_and_the_next_file_runs)
{
    std::vector<std::string> expected;
    for (auto const &attempt : lua_test::escape_attempts) {
        SCOPED_TRACE(attempt.file);
        // The error log grows through the whole loop, so the count before the run is what shows
        // that this attempt added exactly one line. The ASSERT on it also guards back() against an
        // empty list.
        auto const before = lua_errors().size();
        global_lua_scripting().run_file(std::string("scenery/escape/") + attempt.file);
        auto const errors = lua_errors();
        ASSERT_EQ(errors.size(), before + 1);
        // For newproxy.lua this is "lua: scenery/escape/newproxy.lua:2: attempt to call global
        // 'newproxy' (a nil value)"; for binary.lua, whose line is 0, it is "lua: attempt to load
        // chunk with wrong mode".
        EXPECT_EQ(errors.back(), lua_test::escape_error_line(attempt));
        expected.push_back(errors.back());
    }
    // one line each, in both logs, and the process and the state go on
    EXPECT_EQ(lines_starting(log_lines(), "lua: "), expected);
    run("x = 1\n", "good.lua");
    EXPECT_EQ(lua_errors().size(), expected.size());
    expect_disk_unchanged();
}

TEST_F(lua_sandbox, a_handler_that_tries_an_escape_is_reported_on_every_run)
{
    global_lua_scripting().run_file("scenery/escape/handler_require.lua");
    // Twelve frames make 6 s, so a handler that runs about once a second has ample time for the
    // three reports asked for below. The bound is a minimum because the exact count depends on the
    // handler's timing.
    for (int frame = 0; frame < 12; ++frame) { // 0.5 s each; the handler runs every second or so
        lua_test::run_frame();
    }
    auto const errors = lua_errors();
    ASSERT_GE(errors.size(), 3u);
    for (auto const &line : errors) {
        EXPECT_EQ(line, "lua: scenery/escape/handler_require.lua:4: module 'ffi' not available");
    }
    expect_disk_unchanged();
}

TEST_F(lua_sandbox, scripts_keep_the_listed_libraries_text_loading_and_the_module)
{
    run(R"lua(
local events = require("zq41.events")
assert(type(events.event_create) == "function")
assert(require("zq41.events") == events)
for _, name in ipairs({"assert", "error", "ipairs", "next", "pairs", "pcall", "xpcall", "select", "tonumber",
                       "tostring", "type", "unpack", "rawequal", "rawget", "rawset", "setmetatable",
                       "getmetatable", "collectgarbage", "print"}) do
  assert(type(_G[name]) == "function", name)
end
assert(type(_VERSION) == "string")
for _, name in ipairs({"clock", "date", "time", "difftime"}) do assert(type(os[name]) == "function", name) end
for _, name in ipairs({"getenv", "rename", "tmpname", "setlocale"}) do assert(os[name] == nil, name) end
for _, name in ipairs({"io", "debug", "ffi", "jit", "package", "module", "dofile", "loadfile", "getfenv",
                       "setfenv", "newproxy", "gcinfo"}) do
  assert(_G[name] == nil, name)
end
assert(string.format("%d", 5) == "5" and ("ab"):upper() == "AB" and table.concat({1, 2}, ",") == "1,2")
assert(math.floor(2.5) == 2 and bit.band(6, 3) == 2 and coroutine.wrap(function() return 7 end)() == 7)
-- text chunks load into the shared environment unless given their own
seen = 4
assert(load("return seen")() == 4 and loadstring("return seen + 1")() == 5)
assert(load("return seen", "own", "t", {seen = 9})() == 9)
events.writelog("kept")
)lua");
    // A failed assert ends the script and lands here, with the missing name as its message where
    // the loops pass one. The "kept" line is the script's last statement, so finding it once shows
    // that the script ran to its end.
    EXPECT_EQ(lua_errors(), std::vector<std::string>{});
    EXPECT_EQ(lines_starting(log_lines(), "lua: log: kept").size(), 1u);
}

} // namespace
