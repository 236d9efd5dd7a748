loadfile("zq41.ini")
