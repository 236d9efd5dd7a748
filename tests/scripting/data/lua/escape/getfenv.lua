local io = getfenv(0).io
