# The demo locomotive's cab screen: battery state, a speed bar and the last touch.

import math

BACKGROUND_OFF = (24, 24, 24)
BACKGROUND_ON = (0, 80, 0)
BAR = (255, 176, 0)
MARKER = (255, 255, 255)


class demo_screen(abstractscreenrenderer):
    WIDTH = 50
    HEIGHT = 20

    def __init__(self, lookup_path):
        abstractscreenrenderer.__init__(self, lookup_path)
        self.touch = None

    def get_width(self):
        return self.WIDTH

    def get_height(self):
        return self.HEIGHT

    def render(self, state):
        touches = state.get("touches", [])
        if touches:
            self.touch = touches[-1]
        background = BACKGROUND_ON if state.get("battery", False) else BACKGROUND_OFF
        pixels = bytearray(bytes(background) * (self.WIDTH * self.HEIGHT))
        bar = min(self.WIDTH, int(state.get("velocity", 0.0) // 2))
        for y in range(4):
            for x in range(bar):
                self.put(pixels, x, y, BAR)
        if self.touch is not None:
            u, v = self.touch
            mx = max(0, min(self.WIDTH - 2, math.floor(u * self.WIDTH)))
            my = max(0, min(self.HEIGHT - 2, math.floor(v * self.HEIGHT)))
            for y in (my, my + 1):
                for x in (mx, mx + 1):
                    self.put(pixels, x, y, MARKER)
        return bytes(pixels)

    def put(self, pixels, x, y, colour):
        at = (y * self.WIDTH + x) * 3
        pixels[at:at + 3] = bytes(colour)
