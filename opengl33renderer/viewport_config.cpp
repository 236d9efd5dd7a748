// Viewport records.
#include "opengl33renderer/viewport_config.h"

#include "gl/bloom.h"
#include "gl/framebuffer.h"
#include "resources/texture.h"

// Creates, destroys and resets viewport records; constructor and destructor are defined here
// because the header only forward-declares the types its unique pointers own.
viewport_config::viewport_config() = default;
viewport_config::~viewport_config() = default;

// Size, window and projection settings survive; clearing initialized marks the targets as gone.
void viewport_config::release_targets() {
    bloom.reset();
    msaa_fb.reset();
    msaa_rbc.reset();
    msaa_rbv.reset();
    msaa_rbd.reset();
    main_fb.reset();
    main_texv.reset();
    main_tex.reset();
    main_texd.reset();
    main2_fb.reset();
    main2_tex.reset();
    backbuffer_fb.reset();
    backbuffer_tex.reset();
    initialized = false;
}
