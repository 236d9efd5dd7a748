# A test screen that runs the "code" text it is given; its picture is a text (one character a byte,
# three bytes a pixel, one row) unless the code sets "result".
import os
import sys
import time


class runner(abstractscreenrenderer):
    def __init__(self, lookup_path):
        abstractscreenrenderer.__init__(self, lookup_path)
        self.renders = 0
        self.size = (1, 1)

    def get_width(self):
        return self.size[0]

    def get_height(self):
        return self.size[1]

    def picture_of(self, text):
        data = text.encode("utf-8")
        data += b"\0" * (-len(data) % 3)
        self.size = (len(data) // 3, 1)
        return data

    def render(self, state):
        self.renders += 1
        scope = {"state": state, "screen": self, "result": None, "os": os, "sys": sys, "time": time}
        exec(state.get("code", ""), scope)
        if scope["result"] is not None:
            return scope["result"]
        return self.picture_of(scope.get("text", "renders=%d" % self.renders))
