require("socket")
