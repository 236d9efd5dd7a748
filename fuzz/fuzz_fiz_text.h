// Vehicle physics file text read into a vehicle as the file reader does once the file is open.
#pragma once

#include <string>

#include "core/parser.h"
#include "physics/fiz_reader.h"
#include "physics/vehicle_physics.h"

namespace fuzz_support {

// `file` names the text in the reader's messages.
inline void read_fiz_text(TVehiclePhysics &vehicle, std::string const &text, std::string const &file) {
    auto &state = fiz_state();
    state.reset();
    state.fiz_load_status = 0; // as once the file is open
    fiz_context() = fiz_reader_context{file, 0};
    cParser input(text, cParser::source_kind::text);
    read_fiz_lines(vehicle, input);
}

} // namespace fuzz_support
