os.remove("zq41.ini")
