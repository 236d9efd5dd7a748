// The bloom chain: bright parts extracted, blurred at halving sizes and mixed back over the source.
#pragma once

#include <memory>
#include <vector>

#include "gl/program.h"

class opengl_texture;

namespace gl {

class framebuffer;
class ubo;
struct quad_resources;

class bloom {
public:
    // The first layer's size; throws shader_exception, also for a missing sampler declaration.
    bloom(int width, int height);
    ~bloom();

    // Writes source + bloom into the target (none = the window).
    void apply(opengl_texture &source, framebuffer *target);

    struct level {
        std::unique_ptr<framebuffer> target;
        std::unique_ptr<opengl_texture> texture;
        int width = 0;
        int height = 0;
    };

    std::vector<level> const &levels() const { return records; }

private:
    struct pass_block {
        float destination_width;
        float destination_height;
        float source_width;
        float source_height;
        float threshold;
        float threshold_minus_knee;
        float double_knee;
        float quarter_over_knee;
    };

    void draw(program const &pass, framebuffer *target, opengl_texture &source, char const *sampler);
    void bind_sampler(program const &pass, char const *sampler, opengl_texture &texture);
    void upload_sizes(level const &destination, level const &source);
    void blur_layer(std::size_t layer, opengl_texture &source);

    std::unique_ptr<program> prefilter;
    std::unique_ptr<program> upsample;
    std::unique_ptr<program> downsample;
    std::unique_ptr<program> gauss_lat;
    std::unique_ptr<program> gauss_lon;
    std::unique_ptr<program> mix;
    pass_block block{};
    std::unique_ptr<ubo> pass_buffer;
    std::unique_ptr<ubo> mix_buffer;
    std::shared_ptr<quad_resources> quad;
    std::vector<level> records;
};

} // namespace gl
