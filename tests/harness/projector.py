"""Where the board's controls land in the projector view: the form's places
times the view's factor, from the corner of the stage centred on the screen."""


class View:
    """The view of a board whose client area is (cw, ch) on a screen (x, y, w, h)."""

    def __init__(self, client, screen):
        cw, ch = client
        sx, sy, sw, sh = screen
        self.factor = min(sw / cw, sh / ch)
        self.width, self.height = round(cw * self.factor), round(ch * self.factor)
        self.left = sx + (sw - self.width) // 2
        self.top = sy + (sh - self.height) // 2

    def at(self, x, y):
        """The screen point of a point of the client area."""
        return self.left + round(x * self.factor), self.top + round(y * self.factor)

    def rect(self, x, y, w, h):
        left, top = self.at(x, y)
        right, bottom = self.at(x + w, y + h)
        return left, top, right - left, bottom - top
