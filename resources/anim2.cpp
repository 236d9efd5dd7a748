// Keyframe animations: the ".ta2" reader, keyframe evaluation and sampling.
#include "resources/anim2.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/parser.h"
#include "core/parser_numbers.h"

namespace {

// pi / 180 as the files' degrees have always been converted: in single precision.
constexpr float degrees_to_radians = 0.017453292f;

// One table entry: how many numbers a layout word takes from each record and which model axis each
// of them drives.
struct anim_layout {
    glm::mat3 axes; // column i: the model axis that value i drives
    std::int32_t dimension;
};

// The vectors become columns, so the matrix times (v0, v1, v2) is v0 * a + v1 * b + v2 * c.
glm::mat3 columns(glm::vec3 a, glm::vec3 b, glm::vec3 c) { return glm::mat3(a, b, c); }

constexpr glm::vec3 axis_x{1.f, 0.f, 0.f};
constexpr glm::vec3 axis_y{0.f, 1.f, 0.f};
constexpr glm::vec3 axis_z{0.f, 0.f, 1.f};

// Unused columns are still filled with the remaining axes. Each matrix is thus a permutation whose
// transpose is its inverse, which EvaluateRotation relies on. With "xz", the values 5 and 7 give
// (5, 0, 7).
std::unordered_map<std::string, anim_layout> const anim_layout_table{
    {"pass", {columns(axis_x, axis_y, axis_z), 0}}, {"x", {columns(axis_x, axis_y, axis_z), 1}},
    {"xy", {columns(axis_x, axis_y, axis_z), 2}},   {"xyz", {columns(axis_x, axis_y, axis_z), 3}},
    {"xz", {columns(axis_x, axis_z, axis_y), 2}},   {"xzy", {columns(axis_x, axis_z, axis_y), 3}},
    {"y", {columns(axis_y, axis_x, axis_z), 1}},    {"yx", {columns(axis_y, axis_x, axis_z), 2}},
    {"yxz", {columns(axis_y, axis_x, axis_z), 3}},  {"yz", {columns(axis_y, axis_z, axis_x), 2}},
    {"yzx", {columns(axis_y, axis_z, axis_x), 3}},  {"z", {columns(axis_z, axis_x, axis_y), 1}},
    {"zx", {columns(axis_z, axis_x, axis_y), 2}},   {"zxy", {columns(axis_z, axis_x, axis_y), 3}},
    {"zy", {columns(axis_z, axis_y, axis_x), 2}},   {"zyx", {columns(axis_z, axis_y, axis_x), 3}},
};

std::unordered_map<std::string, bool> const wrap_words{{"repeat", true}, {"clamp", false}};

// Positions mix linearly. glm::slerp turns the shorter way round, so it does not matter which of a
// rotation's two quaternions quat_cast produced.
keyframe_pose interpolate(keyframe_pose const &a, keyframe_pose const &b, float f) {
    if (f == 0.f) {
        return a; // a keyframe hit exactly stays exact
    }
    return {a.position + (b.position - a.position) * f, glm::slerp(a.rotation, b.rotation, f)};
}

// The keyframe position of an input: repeat covers n steps, clamp n - 1.
float input_position(float t, bool repeat, std::int32_t n) {
    // NaN or infinity would otherwise reach the integer cast in split_position, where the result
    // is undefined.
    if (!std::isfinite(t)) {
        t = 0.f;
    }
    // With n = 4, an input of 1.25 repeats to 0.25 * 4 = 1 but clamps to 1 * 3 = 3. Because of the
    // floor, -0.25 repeats to 0.75 * 4 = 3.
    if (repeat) {
        return (t - std::floor(t)) * static_cast<float>(n);
    }
    return std::fmin(std::fmax(t, 0.f), 1.f) * static_cast<float>(n - 1);
}

// Whole keyframe and fraction; the whole part wraps, since a repeat input just below an
// integer rounds up to n in single precision.
std::int64_t split_position(float s, std::int32_t n, float &fraction) {
    // A position of 2.75 gives keyframe 2 and fraction 0.75. n must not be 0 here, so Sample
    // checks the counts first.
    float const whole = std::floor(s);
    fraction = s - whole;
    return static_cast<std::int64_t>(whole) % n;
}

} // namespace

