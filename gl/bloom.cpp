// The bloom chain.
#include "gl/bloom.h"

#include <string>

#include <glad/gl.h>

#include "core/settings.h"
#include "gl/capabilities.h"
#include "gl/framebuffer.h"
#include "gl/postfx.h"
#include "gl/shader.h"
#include "gl/ubo.h"
#include "gl/debug_marker.h"
#include "gl/vao.h"
#include "resources/shader_exception.h"
#include "resources/texture.h"

namespace gl {

namespace {

// Builds a chain of half-float colour levels, two per layer and each layer half the size of the
// one before, and runs full-screen passes over it. Bright parts of the source go into the first
// layer, later layers are sampled down from their predecessor, and each is blurred through its
// pair. The layers are then combined upward until records[1] holds the bloom for the mix pass. The
// passes share one uniform block, whose threshold fields apply() fills before the first upload,
// and they rely on the vertex array and GL state set there.
void marker(char const *name, int line) { debug_marker(name, __FILE__, line); }

std::unique_ptr<program> make_pass(std::shared_ptr<shader> const &vertex, std::string const &fragment_name,
                                   std::vector<char const *> const &samplers) {
    auto fragment = std::make_shared<shader>(fragment_name);
    auto pass = std::make_unique<program>(std::vector<std::shared_ptr<shader>>{vertex, fragment});
    // found here rather than mid-frame
    for (auto const *sampler : samplers) {
        // The map is keyed by sampler name, and bind_sampler() later looks the same names up with
        // at(), which throws for an unknown one.
        if (pass->texture_declarations.count(sampler) == 0) {
            throw shader_exception(std::string("missing sampler ") + sampler + " in " + fragment_name);
        }
    }
    return pass;
}

bloom::level make_level(int width, int height) {
    bloom::level record;
    record.width = width;
    record.height = height;
    record.texture = make_opengl_texture();
    // Clamping keeps blur samples that fall past one edge from picking up colour from the opposite
    // edge.
    record.texture->setup_render_target(GL_RGB16F, GL_RGB, width, height, 1, 1, GL_CLAMP_TO_EDGE);
    record.target = std::make_unique<framebuffer>();
    // Attaching binds the new framebuffer, so a framebuffer of the chain is still bound when the
    // constructor ends.
    record.target->attach_texture(*record.texture, GL_COLOR_ATTACHMENT0);
    record.target->set_draw_buffers(1);
    return record;
}

} // namespace

// The quad is fetched in the initialiser list because every pass below links against its vertex
// shader.
bloom::bloom(int width, int height) : quad(shared_quad_resources()) {
    prefilter = make_pass(quad->vertex, "bloom/prefilter.frag", {"source"});
    upsample = make_pass(quad->vertex, "bloom/upsample.frag", {"source", "source2"});
    downsample = make_pass(quad->vertex, "bloom/downsample.frag", {"source"});
    gauss_lat = make_pass(quad->vertex, "bloom/gauss_lat.frag", {"source"});
    gauss_lon = make_pass(quad->vertex, "bloom/gauss_lon.frag", {"source"});
    mix = make_pass(quad->vertex, "bloom/mix.frag", {"source", "bloom"});
    pass_buffer = std::make_unique<ubo>(sizeof(pass_block), 0, GL_STREAM_DRAW);
    mix_buffer = std::make_unique<ubo>(sizeof(float), 0, GL_STREAM_DRAW);
    for (int layer = 0; layer < global_settings().gfx_bloom_layers; ++layer) {
        // Integer halving can reach zero before the layer count does: 8 x 2 gives layers of 8 x 2
        // and 4 x 1, then stops at 2 x 0, whatever the setting asks for.
        if (width == 0 || height == 0) {
            break;
        }
        // Layer n owns records 2n and 2n + 1, equal in size, because a pass can't read the texture
        // it is writing.
        records.push_back(make_level(width, height));
        records.push_back(make_level(width, height));
        width /= 2;
        height /= 2;
    }
}

bloom::~bloom() = default;

void bloom::bind_sampler(program const &pass, char const *sampler, opengl_texture &texture) {
    texture.bind_to_unit(static_cast<int>(pass.texture_declarations.at(sampler).unit));
}

void bloom::draw(program const &pass, framebuffer *target, opengl_texture &source, char const *sampler) {
    if (target != nullptr) {
        target->bind();
    } else {
        framebuffer::unbind();
    }
    pass.bind();
    bind_sampler(pass, sampler, source);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void bloom::upload_sizes(level const &destination, level const &source) {
    block.destination_width = static_cast<float>(destination.width);
    block.destination_height = static_cast<float>(destination.height);
    block.source_width = static_cast<float>(source.width);
    block.source_height = static_cast<float>(source.height);
    glViewport(0, 0, destination.width, destination.height);
    // The whole block goes up, thresholds included, so those must already be set; the viewport has
    // to match the destination or the quad would cover only part of it.
    pass_buffer->upload_range(&block, 0, sizeof(block));
}

void bloom::blur_layer(std::size_t layer, opengl_texture &source) {
    auto &first = records[2 * layer];
    auto &second = records[2 * layer + 1];
    // One upload serves all the passes of this layer, since both of its levels have the same size.
    // The first layer names itself as source size; layer 2 reads from record 2, the first level of
    // layer 1.
    upload_sizes(first, layer == 0 ? first : records[2 * layer - 2]);
    if (layer == 0) {
        marker("Bloom Prefilter", __LINE__);
        draw(*prefilter, first.target.get(), source, "source");
    } else {
        marker("Bloom Downsample", __LINE__);
        draw(*downsample, first.target.get(), *records[2 * layer - 2].texture, "source");
    }
    marker("Bloom Blur Lon", __LINE__);
    draw(*gauss_lon, second.target.get(), *first.texture, "source");
    marker("Bloom Blur Lat", __LINE__);
    // The second blur direction writes back into the first level, which is what the next layer
    // samples down from.
    draw(*gauss_lat, first.target.get(), *second.texture, "source");
}

void bloom::apply(opengl_texture &source, framebuffer *target) {
    auto const &settings = global_settings();
    auto const knee = settings.gfx_bloom_knee;
    block.threshold = settings.gfx_bloom_threshold;
    block.threshold_minus_knee = settings.gfx_bloom_threshold - knee;
    block.double_knee = 2.f * knee;
    // With a threshold of 1 and a knee of 0.5 the block holds 0.5, 1 and 0.5 after the threshold;
    // a knee of 0 gives 0 here instead of a division by zero.
    block.quarter_over_knee = knee != 0.f ? 0.25f / knee : 0.f;
    float const mix_value = settings.gfx_bloom_mix;
    pass_buffer->bind_to_index();
    quad->empty_array->bind();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // None of these switches is restored at the end, so the next drawer has to set the state it
    // needs.
    glDepthMask(GL_FALSE);
    auto const count = static_cast<int>(records.size());
    for (std::size_t layer = 0; layer < records.size() / 2; ++layer) {
        blur_layer(layer, source);
    }
    // Runs from the second smallest layer up to the largest. With three layers there are 6
    // records: record 2 is combined with record 5 into record 3, then record 0 with record 3 into
    // record 1. A single layer starts at -2 and skips the loop.
    for (int record = count - 4; record >= 0; record -= 2) {
        marker("Bloom Upsample", __LINE__);
        auto const index = static_cast<std::size_t>(record);
        upload_sizes(records[index], records[index + 2]);
        // draw() binds just one sampler, so the second is bound beforehand; texture units keep
        // their bindings when the program and framebuffer change.
        bind_sampler(*upsample, "source2", *records[index + 3].texture);
        draw(*upsample, records[index + 1].target.get(), *records[index].texture, "source");
    }
    marker("Bloom Finalize", __LINE__);
    // The last upsample may not have set this size, as with a single layer, so the viewport is set
    // again for the final picture.
    glViewport(0, 0, records[0].width, records[0].height);
    mix_buffer->upload_range(&mix_value, 0, sizeof(mix_value));
    mix_buffer->bind_to_index();
    bind_sampler(*mix, "bloom", *records[1].texture);
    draw(*mix, target, source, "source");
}

} // namespace gl
