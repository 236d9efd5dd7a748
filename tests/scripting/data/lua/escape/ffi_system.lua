ffi.C.system("touch pwned")
