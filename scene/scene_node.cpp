// The scene node base: defaults from the node header, the radius cache and the common text head.
#include "scene/scene_node.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>

#include "core/number_text.h"
#include "core/word_text.h"

namespace scene {

namespace {

double squared_range_max(double range_max)
{
    // Below zero, not a number, or too far to square: unlimited.
    auto const squared = range_max * range_max;
    if (!(range_max >= 0.0) || !std::isfinite(squared)) {
        return std::numeric_limits<double>::max();
    }
    return squared;
}

} // namespace

basic_node::basic_node(node_header const &header)
    : range_min_squared(header.range_min * header.range_min), range_max_squared(squared_range_max(header.range_max)),
      name(header.name == "none" ? std::string() : header.name)
{
}

basic_node::~basic_node() = default;

float basic_node::radius()
{
    if (bounding_radius == -1.f) {
        bounding_radius = compute_radius();
    }
    return bounding_radius;
}

float basic_node::compute_radius() { return 0.f; }

void basic_node::export_text(std::ostream &stream) const
{
    stream << "node ";
    if (range_max_squared < std::numeric_limits<double>::max()) {
        write_shortest(stream, std::sqrt(range_max_squared));
    } else {
        stream << "-1";
    }
    stream << ' ';
    write_shortest(stream, std::sqrt(range_min_squared));
    stream << ' ';
    write_word(stream, name.empty() ? std::string("none") : name);
    stream << ' ';
    export_body(stream);
}

void basic_node::export_text_to_string(std::string &text) const
{
    std::ostringstream stream;
    export_text(stream);
    text += stream.str();
}

} // namespace scene
