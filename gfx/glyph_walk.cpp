// The character walk of a text node.
#include "gfx/glyph_walk.h"

#include "gfx/transform_stacks.h"
#include "resources/submodel.h"

namespace gfx {

void walk_glyphs(TSubModel &text_node, std::string const &text, std::function<void(TSubModel *)> const &draw) {
    if (text.empty()) {
        return;
    }
    auto &stacks = global_transform_stacks();
    // the pen's advances end with the text, also under a text node without a transform of its own
    stacks.push();
    for (char const character : text) {
        auto *glyph = text_node.Glyph(static_cast<unsigned char>(character));
        if (glyph == nullptr) {
            continue;
        }
        draw(glyph);
        if (glyph->matrix != nullptr) {
            stacks.multiply(*glyph->matrix);
        }
    }
    stacks.pop();
}

} // namespace gfx
