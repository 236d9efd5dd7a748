// The character walk of a text node: one child per character of the display text, each moved by the advances before it.
#pragma once

#include <functional>
#include <string>

class TSubModel;

namespace gfx {

// Draws the glyph of each character (a character without one is skipped and does not advance), multiplying the
// transform stacks by each drawn glyph's matrix; the stacks are restored after the text.
void walk_glyphs(TSubModel &text_node, std::string const &text, std::function<void(TSubModel *)> const &draw);

} // namespace gfx
