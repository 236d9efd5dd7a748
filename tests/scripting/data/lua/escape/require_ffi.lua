require("ffi")