glm::mat4 keyframe_pose::ToMatrix() const {
    return glm::translate(glm::mat4(1.f), position) * glm::mat4_cast(rotation);
}

std::shared_ptr<TAnim2> TAnim2::OpenFile(std::string const &name) {
    cParser parser(name + ".ta2", cParser::source_kind::file);
    // Tested before parsing because Parse takes an empty token as the ordinary end of the text and
    // reports nothing.
    if (parser.stream_failed()) {
        return {};
    }
    auto animation = std::make_shared<TAnim2>();
    animation->Parse(parser);
    return animation;
}

// "data" is sized and converted with the layout and counts known when it is met, so "layout" and
// "keyframes" have to come before it. A repeated keyword overwrites the earlier values.
void TAnim2::Parse(cParser &parser) {
    for (;;) {
        auto const keyword = parser.next_token();
        if (keyword.empty()) {
            return;
        }
        if (keyword == "layout") {
            read_layout(parser);
        } else if (keyword == "keyframes") {
            read_keyframes(parser);
        } else if (keyword == "wrap") {
            read_wrap(parser);
        } else if (keyword == "data") {
            read_data(parser);
        } else {
            throw std::runtime_error("Unexpected token");
        }
    }
}

// The first word describes positions, the second rotations: "layout xyz y" gives 3 + 1 = 4 floats
// per record. An unknown word makes at() throw.
void TAnim2::read_layout(cParser &parser) {
    auto const &position = anim_layout_table.at(parser.next_token());
    position_size = position.dimension;
    position_layout = position.axes;
    auto const &rotation = anim_layout_table.at(parser.next_token());
    rotation_size = rotation.dimension;
    rotation_layout = rotation.axes;
}

// Two counts are read even for a one-input animation, whose second count is 1. A count missing at
// the end of the text keeps its old value, at first 0, which read_data refuses.
void TAnim2::read_keyframes(cParser &parser) {
    for (auto &count : keyframe_counts) {
        auto const token = parser.next_token();
        if (!token.empty()) {
            count = token_to_int(token);
        }
    }
}

void TAnim2::read_wrap(cParser &parser) {
    wrap[0] = wrap_words.at(parser.next_token());
    wrap[1] = wrap_words.at(parser.next_token());
}

void TAnim2::read_data(cParser &parser) {
    std::int64_t const n0 = keyframe_counts[0];
    std::int64_t const n1 = keyframe_counts[1];
    // In 64 bits the product of two 32-bit counts can't overflow. Bounding it before multiplying
    // by the record size, at most 6, keeps the second product in range too.
    if (n1 < 1 || n0 < 2 || n0 * n1 > max_values) {
        throw std::runtime_error("Invalid dimension of keyframes");
    }
    auto const size = static_cast<std::int64_t>(record_size());
    if (size == 0) {
        throw std::runtime_error("Invalid zero-size keyframe layout");
    }
    auto const count = n0 * n1 * size;
    if (count > max_values) {
        throw std::runtime_error("Invalid dimension of keyframes");
    }
    data.assign(static_cast<std::size_t>(count), 0.f);
    float last = 0.f; // a text that runs out early repeats its last number
    bool exhausted = false;
    // Exactly count numbers are consumed, so the next token is a keyword again: 12 x 1 keyframes
    // of 4 values take 48.
    for (std::int64_t j = 0; j < count; ++j) {
        if (!exhausted) {
            auto const token = parser.next_token();
            if (token.empty()) {
                exhausted = true;
            } else {
                last = token_to_float(token);
            }
        }
        // With 3 position values in a record of 4, j = 7 gives 7 % 4 = 3, a rotation. The repeated
        // number is kept unconverted in last, so it is converted or not according to the place it
        // fills.
        bool const rotation = j % size >= position_size;
        data[static_cast<std::size_t>(j)] = rotation ? last * degrees_to_radians : last;
    }
}

