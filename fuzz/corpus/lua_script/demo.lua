-- The demo scenario's script: every 5 s of scenario time the cell "lua_counter" counts one tick.
local events = require("zq41.events")

events.writelog("demo script ready")

local counter = events.memcell_find("lua_counter")
local tick = events.event_create("lua_tick", 5, 0, function(event)
  local values = events.memcell_read(counter)
  events.memcell_update(counter, {str = "tick", num1 = values.num1 + 1, num2 = values.num2})
  events.event_dispatch(event, nil, 0)
end)
events.event_dispatch(tick, nil, 0)
