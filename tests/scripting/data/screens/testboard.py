# A test screen for generated textures: 2 x 2 pixels of the grey its "c" parameter gives.


class testboard(abstractscreenrenderer):
    def get_width(self):
        return 2

    def get_height(self):
        return 2

    def render(self, state):
        return bytes([int(state["c"])] * 12)
