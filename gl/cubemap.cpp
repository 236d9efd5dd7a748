// Cube-map textures.
#include "gl/cubemap.h"

#include <glad/gl.h>

#include "resources/texture.h"

namespace gl {

// Wraps a cube-map texture whose wrap modes are clamped at creation, so that filtering doesn't
// wrap round a face's edges. Storage must be allocated before it can be rendered to or given
// mipmaps; setup calls leave no cube map bound, while bind() leaves this one on its unit and
// reports it to the texture cache.
cubemap::cubemap() {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

cubemap::~cubemap() {
    // The cache has to drop the name, because GL may give it to a later texture.
    opengl_texture::note_deleted(id);
    glDeleteTextures(1, &id);
}

void cubemap::allocate(std::uint32_t internal_format, int width, int height, std::uint32_t format,
                       std::uint32_t type) {
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    for (GLenum face = 0; face < 6; ++face) {
        // The six face enumerators are consecutive, from positive X to negative Z.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(internal_format), width, height, 0,
                     format, type, nullptr);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void cubemap::bind(std::uint32_t unit) {
    // through the texture cache's unit record, which every texture bind keeps current
    opengl_texture::select_unit(static_cast<int>(unit - GL_TEXTURE0));
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    opengl_texture::note_direct_bind(id);
}

void cubemap::generate_mipmaps() {
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    // GL refuses this unless all six faces have square level 0 images of the same size and format.
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

} // namespace gl
