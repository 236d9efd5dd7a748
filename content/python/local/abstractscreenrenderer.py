# The base class of every cab-screen renderer.
#
# A screen names a class; the program runs "<vehicle directory>/<class>.py", else
# "python/local/<class>.py", creates the class once with the directory text and then calls
# render() from its own thread whenever the screen is due.
#
# render(state) receives a dict of the cab's values:
#   float  - measurements ("velocity", pressures, currents ...)
#   int    - counts and positions ("mainctrl_pos", times ...)
#   bool   - switches and lamps ("battery" ...)
#   str    - texts (the screen's parameters, timetable texts)
#   list   - lists of (x, y) float tuples, e.g. "touches": the clicks on the screen since
#            the last render, (0, 0) the bottom-left corner and (1, 1) the top-right one
# It returns a bytes-like object of get_width() * get_height() RGB pixels, 3 bytes each,
# row by row from the bottom: row 0 is the picture's bottom line.
#
# Screen scripts come with downloaded vehicles, so they may read files but not write them,
# start programs, use the network or load native code: such a call raises PermissionError.


class abstractscreenrenderer:
    def __init__(self, lookup_path):
        self.lookup_path = lookup_path

    def render(self, state):
        return bytes(self.get_width() * self.get_height() * 3)

    def get_width(self):
        return 1

    def get_height(self):
        return 1
