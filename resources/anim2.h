// Keyframe animations (".ta2"): one or two inputs mapped to a rigid transform by interpolation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/ext/quaternion_float.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class cParser;

// One keyframe, or the mix of two.
struct keyframe_pose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};

    // Rotates first, then moves.
    glm::mat4 ToMatrix() const;
};

class TAnim2 {
public:
    // More values than this in one table are refused before anything is allocated.
    static constexpr std::int64_t max_values = 1048576;

    // name + ".ta2" relative to the working directory; empty when it can't be opened.
    // Errors in the text are raised as std::runtime_error (std::out_of_range for an unknown
    // layout or wrap word).
    static std::shared_ptr<TAnim2> OpenFile(std::string const &name);

    // Reads keywords until the text ends.
    void Parse(cParser &parser);
    // The transform for the inputs; raises std::runtime_error for missing inputs or data.
    glm::mat4 Sample(float const *inputs, std::size_t count) const;

    keyframe_pose EvaluateKeyframe(std::size_t record) const;
    glm::quat EvaluateRotation(std::size_t record) const;

    std::int32_t position_size = 0;
    std::int32_t rotation_size = 0;
    glm::mat3 position_layout{1.f};
    glm::mat3 rotation_layout{1.f};
    std::array<bool, 2> wrap{false, false}; // true = repeat, false = clamp
    std::array<std::int32_t, 2> keyframe_counts{0, 0};
    std::vector<float> data; // records of position values, then rotation values in radians

private:
    void read_layout(cParser &parser);
    void read_keyframes(cParser &parser);
    void read_wrap(cParser &parser);
    void read_data(cParser &parser);
    // Raises "Invalid animation data" unless every record the sampler may read is present.
    void check_data() const;
    std::size_t record_size() const { return static_cast<std::size_t>(position_size + rotation_size); }
};
