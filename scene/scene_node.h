// The common head of a scenery "node" entry and the base of every named, placeable scene object.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include <glm/vec3.hpp>

namespace scene {

// Filled by the scenery reader from "node" range-max range-min name type.
struct node_header {
    double range_min = 0.0;
    double range_max = 1.7976931348623157e308; // the largest double: unlimited
    std::string name;                          // "none" is stored as the empty text
    std::string type;
};

class basic_node {
public:
    explicit basic_node(node_header const &header);
    virtual ~basic_node();
    basic_node(basic_node const &) = delete;
    basic_node &operator=(basic_node const &) = delete;

    // The bounding radius around `location`, computed on the first call and kept.
    float radius();
    // "node" max min name, then the kind's own body. Numbers use the shortest round-trip text.
    void export_text(std::ostream &stream) const;
    // export_text into a string stream, appended to the text.
    void export_text_to_string(std::string &text) const;

    std::uint64_t group = 0; // node group handle; 0 = none
    glm::dvec3 location{};
    float bounding_radius = -1.f; // -1 = not computed yet
    double range_min_squared = 0.0;
    double range_max_squared = 0.0;
    bool visible = true;
    std::string name;
    bool dirty = false;

    // The radius of the node's geometry around `location`; the base has none.
    virtual float compute_radius();
    // The kind's text after the common header, up to and including its end keyword.
    virtual void export_body(std::ostream &stream) const = 0;
};

} // namespace scene
