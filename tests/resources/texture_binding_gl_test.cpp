// Binding, release and render targets on a real GL context.
#include "texture_gl_support.h"

#include <algorithm>
#include <string>

#include "../core/test_support.h"
#include "core/logs.h"
#include "resources/texture_cache.h"
#include "scripting/python_value_set.h"

namespace {

std::array<std::uint8_t, 16> const grey_2x2{90, 90, 90, 255, 90, 90, 90, 255, 90, 90, 90, 255, 90, 90, 90, 255};

// The counters show whether a bind reached the driver or was skipped because the unit already held
// the texture.
struct call_counts {
    int bind_texture = 0;
    int bind_texture_unit = 0;
    int active_texture = 0;
    int total() const { return bind_texture + bind_texture_unit + active_texture; }
};
// GL entry points are plain function pointers and carry no object with them, so the counts and the
// saved pointers have to be globals.
call_counts calls;
PFNGLBINDTEXTUREPROC real_bind_texture = nullptr;
PFNGLBINDTEXTUREUNITPROC real_bind_texture_unit = nullptr;
PFNGLACTIVETEXTUREPROC real_active_texture = nullptr;

void GLAD_API_PTR counted_bind_texture(GLenum target, GLuint name) {
    ++calls.bind_texture;
    real_bind_texture(target, name);
}
void GLAD_API_PTR counted_bind_texture_unit(GLuint unit, GLuint name) {
    ++calls.bind_texture_unit;
    real_bind_texture_unit(unit, name);
}
void GLAD_API_PTR counted_active_texture(GLenum unit) {
    ++calls.active_texture;
    real_active_texture(unit);
}

// picture() makes cache entries, the tests bind them to units, and wrap() and unwrap() swap GL's
// bind functions for counting ones around the part being measured.
class texture_binding : public texture_gl::context {
protected:
    void SetUp() override {
        texture_gl::context::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so it has to be
        // checked here before going on without a context.
        if (HasFatalFailure()) {
            return;
        }
        // The cache reads its time through this lambda, so a test moves the clock by assigning to
        // now.
        cache = std::make_unique<texture_cache>([this] { return now; });
    }
    void TearDown() override {
        // A test that stops between wrap() and unwrap() would leave the counters installed, so the
        // real functions are put back first. The cache then goes before the base fixture is torn
        // down.
        unwrap();
        cache.reset();
        texture_gl::context::TearDown();
    }

    // A cache entry holding a small picture in memory; the file only has to exist.
    texture_ref picture(std::string const &name) {
        scratch.write(name + ".tga", "x");
        auto const ref = cache->fetch(name, false, GL_SRGB_ALPHA);
        // The pixels are set directly, so the one-byte file is never decoded. The GL object is
        // made later, by the first bind.
        cache->texture(ref)->set_square_rgba(2, grey_2x2.data());
        return ref;
    }
    // Do not call this twice without unwrap() between. The second call would save the counting
    // functions as the real ones, and each would then call itself without end.
    void wrap() {
        real_bind_texture = glad_glBindTexture;
        real_bind_texture_unit = glad_glBindTextureUnit;
        real_active_texture = glad_glActiveTexture;
        glad_glBindTexture = counted_bind_texture;
        glad_glBindTextureUnit = counted_bind_texture_unit;
        glad_glActiveTexture = counted_active_texture;
        calls = {};
    }
    void unwrap() {
        // A null real_bind_texture means nothing is wrapped, so TearDown may call this again after
        // a test already did.
        if (real_bind_texture != nullptr) {
            glad_glBindTexture = real_bind_texture;
            glad_glBindTextureUnit = real_bind_texture_unit;
            glad_glActiveTexture = real_active_texture;
            real_bind_texture = nullptr;
        }
    }

