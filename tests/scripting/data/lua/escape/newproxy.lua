local events = require("zq41.events")
events.track_isoccupied(newproxy(true))
