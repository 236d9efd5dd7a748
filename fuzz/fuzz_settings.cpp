// Fuzz target: arbitrary text read as a settings file and as a scenario's config block, then exported.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/parser.h"
#include "core/settings.h"

namespace {

void parse_and_export(std::string const &text, sim_settings::origin from) {
    sim_settings settings;
    cParser parser(text, cParser::source_kind::text);
    // the reader is the target here, not whatever files an include could name
    parser.expand_includes = false;
    settings.parse(parser, from);
    std::ostringstream output;
    settings.export_as_text(output);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size) {
    // the logs read the global settings: no log files
    global_settings().debuglog = 0;
    std::string const text(reinterpret_cast<char const *>(data), size);
    parse_and_export(text, sim_settings::origin::file);
    parse_and_export(text, sim_settings::origin::scenario);
    return 0;
}