// The fields are public and a later "layout" can change the record size, so the table is measured
// again before sampling. A second count below 1 is taken as 1. The size test comes last, once the
// grid is known to be small enough not to overflow.
void TAnim2::check_data() const {
    std::int64_t const n0 = keyframe_counts[0];
    std::int64_t const n1 = std::max<std::int64_t>(keyframe_counts[1], 1);
    // data never holds more than max_values, so a larger grid can't be covered by it
    bool const valid = n0 >= 1 && !data.empty() && n0 * n1 <= max_values &&
                       n0 * n1 * static_cast<std::int64_t>(record_size()) <= static_cast<std::int64_t>(data.size());
    if (!valid) {
        throw std::runtime_error("Invalid animation data");
    }
}

// The record index is not checked here; Sample calls check_data first. Angles the layout does not
// supply stay 0, so "pass" yields no rotation.
glm::quat TAnim2::EvaluateRotation(std::size_t record) const {
    float angles[3] = {0.f, 0.f, 0.f};
    auto const start = record * record_size() + static_cast<std::size_t>(position_size);
    for (std::int32_t i = 0; i < rotation_size && i < 3; ++i) {
        angles[i] = data[start + static_cast<std::size_t>(i)];
    }
    glm::mat4 const identity(1.f);
    // Applied to a column vector, the first angle turns about x, then the second about y, then the
    // third about z.
    glm::mat3 const euler(glm::rotate(identity, angles[2], glm::vec3(0.f, 0.f, 1.f)) *
                          glm::rotate(identity, angles[1], glm::vec3(0.f, 1.f, 0.f)) *
                          glm::rotate(identity, angles[0], glm::vec3(1.f, 0.f, 0.f)));
    // Moves the rotation from value order to model axes. The layout matrix enters twice, so even
    // an odd order such as y, x, z leaves a proper rotation for quat_cast.
    return glm::quat_cast(rotation_layout * euler * glm::transpose(rotation_layout));
}

keyframe_pose TAnim2::EvaluateKeyframe(std::size_t record) const {
    glm::vec3 values(0.f);
    auto const start = record * record_size();
    for (std::int32_t i = 0; i < position_size && i < 3; ++i) {
        values[i] = data[start + static_cast<std::size_t>(i)];
    }
    return {position_layout * values, EvaluateRotation(record)};
}

// A second count above 1 selects the two-input grid; otherwise only the first input is used. Five
// clamped keyframes at 0.375 give position 1.5, halfway between keyframes 1 and 2.
glm::mat4 TAnim2::Sample(float const *inputs, std::size_t count) const {
    auto const n0 = keyframe_counts[0];
    auto const n1 = keyframe_counts[1];
    if (n1 > 1) {
        if (count < 2) {
            throw std::runtime_error("Not enough inputs to evaluate animation");
        }
        // Must precede split_position, which divides by n0, a count not yet tested on this path.
        check_data();
        float f0 = 0.f;
        float f1 = 0.f;
        auto const i0 = split_position(input_position(inputs[0], wrap[0], n0), n0, f0);
        auto const i1 = split_position(input_position(inputs[1], wrap[1], n1), n1, f1);
        // The first input varies fastest in the table. With n0 = 4, i0 = 3 and r = 1 the records
        // are 7 and, wrapped within the row, 4.
        auto const row = [&](std::int64_t r) {
            auto const a = EvaluateKeyframe(static_cast<std::size_t>(i0 + r * n0));
            auto const b = EvaluateKeyframe(static_cast<std::size_t>((i0 + 1) % n0 + r * n0));
            return interpolate(a, b, f0);
        };
        return interpolate(row(i1), row((i1 + 1) % n1), f1).ToMatrix();
    }
    if (n0 <= 1) {
        throw std::runtime_error("Invalid animation data");
    }
    if (count < 1) {
        throw std::runtime_error("Not enough inputs to evaluate animation");
    }
    check_data();
    float f = 0.f;
    auto const i = split_position(input_position(inputs[0], wrap[0], n0), n0, f);
    auto const a = EvaluateKeyframe(static_cast<std::size_t>(i));
    // For a clamped input at its end the neighbour wraps to keyframe 0, but the fraction is then 0
    // and it has no weight.
    auto const b = EvaluateKeyframe(static_cast<std::size_t>((i + 1) % n0));
    return interpolate(a, b, f).ToMatrix();
}
