// Queries, fences and pixel read-back.
#include "gl/query.h"

#include <array>

#include <glad/gl.h>

#include "core/settings.h"
#include "gl/bind_record.h"

namespace gl {

namespace {

// Wraps GL queries, fence syncs and pixel read-back without waiting for the GPU. The bindings()
// record holds the active query of each kind, and begin and end keep it in step with GL. A pbo
// copies pixels into a pack buffer, places a fence behind the copy and hands the data out once
// that fence has signalled. The table is indexed by query::kind_index, so its order must match
// that enum.
constexpr std::array<GLenum, query_kind_count> query_targets{
    GL_SAMPLES_PASSED,           GL_ANY_SAMPLES_PASSED, GL_ANY_SAMPLES_PASSED_CONSERVATIVE,
    GL_PRIMITIVES_GENERATED,     GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, 0x88BF /* GL_TIME_ELAPSED */};

} // namespace

query::query(int query_kind) : kind(query_kind) { glGenQueries(1, &id); }

query::~query() {
    end();
    glDeleteQueries(1, &id);
}

void query::begin() {
    auto &active = bindings().queries.at(static_cast<std::size_t>(kind));
    // GL takes one active query per target, so the earlier query of this kind is closed first.
    if (active != nullptr) {
        active->end();
    }
    glBeginQuery(query_targets[static_cast<std::size_t>(kind)], id);
    active = this;
}

void query::end() {
    auto &active = bindings().queries.at(static_cast<std::size_t>(kind));
    // Makes end harmless on a query that is not running, which lets the destructor and result call
    // it unconditionally.
    if (active != this) {
        return;
    }
    glEndQuery(query_targets[static_cast<std::size_t>(kind)]);
    active = nullptr;
}

std::optional<std::int64_t> query::result() {
    // An active query has no result to read, so asking for one also stops it.
    end();
    GLint available = 0;
    glGetQueryObjectiv(id, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available == 0) {
        return std::nullopt;
    }
    if (global_settings().gfx_usegles || glad_glGetQueryObjecti64v == nullptr) {
        GLuint value = 0;
        glGetQueryObjectuiv(id, GL_QUERY_RESULT, &value);
        return static_cast<std::int64_t>(value);
    }
    GLint64 value = 0;
    glGetQueryObjecti64v(id, GL_QUERY_RESULT, &value);
    return value;
}

fence::fence() : sync(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) {}

fence::~fence() { glDeleteSync(static_cast<GLsync>(sync)); }

bool fence::is_signalled() const {
    GLsizei length = 0;
    GLint status = 0;
    glGetSynciv(static_cast<GLsync>(sync), GL_SYNC_STATUS, 1, &length, &status);
    return length == 1 && status == GL_SIGNALED;
}

void pbo::request_read(int x, int y, int width, int height, int pixel_size, std::uint32_t format,
                       std::uint32_t type) {
    // Widened before multiplying, so the product is not formed in int: 1920 x 1080 x 4 gives
    // 8294400 bytes.
    auto const wanted = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        static_cast<std::size_t>(pixel_size);
    if (wanted != size) {
        storage.allocate(buffer::pixel_pack_buffer, wanted, GL_STREAM_DRAW);
    }
    size = wanted;
    data_ready = false;
    pending.reset();
    storage.bind(buffer::pixel_pack_buffer);
    // With a pack buffer bound the last argument is an offset, so null writes from its start.
    glReadPixels(x, y, width, height, format, type, nullptr);
    // a pack buffer left bound would take the next screenshot's pixels
    buffer::unbind_target(buffer::pixel_pack_buffer);
    // Created after the read, so its signal means the pixels have arrived.
    pending = std::make_unique<fence>();
}

bool pbo::is_busy() {
    if (!pending) {
        return false;
    }
    if (!pending->is_signalled()) {
        return true;
    }
    data_ready = true;
    pending.reset();
    return false;
}

bool pbo::read_data(int width, int height, void *destination, int pixel_size) {
    // Called for its effect: it turns a signalled fence into data_ready.
    is_busy();
    auto const wanted = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                        static_cast<std::size_t>(pixel_size);
    if (!data_ready || wanted != size) {
        return false;
    }
    storage.download(buffer::pixel_pack_buffer, destination, 0, size);
    buffer::unbind_target(buffer::pixel_pack_buffer);
    data_ready = false;
    return true;
}

} // namespace gl
