// The lines node reader: colour, width and the vertex list assembled as "lines", "line_strip" or "line_loop".
#include <algorithm>
#include <charconv>
#include <string>

#include "core/logs.h"
#include "core/parser.h"
#include "scene/scene_node.h"
#include "scene/shape_node.h"

namespace scene {

namespace {

// Turns a node's text into pairs of vertices, one pair per drawn segment, whatever the node type.
// The points are first read into a plain list, which is then taken over as pairs or expanded into
// them.
double text_to_double(std::string const &text)
{
    // Stays 0 when the text does not begin with a number, because from_chars then leaves it
    // untouched.
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

lines_node lines_node::read_text(cParser &parser, node_header const &header)
{
    lines_node lines;
    lines.name = header.name;
    apply_header_ranges(header, lines.range_min_squared, lines.range_max_squared);

    for (int i = 0; i < 3; ++i) {
        lines.diffuse[i] = static_cast<float>(parser.take_double() / 255.0);
    }
    lines.diffuse.a = 1.f;
    lines.line_width = std::min(static_cast<float>(parser.take_double()), 30.f);

    std::vector<world_vertex> read;
    // The word that is tested for the end is also the x of the next vertex, so two more tokens
    // complete it.
    for (auto word = parser.next_token(); !word.empty() && word != "endline"; word = parser.next_token()) {
        world_vertex vertex;
        vertex.position.x = text_to_double(word);
        if (!parser.fetch_tokens(2, false)) {
            // A vertex cut off by the end of the input is dropped.
            break;
        }
        parser.pop_double(vertex.position.y).pop_double(vertex.position.z);
        read.push_back(vertex);
    }

    if (header.type == "lines") {
        lines.vertices = std::move(read);
    } else {
        // Inner points are doubled: A, B, C become A-B, B-C.
        for (std::size_t i = 1; i < read.size(); ++i) {
            lines.vertices.push_back(read[i - 1]);
            lines.vertices.push_back(read[i]);
        }
        // The closing segment C-A needs at least three points; with two it would repeat the one
        // segment.
        if (header.type != "line_strip" && read.size() > 2) {
            lines.vertices.push_back(read.back());
            lines.vertices.push_back(read.front());
        }
    }

    if (lines.vertices.size() % 2 != 0) {
        report_error("Lines node specified odd number of vertices, defined in file \"" + parser.current_file_name() +
                         "\" (line " + std::to_string(parser.line_number() - 1) + ")",
                     log_types::generic);
        lines.vertices.pop_back();
    }
    return lines;
}

} // namespace scene
