# A test screen whose script fails while it runs.
raise RuntimeError("broken on purpose")
