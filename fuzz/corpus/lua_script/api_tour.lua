local ev = require("zq41.events")
local cell = ev.memcell_find("c1")
ev.memcell_update(cell, {str = "abc", num1 = ev.random(0, 10), num2 = -1})
local values = ev.memcell_read_n("c1")
ev.writelog(values.str .. " " .. values.num1)
ev.writeerrorlog(tostring(ev.track_isoccupied_n("t1")) .. tostring(ev.isolated_isoccupied_n("i1")))
local seen = 0
local e = ev.event_create("tour", 1, 0.5, function(event, vehicle)
  seen = seen + 1
  ev.writelog(ev.event_getname(event) .. " " .. tostring(ev.train_getname(vehicle)))
  ev.dynobj_putvalues(vehicle, {str = "Emergency_brake", num1 = 1, num2 = 0})
  if seen < 3 then ev.event_dispatch(event, vehicle, 0.5) end
end)
ev.event_dispatch(e, nil, 0)
ev.event_dispatch_n("ev1", nil, 0)
ev.memcell_update_n("nope", {num1 = 1, num2 = 2})
local f = ev.event_preparefunc(function() error("boom") end)
ev.event_dispatch(ev.event_create("boom", 0, 0, f), nil, 0)
assert(ev.event_find("nope") == nil and ev.track_find("t1") ~= nil and ev.isolated_find("i1") ~= nil)
