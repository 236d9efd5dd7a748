// Launchers read from node text in tests, the way the scenery reader hands them over.
#pragma once

#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "core/parser.h"
#include "events/event_launcher.h"

namespace launcher_test {

// "node" max min name "eventlauncher" x y z ...: the header and the position here, the body by Load.
inline std::unique_ptr<TEventLauncher> read_launcher(cParser &parser)
{
    scene::node_header header;
    parser.take_string(); // "node"
    auto const range_max = parser.take_double();
    header.range_max = range_max < 0.0 ? std::numeric_limits<double>::max() : range_max;
    header.range_min = parser.take_double();
    header.name = parser.take_string();
    header.type = parser.take_string();
    auto launcher = std::make_unique<TEventLauncher>(header);
    launcher->location = read_dvec3(parser);
    launcher->Load(parser);
    return launcher;
}

inline std::unique_ptr<TEventLauncher> read_launcher(std::string const &text)
{
    cParser parser(text, cParser::source_kind::text);
    return read_launcher(parser);
}

// The body after the position, in a launcher at (0, 0, 0) named "l".
inline std::unique_ptr<TEventLauncher> read_body(std::string const &body)
{
    return read_launcher("node -1 0 l eventlauncher 0 0 0 " + body);
}

inline std::string exported(TEventLauncher const &launcher)
{
    std::ostringstream stream;
    launcher.export_text(stream);
    return stream.str();
}

} // namespace launcher_test
