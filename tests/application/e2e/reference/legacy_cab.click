dirkey: 120 447
desk: 320 290
