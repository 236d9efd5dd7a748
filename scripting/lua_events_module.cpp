// The module "zq41.events": its Lua source and its loader.
#include "scripting/lua_events_module.h"

#include <cstring>

#include <lua.hpp>

#include "scripting/lua_error_report.h"

namespace {

// Runs with the host's require and ffi; scripts see only the table it returns. The exports'
// null texts become nil (ffi.string of a null pointer would crash) and their null objects nil.
constexpr char const module_source[] = R"lua(
local report = ...
local ffi = require("ffi")
ffi.cdef[[
typedef struct basic_event TEvent;
typedef struct TTrack TTrack;
typedef struct TIsolated TIsolated;
typedef struct TDynamicObject TDynamicObject;
typedef struct TMemCell TMemCell;
typedef struct memcell_values { const char *str; double num1; double num2; } memcell_values;
typedef void (*zq41_event_handler)(TEvent *event, TDynamicObject *activator);
TEvent *scriptapi_event_create(const char *name, double delay, double randomdelay, zq41_event_handler handler);
TEvent *scriptapi_event_find(const char *name);
const char *scriptapi_event_getname(TEvent *event);
void scriptapi_event_dispatch(TEvent *event, TDynamicObject *activator, double delay);
TTrack *scriptapi_track_find(const char *name);
bool scriptapi_track_isoccupied(TTrack *track);
TIsolated *scriptapi_isolated_find(const char *name);
bool scriptapi_isolated_isoccupied(TIsolated *circuit);
const char *scriptapi_train_getname(TDynamicObject *vehicle);
void scriptapi_dynobj_putvalues(TDynamicObject *vehicle, const char *text, double num1, double num2);
TMemCell *scriptapi_memcell_find(const char *name);
memcell_values scriptapi_memcell_read(TMemCell *cell);
void scriptapi_memcell_update(TMemCell *cell, const char *text, double num1, double num2);
double scriptapi_random(double a, double b);
void scriptapi_writelog(const char *text);
void scriptapi_writeerrorlog(const char *text);
]]
local C = ffi.C
local pcall, type = pcall, type

local function text_of(pointer)
  if pointer == nil then return nil end
  return ffi.string(pointer)
end

local function object_of(pointer)
  if pointer == nil then return nil end
  return pointer
end

-- An error leaving an ffi callback would leave values on the stack each time: it is caught here.
-- Called by preparefunc or event_create only: a failure (the state's callback slots are used up)
-- names the script's line that called them.
local function cast_handler(f)
  local ok, result = pcall(ffi.cast, "zq41_event_handler", function(event, activator)
    if activator == nil then activator = nil end
    local ran, message = pcall(f, event, activator)
    if not ran then report(message) end
  end)
  if not ok then error((tostring(result):gsub("^[^:]*:%d+: ", "")), 3) end
  return result
end

-- A script gets a token for its prepared handler, never the callback itself: with that it could
-- put back an unguarded function (set) or free one an event still calls (free). A table, since
-- ffi turns a userdata into a pointer to its bytes. Freeing is the module's job; a callback lives
-- as long as the state, since an event may hold it after its token is gone.
local prepared = setmetatable({}, {__mode = "k"})

local function preparefunc(f)
  local token = {}
  prepared[token] = cast_handler(f)
  return token
end

local function event_create(name, delay, randomdelay, handler)
  local made = nil
  if type(handler) == "function" then
    made = cast_handler(handler)
    handler = made
  elseif prepared[handler] ~= nil then
    handler = prepared[handler]
  end
  local event = object_of(C.scriptapi_event_create(name, delay, randomdelay, handler))
  if event == nil and made ~= nil then made:free() end
  return event
end

local function event_find(name) return object_of(C.scriptapi_event_find(name)) end
local function track_find(name) return object_of(C.scriptapi_track_find(name)) end
local function memcell_find(name) return object_of(C.scriptapi_memcell_find(name)) end
local function isolated_find(name) return object_of(C.scriptapi_isolated_find(name)) end

local function event_dispatch(event, activator, delay)
  C.scriptapi_event_dispatch(event, activator, delay)
end

local function memcell_read(cell)
  local values = C.scriptapi_memcell_read(cell)
  return {str = text_of(values.str), num1 = values.num1, num2 = values.num2}
end

local function memcell_update(cell, t)
  C.scriptapi_memcell_update(cell, t.str, t.num1, t.num2)
end

local function dynobj_putvalues(vehicle, t)
  C.scriptapi_dynobj_putvalues(vehicle, t.str, t.num1, t.num2)
end

local module = {
  event_create = event_create,
  event_preparefunc = preparefunc,
  event_find = event_find,
  event_getname = function(event) return text_of(C.scriptapi_event_getname(event)) end,
  event_dispatch = event_dispatch,
  event_dispatch_n = function(name, activator, delay)
    event_dispatch(C.scriptapi_event_find(name), activator, delay)
  end,
  track_find = track_find,
  track_isoccupied = C.scriptapi_track_isoccupied,
  track_isoccupied_n = function(name) return C.scriptapi_track_isoccupied(C.scriptapi_track_find(name)) end,
  isolated_find = isolated_find,
  isolated_isoccupied = C.scriptapi_isolated_isoccupied,
  isolated_isoccupied_n = function(name)
    return C.scriptapi_isolated_isoccupied(C.scriptapi_isolated_find(name))
  end,
  train_getname = function(vehicle) return text_of(C.scriptapi_train_getname(vehicle)) end,
  dynobj_putvalues = dynobj_putvalues,
  memcell_find = memcell_find,
  memcell_read = memcell_read,
  memcell_read_n = function(name) return memcell_read(C.scriptapi_memcell_find(name)) end,
  memcell_update = memcell_update,
  memcell_update_n = function(name, t) memcell_update(C.scriptapi_memcell_find(name), t) end,
  random = C.scriptapi_random,
  writelog = C.scriptapi_writelog,
  writeerrorlog = C.scriptapi_writeerrorlog,
}
return module
)lua";

} // namespace

int load_events_module(lua_State *state)
{
    if (luaL_loadbuffer(state, module_source, std::strlen(module_source), "=zq41.events") != 0) {
        report_lua_error(lua_value_text(state, -1));
        return 0;
    }
    lua_pushcfunction(state, report_lua_error_from_script);
    if (lua_pcall(state, 1, 1, 0) != 0) {
        report_lua_error(lua_value_text(state, -1));
        return 0;
    }
    return 1;
}
