// The vertex-array geometry bank on a real context: layout, lazy uploads, drops, counts, the no-base-vertex path and out of memory.
#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "gfx/geometry_bank.h"
#include "gl/buffer.h"
#include "gl/capabilities.h"
#include "gl/program.h"
#include "gl/shader.h"
#include "gl/shader_source.h"
#include "gl_gfx_support.h"
#include "opengl33renderer/opengl33_vaogeometrybank.h"
#include "tests/support/gl_window.h"
#include "tests/support/log_capture.h"

namespace {

using gfx::opengl33_vaogeometrybank;
using gfx_test::counted;

// The colour travels in the normal, which the shader in the base-vertex test reads at location 1
// and passes on as the fragment colour.
gfx::vertex_list vertices(std::size_t count, glm::vec3 colour = glm::vec3(1.f)) {
    gfx::vertex_list list(count);
    for (auto &vertex : list) {
        vertex.normal = colour;
    }
    return list;
}

// The target is the wrapper's own constant, which gl_target() turns into the GL enum. GL reports
// the size in bytes of whatever is bound there, so the buffer is bound first and stays bound
// afterwards.
GLint buffer_size(gl::buffer const *storage, int target) {
    GLint size = 0;
    storage->bind(target);
    glGetBufferParameteriv(gl::buffer::gl_target(target), GL_BUFFER_SIZE, &size);
    return size;
}

class vao_bank : public test_support::gl_test {
protected:
    void SetUp() override {
        gl_test::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check the bank would be created even though the base set-up did not finish.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        bank_ref = registry.add_bank(std::make_unique<opengl33_vaogeometrybank>());
    }
    void TearDown() override {
        // The fixture's members are destroyed after TearDown. Replacing the registry here releases
        // the bank, and the GL objects it owns, before the base class tears down its part.
        registry = gfx::bank_registry();
        gl_test::TearDown();
    }
    // The cast holds because bank_ref comes from the add_bank() call in SetUp, which is given
    // exactly this type.
    opengl33_vaogeometrybank &bank() { return static_cast<opengl33_vaogeometrybank &>(*registry.bank(bank_ref)); }

