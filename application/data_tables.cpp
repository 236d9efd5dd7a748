// The data tables read at start-up: load weights and sound overrides.
#include "application/data_tables.h"

#include "application/application.h"
#include "audio/sound_overrides.h"
#include "core/parser.h"
#include "core/parser_numbers.h"

load_weight_map &load_weight_table() {
    static load_weight_map table;
    return table;
}

void read_load_weights(load_weight_map &table, cParser &parser) {
    // The braces delimit one block, whose content is tokenised again as name/value pairs.
    std::string const block = parser.next_token(true, "{}");
    cParser pairs(block, cParser::source_kind::text);
    while (true) {
        std::string name = pairs.next_token(true, "\n\r\t ;");
        if (name.empty()) {
            break;
        }
        std::string const value = pairs.next_token(true, "\n\r\t ;");
        name.pop_back(); // the colon of "name:"
        table.emplace(name, token_to_float(value));
    }
}

int sim_application::load_data_tables() {
    {
        cParser weights("data/load_weights.txt", cParser::source_kind::file);
        read_load_weights(load_weight_table(), weights);
    }
    cParser overrides("data/sound_overrides.txt", cParser::source_kind::file);
    load_sound_overrides(sound_overrides(), overrides);
    return 0;
}
