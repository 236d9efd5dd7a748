io.popen("touch pwned")
