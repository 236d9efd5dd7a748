// The PLC opcode table and its lookup.
#include "physics/plc_opcodes.h"

// Turns instruction mnemonics into the numeric codes the interpreter switches on; std::less<> lets
// find take a string_view without building a std::string.
std::map<std::string, std::int16_t, std::less<>> const plc_opcode_table{
    {"ld", plc_opcode::ld},
    {"ldi", plc_opcode::ldi},
    {"and", plc_opcode::and_},
    {"ani", plc_opcode::ani},
    {"anb", plc_opcode::anb},
    {"or", plc_opcode::or_},
    {"ori", plc_opcode::ori},
    {"orb", plc_opcode::orb},
    {"out", plc_opcode::out},
    {"set", plc_opcode::set},
    {"rst", plc_opcode::rst},
    {"end", plc_opcode::end},
};

std::optional<std::int16_t> find_plc_opcode(std::string_view mnemonic) {
    auto const found = plc_opcode_table.find(mnemonic);
    if (found == plc_opcode_table.end()) {
        return std::nullopt;
    }
    // "end" maps to 0, so callers must test the optional, not the number.
    return found->second;
}
