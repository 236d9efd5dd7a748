io.open("pwned", "w")