    gfx::bank_registry registry;
    gfx::geometry_ref bank_ref;
};

TEST_F(vao_bank, chunks_lie_back_to_back_and_upload_on_their_first_draw) {
    auto const first = registry.add_chunk(vertices(3), bank_ref, GL_TRIANGLES);
    auto const second = registry.add_chunk(vertices(6), bank_ref, GL_TRIANGLES);
    auto const third = registry.add_chunk(vertices(4), bank_ref, GL_TRIANGLE_STRIP);
    // Counting starts after the chunks are added, so the numbers below belong to the draws.
    counted<glad_glBufferSubData> uploads;
    registry.draw_chunk(second, 11);
    ASSERT_NE(bank().vertex_storage(), nullptr);
    // Offsets count vertices, not bytes: 0, then 3, then 3 + 6 = 9.
    EXPECT_EQ(bank().records()[0].vertex_offset, 0U);
    EXPECT_EQ(bank().records()[1].vertex_offset, 3U);
    EXPECT_EQ(bank().records()[2].vertex_offset, 9U);
    // The buffer has room for the whole bank, 3 + 6 + 4 = 13 vertices of 48 bytes, although just
    // the drawn chunk has been uploaded.
    EXPECT_EQ(buffer_size(bank().vertex_storage(), gl::buffer::array_buffer), 624);
    EXPECT_EQ(uploads.count(), 1);
    registry.draw_chunk(second, 11);
    EXPECT_EQ(uploads.count(), 1);

    registry.add_chunk(vertices(3), bank_ref, GL_TRIANGLES);
    EXPECT_EQ(bank().vertex_storage(), nullptr) << "a new chunk drops the buffers";
    uploads.reset();
    registry.draw_chunk(first, 11);
    // The new buffers start without data, so the first chunk is uploaded now, and the others wait
    // for their own draws.
    EXPECT_EQ(uploads.count(), 1);

    auto const name = bank().vertex_storage()->id;
    auto same = vertices(4);
    // Four vertices replace four, so the offsets stay valid and the same buffer object can be
    // kept. The chunk itself is uploaded again on its next draw.
    registry.overwrite_chunk(same, third, 0);
    EXPECT_EQ(bank().vertex_storage()->id, name);
    uploads.reset();
    registry.draw_chunk(first, 11);
    registry.draw_chunk(third, 11);
    EXPECT_EQ(uploads.count(), 1) << "only the overwritten chunk";
    // Five vertices do not fit in the space of four. The layout has to change, so the buffers are
    // dropped.
    auto longer = vertices(5);
    registry.overwrite_chunk(longer, third, 0);
    EXPECT_EQ(bank().vertex_storage(), nullptr);
}

TEST_F(vao_bank, draws_count_triangles_and_strips_only) {
    struct row {
        unsigned type;
        std::size_t index_count;
        std::uint64_t primitives;
    };
    // A strip of n indices makes n - 2 triangles and a triangle list n / 3, while lines count as
    // none. The strip with one index guards the subtraction, which in unsigned arithmetic would
    // wrap to a huge number.
    row const rows[] = {{GL_TRIANGLE_STRIP, 4, 2}, {GL_LINES, 4, 0}, {GL_TRIANGLES, 6, 2}, {GL_TRIANGLE_STRIP, 1, 0}};
    for (auto const &entry : rows) {
        // The number of indices differs from the four vertices in the last two rows, which shows
        // that the count follows the indices. Their values do not matter here, so they are all
        // zero.
        gfx::index_list indices(entry.index_count, 0);
        auto const chunk = registry.add_indexed_chunk(indices, vertices(4), bank_ref, entry.type);
        registry.primitive_count = 0;
        registry.draw_chunk(chunk, 11);
        EXPECT_EQ(registry.primitive_count, entry.primitives) << entry.type;
    }
    // 7 / 3 rounds down, as the left-over vertex makes no triangle.
    EXPECT_EQ(gfx::counted_primitives(GL_TRIANGLES, 7), 2U);
}

// Three indexed triangles in three colours, read back as the whole window.
std::vector<std::uint8_t> draw_three(gfx::bank_registry &registry, gfx::geometry_ref bank) {
    glm::vec3 const colours[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<gfx::geometry_ref> chunks;
    for (int i = 0; i < 3; ++i) {
        auto list = vertices(3, colours[i]);
        // The left edges are -1, -0.4 and 0.2. Each triangle is 0.5 wide, so a gap of 0.1 keeps
        // them apart.
        float const left = -1.f + 0.6f * static_cast<float>(i);
        list[0].position = {left, -0.5f, 0.f};
        list[1].position = {left + 0.5f, -0.5f, 0.f};
        list[2].position = {left, 0.5f, 0.f};
        // All three chunks use the same indices 0, 1, 2. If the chunk's vertex offset were lost,
        // each draw would show the first, red triangle.
        chunks.push_back(registry.add_indexed_chunk({0, 1, 2}, list, bank, GL_TRIANGLES));
    }
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto const &chunk : chunks) {
        registry.draw_chunk(chunk, 11);
    }
    // Four bytes per pixel make rows of 256 bytes, a multiple of GL's default pack alignment of 4,
    // so no padding is written.
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(vao_bank, without_base_vertex_draws_the_attributes_move_instead) {
    gfx_test::shader_tree tree;
    tree.write_shader("colour.vert", "layout(location = 0) in vec3 v_vert;\nlayout(location = 1) in vec3 v_normal;\n"
                                     "out vec3 f_colour;\nvoid main() { f_colour = v_normal; gl_Position = vec4(v_vert, 1.0); }\n");
    tree.write_shader("colour.frag", "in vec3 f_colour;\nlayout(location = 0) out vec4 out_color;\n"
                                     "void main() { out_color = vec4(f_colour, 1.0); }\n");
    gl::program colour({std::make_shared<gl::shader>("colour.vert"), std::make_shared<gl::shader>("colour.frag")});
    colour.bind();
    auto const with_base_vertex = draw_three(registry, bank_ref);
    EXPECT_NE(std::count(with_base_vertex.begin(), with_base_vertex.end(), 255), 0);

    auto &capabilities = gl::capabilities();
    // If base-vertex draws were not available, both images would come from the same path and the
    // comparison would prove nothing.
    ASSERT_TRUE(capabilities.draw_base_vertex);
    capabilities.draw_base_vertex = false;
    capabilities.draw_base_vertex_oes = false;
    // The second bank is made after both flags are cleared, so its whole life runs on the path
    // without base vertex.
    auto const other_bank = registry.add_bank(std::make_unique<opengl33_vaogeometrybank>());
    auto const without = draw_three(registry, other_bank);
    // The capabilities are shared by the whole process. Reading them again from the context undoes
    // the two changes before later tests run.
    gl::read_capabilities();
    EXPECT_EQ(without, with_base_vertex);
}

// The number of coming glGetError calls to answer with out of memory. It is a global because the
// replacement is a plain function pointer and cannot capture state.
int memory_failures = 0;
PFNGLGETERRORPROC real_get_error = nullptr;
GLenum GLAD_API_PTR out_of_memory_once() {
    if (memory_failures > 0) {
        // Counting down lets the following calls reach the real function. Code that reads errors
        // until GL_NO_ERROR would otherwise not end.
        --memory_failures;
        return GL_OUT_OF_MEMORY;
    }
    return real_get_error();
}

TEST_F(vao_bank, out_of_memory_is_reported_and_thrown) {
    gfx_test::replaced<glad_glGetError> errors(out_of_memory_once);
    real_get_error = errors.real;
    test_support::log_capture log;
    auto const indexed = registry.add_indexed_chunk({0, 1, 2}, vertices(3), bank_ref, GL_TRIANGLES);
    // Set right before the draw because the buffers are created there and not when the chunk is
    // added.
    memory_failures = 1;
    EXPECT_THROW(registry.draw_chunk(indexed, 11), std::bad_alloc);
    EXPECT_EQ(log.count("openGL error: out of memory; failed to create a geometry index buffer"), 1U);

    // A fresh bank without indexed chunks has no index buffer to create, so the single failure
    // falls on the vertex buffer and gives the other message.
    auto const other = registry.add_bank(std::make_unique<opengl33_vaogeometrybank>());
    auto const plain = registry.add_chunk(vertices(3), other, GL_TRIANGLES);
    memory_failures = 1;
    EXPECT_THROW(registry.draw_chunk(plain, 11), std::bad_alloc);
    EXPECT_EQ(log.count("openGL error: out of memory; failed to create a geometry buffer"), 1U);
}

} // namespace