    // scratch must come before cwd, which is built from its path. Members are destroyed in reverse
    // order, so cwd also goes first.
    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
    std::int64_t now = 1;
    std::unique_ptr<texture_cache> cache;
};

TEST_F(texture_binding, a_texture_made_on_another_unit_does_not_leave_a_stale_binding) {
    ASSERT_TRUE(gl::capabilities().direct_state_access) << "llvmpipe offers direct state access";
    for (auto const direct : {true, false}) {
        // Overriding the capability runs both binding paths on one driver. The ASSERT above makes
        // sure that the direct path really exists there.
        gl::capabilities().direct_state_access = direct;
        opengl_texture::forget_unit_bindings();
        // Each pass needs new names, because the textures must be created during the binds below
        // and those of the first pass already exist.
        auto const a = picture(direct ? "a1" : "a2");
        auto const b = picture(direct ? "b1" : "b2");
        cache->bind_to_unit(0, a);
        cache->bind_to_unit(1, b);
        // Without direct state access, creating b has to bind it somewhere and may displace a on
        // unit 0. If the record of unit 0 still said a, this bind would be skipped and GL would
        // keep the wrong texture.
        cache->bind_to_unit(0, a);
        EXPECT_EQ(texture_gl::bound_on_unit(0), cache->texture(a)->id) << "direct state access " << direct;
        EXPECT_EQ(texture_gl::bound_on_unit(1), cache->texture(b)->id) << "direct state access " << direct;
    }
}

TEST_F(texture_binding, unit_minus_one_and_redundant_binds_make_no_call_and_unbinding_always_does) {
    auto const a = picture("a");
    for (auto const direct : {true, false}) {
        gl::capabilities().direct_state_access = direct;
        // Binding before wrap() keeps the creation of the texture and its first bind out of the
        // counts.
        cache->bind_to_unit(0, a);
        wrap();
        // Units -1 and 12 are expected to be ignored, and the third call repeats what unit 0
        // already holds.
        cache->bind_to_unit(-1, a);
        cache->bind_to_unit(12, a);
        cache->bind_to_unit(0, a);
        EXPECT_EQ(calls.total(), 0) << "direct state access " << direct;

        // Reference 0 unbinds. The second call changes nothing, yet it must still reach GL, hence
        // the count of 2 on whichever path is active.
        cache->bind_to_unit(0, 0);
        cache->bind_to_unit(0, 0);
        EXPECT_EQ(direct ? calls.bind_texture_unit : calls.bind_texture, 2) << "direct state access " << direct;
        EXPECT_EQ(opengl_texture::bound_units[0], 0);
        unwrap();
    }
}

TEST_F(texture_binding, binding_stamps_the_sweep_clock_and_a_release_forgets_the_units) {
    auto const a = picture("a");
    now = 50;
    // The sweep runs at time 50 before the bind, and the bind is then expected to record that time
    // as the last use.
    cache->sweep_unused();
    cache->bind_to_unit(3, a);
    EXPECT_EQ(cache->last_use(a), 50);
    EXPECT_TRUE(cache->texture(a)->is_created);

    // One past idle_limit since the last use makes the texture due for release.
    now = 50 + texture_cache::idle_limit + 1;
    cache->sweep_unused();
    EXPECT_FALSE(cache->texture(a)->is_created);
    EXPECT_EQ(cache->texture(a)->id, -1);
    // -1 means that what the unit holds is unknown, while 0 means nothing is bound. After a sweep
    // releases a texture no unit record may be relied on, so the next bind really calls GL.
    EXPECT_TRUE(std::all_of(opengl_texture::bound_units.begin(), opengl_texture::bound_units.end(),
                            [](auto unit) { return unit == -1; }));
    // kept pixels give the texture back on the next bind
    cache->bind_to_unit(3, a);
    EXPECT_TRUE(cache->texture(a)->is_created);
    EXPECT_EQ(texture_gl::bound_on_unit(3), cache->texture(a)->id);
}

TEST_F(texture_binding, deleting_a_texture_clears_the_units_that_held_its_name) {
    auto const a = picture("a");
    cache->bind_to_unit(2, a);
    auto const name = cache->texture(a)->id;
    ASSERT_EQ(opengl_texture::bound_units[2], name);
    // GL itself resets a unit to 0 when the texture bound there is deleted. The record must
    // follow, or a new texture given the same name would look already bound.
    cache->texture(a)->release_gl_object();
    EXPECT_EQ(opengl_texture::bound_units[2], 0);
}

class texture_release : public texture_gl::context {};

TEST_F(texture_release, pixels_stay_with_sweep_on_and_move_off) {
    global_settings().gfx_resource_sweep = true;
    global_settings().gfx_resource_move = false;
    opengl_texture texture;
    texture.set_square_rgba(2, grey_2x2.data());
    ASSERT_TRUE(texture.make_gl_object(false));
    EXPECT_EQ(texture.pixels.size(), 16u);
    // In these tests data_state is 2 while pixels are held, 0 once they have been handed over and
    // 3 after a refused creation.
    EXPECT_EQ(texture.data_state, 2);
    texture.release_gl_object();
    EXPECT_EQ(texture.pixels.size(), 16u);
}

TEST_F(texture_release, with_move_on_pixels_go_and_compressed_data_is_read_back_compressed) {
    global_settings().gfx_resource_move = true;
    opengl_texture texture;
    texture.name = "red";
    // 0xF800 sets only the five red bits of a 5-6-5 colour. A 4 x 4 picture is a single DXT1 block
    // of 8 bytes.
    texture.pixels = texture_gl::solid_dxt1(0xF800, 4, 4, 1);
    texture.width = texture.height = 4;
    texture.level_count = 1;
    texture.data_format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    texture.data_components = GL_RGB;
    texture.data_state = 2;
    ASSERT_TRUE(texture.make_gl_object(false));
    EXPECT_TRUE(texture.pixels.empty());
    EXPECT_EQ(texture.data_state, 0);

    texture.release_gl_object();
    EXPECT_EQ(texture.id, -1);
    EXPECT_EQ(texture.data_state, 2);
    // The read-back reports the sRGB form of the format, so the second make_gl_object below must
    // accept that one as well as the plain one it was first given.
    EXPECT_EQ(texture.data_format, static_cast<gl_enum>(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
    // Equal bytes show that the blocks were copied back as they were, not unpacked and compressed
    // again.
    EXPECT_EQ(texture.pixels, texture_gl::solid_dxt1(0xF800, 4, 4, 1));

    ASSERT_TRUE(texture.make_gl_object(false));
    auto const texels = texture_gl::read_texels(GL_TEXTURE_2D, 4, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(texels.begin(), texels.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(texture_release, a_cube_map_keeps_its_faces_and_comes_back_whole_with_move_on) {
    global_settings().gfx_resource_move = true;
    opengl_texture cube;
    // The colours follow GL's face order: +X, -X, +Y, -Y, +Z, -Z. With one 8-byte block for each
    // face, pixels holds 48 bytes.
    for (auto const colour : {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF}) {
        auto const face = texture_gl::solid_dxt1(static_cast<std::uint16_t>(colour), 4, 4, 1);
        cube.pixels.insert(cube.pixels.end(), face.begin(), face.end());
    }
    auto const faces = cube.pixels;
    cube.target = GL_TEXTURE_CUBE_MAP;
    cube.width = cube.height = 4;
    cube.level_count = 1;
    cube.data_format = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    cube.data_components = GL_RGB;
    cube.data_state = 2;
    ASSERT_TRUE(cube.make_gl_object(false));
    // Unlike the 2D texture above, a cube map keeps its pixels with move on, so the release has
    // nothing to read back.
    EXPECT_EQ(cube.pixels, faces);
    cube.release_gl_object();
    EXPECT_EQ(cube.id, -1);
    EXPECT_EQ(cube.pixels, faces);
    ASSERT_TRUE(cube.make_gl_object(false));
    // Negative Z is the sixth face, 0x07FF, with all green and blue bits set. Reading the last one
    // shows that the faces kept their order.
    auto const texels = texture_gl::read_texels(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 4, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(texels.begin(), texels.begin() + 4),
              (std::vector<std::uint8_t>{0, 255, 255, 255}));
}

TEST_F(texture_release, plain_data_is_read_back_as_rgba) {
    global_settings().gfx_resource_move = true;
    opengl_texture texture;
    // A row of two RGB pixels is 6 bytes. GL's default unpack alignment of 4 would expect 8 and
    // shift the second row, so the upload has to allow for tight rows.
    texture.pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    texture.width = 2;
    texture.height = 2;
    texture.level_count = 1;
    texture.data_format = texture.data_components = GL_RGB;
    texture.format_hint = GL_RGB;
    texture.data_state = 2;
    ASSERT_TRUE(texture.make_gl_object(false));
    texture.release_gl_object();
    // Data comes back with four channels whatever it went in as: 12 bytes become 16, with 255 as
    // the added alpha.
    EXPECT_EQ(texture.data_format, static_cast<gl_enum>(GL_RGBA));
    EXPECT_EQ(texture.pixels,
              (std::vector<std::uint8_t>{10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255}));
}

TEST_F(texture_release, a_static_texture_is_never_released) {
    opengl_texture texture;
    texture.set_square_rgba(2, grey_2x2.data());
    // The argument true marks the texture as static, which turns the release below into a no-op.
    ASSERT_TRUE(texture.make_gl_object(true));
    auto const name = texture.id;
    texture.release_gl_object();
    EXPECT_EQ(texture.id, name);
    EXPECT_TRUE(texture.is_created);
}

TEST_F(texture_release, a_generated_texture_gets_the_placeholder_and_asks_again_with_its_new_name) {
    global_settings().gfx_resource_move = true;
    opengl_texture texture;
    texture.name = "screen?a=1";
    texture.source_type = "make:";
    texture.fill_placeholder();
    ASSERT_TRUE(texture.make_gl_object(false));
    EXPECT_TRUE(texture.pixels.empty());
    texture.release_gl_object();
    // The pixels were dropped on creation, yet they are not read back from GL: a generated texture
    // is filled with the 2 x 2 RGB placeholder again, 12 bytes of 192.
    EXPECT_TRUE(texture.is_placeholder);
    EXPECT_EQ(texture.pixels, std::vector<std::uint8_t>(12, 192));
    EXPECT_EQ(texture.data_state, 2);
    GLuint taken = 0; // keeps the old name from coming straight back
    glGenTextures(1, &taken);
    ASSERT_TRUE(texture.make_gl_object(false));
    EXPECT_NE(static_cast<GLuint>(texture.id), taken);
    // The request must carry the id of the new object, because the old name was deleted by the
    // release.
    EXPECT_EQ(texture.build_content_request().target->texture_name, static_cast<std::uint32_t>(texture.id));
    glDeleteTextures(1, &taken);
}

class texture_checks : public texture_gl::context {};

TEST_F(texture_checks, a_missing_table_row_or_short_pixels_refuse_the_creation) {
    struct row {
        char const *what;
        gl_enum data_format;
        gl_enum components;
        std::size_t bytes;
    };
    // The first row has enough bytes, so only its format pair can fail. The second is one short of
    // 2 x 2 x 4 = 16. The third has 8 bytes, but even a 2 x 2 DXT5 level takes a whole 16-byte
    // block.
    row const rows[] = {
        {"no row for the data", GL_BGRA, 0, 16},
        {"pixels shorter than the level", GL_RGBA, GL_RGBA, 15},
        {"compressed level cut short", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, 8},
    };
    for (auto const &item : rows) {
        opengl_texture texture;
        texture.name = "broken";
        texture.pixels.assign(item.bytes, 0);
        texture.width = texture.height = 2;
        texture.level_count = 1;
        texture.data_format = item.data_format;
        texture.data_components = item.components;
        texture.data_state = 2;
        EXPECT_FALSE(texture.make_gl_object(false)) << item.what;
        // A refused creation leaves id at 0, while a released texture has -1.
        EXPECT_EQ(texture.id, 0) << item.what;
        EXPECT_EQ(texture.data_state, 3) << item.what;
        EXPECT_FALSE(texture.bind_to_unit(0)) << item.what;
    }
    auto const lines = global_log_sink().recent_lines();
    // Three lines for three textures: the bind after each refusal fails without logging again.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bad texture: failed to load texture \"broken\""), 3);
}

TEST_F(texture_checks, render_targets_get_their_kind_of_storage) {
    opengl_texture depth;
    ASSERT_TRUE(depth.setup_render_target(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, 16, 16, 1, 1, GL_CLAMP_TO_EDGE));
    GLint compare = 0;
    // This queries whatever is bound to GL_TEXTURE_2D, so it relies on the set-up leaving the new
    // texture bound. Depth targets compare by default, as shadow samplers need.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);

    opengl_texture layered;
    // The last five arguments are width, height, layers, samples and wrap mode. More than one
    // layer selects an array texture, and more than one sample a multisampled one.
    ASSERT_TRUE(layered.setup_render_target(GL_RGBA8, GL_RGBA, 8, 8, 3, 1, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(layered.target, static_cast<gl_enum>(GL_TEXTURE_2D_ARRAY));
    EXPECT_EQ(texture_gl::level_parameter(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH), 3);

    opengl_texture multisampled;
    ASSERT_TRUE(multisampled.setup_render_target(GL_RGBA8, GL_RGBA, 8, 8, 1, 4, GL_CLAMP_TO_EDGE));
    EXPECT_EQ(multisampled.target, static_cast<gl_enum>(GL_TEXTURE_2D_MULTISAMPLE));
    EXPECT_EQ(texture_gl::level_parameter(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES), 4);
    // Multisampled textures reject filter and wrap settings with a GL error, so this also shows
    // that none were applied to that target.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // a release drops the storage; the next bind makes it again
    depth.release_gl_object();
    EXPECT_EQ(depth.id, -1);
    // A render target has no pixels to upload, so the bind has to rebuild it from the sizes and
    // formats it was set up with.
    EXPECT_TRUE(depth.bind_to_unit(0));
    EXPECT_GT(depth.id, 0);
}

float legacy_bias = 0.f;
void GLAD_API_PTR record_tex_env(gl_enum, gl_enum, float value) { legacy_bias = value; }

TEST_F(texture_checks, traits_clamp_and_sharpen_through_the_legacy_hook) {
    global_settings().legacy_renderer = true;
    opengl_texture plain;
    plain.set_square_rgba(2, grey_2x2.data());
    // The legacy renderer is on but the hook is still null, so the creation has to test the
    // pointer before calling it.
    EXPECT_TRUE(plain.make_gl_object(false)); // no hook installed: no call

    opengl_texture::legacy_tex_envf = record_tex_env;
    opengl_texture sharp;
    // The two letters act separately: s clamps the S axis only, which leaves T repeating, and #
    // sends a bias of -2 through the hook.
    sharp.traits = "s#";
    sharp.set_square_rgba(2, grey_2x2.data());
    ASSERT_TRUE(sharp.make_gl_object(false));
    // The hook is static and shared between textures, so it is taken out again once the value has
    // been recorded.
    opengl_texture::legacy_tex_envf = nullptr;
    EXPECT_EQ(legacy_bias, -2.f);
    GLint wrap_s = 0;
    GLint wrap_t = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
    EXPECT_EQ(wrap_s, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrap_t, GL_REPEAT);
}

} // namespace
