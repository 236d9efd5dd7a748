dofile("zq41.ini")
