// The PLC instruction vocabulary: lower-case mnemonic to instruction code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plc_opcode {
constexpr std::int16_t end = 0; // does nothing: a scan runs to the last instruction
constexpr std::int16_t ld = 1;
constexpr std::int16_t ldi = 2;
constexpr std::int16_t and_ = 3;
constexpr std::int16_t ani = 4;
constexpr std::int16_t anb = 5;
constexpr std::int16_t or_ = 6;
constexpr std::int16_t ori = 7;
constexpr std::int16_t orb = 8;
constexpr std::int16_t out = 9;
constexpr std::int16_t set = 10;
constexpr std::int16_t rst = 11;
} // namespace plc_opcode

// Filled before main by its static initialiser; nothing changes it afterwards.
extern std::map<std::string, std::int16_t, std::less<>> const plc_opcode_table;

// Exact, case-sensitive lookup; nothing for an unknown mnemonic (upper case included).
std::optional<std::int16_t> find_plc_opcode(std::string_view mnemonic);
