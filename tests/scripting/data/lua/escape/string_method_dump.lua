("x"):dump()
