// plc_program: a small relay-logic program in instruction-list form, run once per systems step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plc_operand_kind {
constexpr int plain = 0;
constexpr int timer = 1;
constexpr int counter = 2;
} // namespace plc_operand_kind

struct plc_operand {
    int value = 0;
    int kind = plc_operand_kind::plain;
    std::int16_t preset = 0;
    std::int16_t elapsed = 0; // ms for a timer, the count for a counter
};

struct plc_instruction {
    std::int16_t opcode = 0;
    std::int16_t operand = 0; // 1-based
    std::int16_t argument = 0; // the preset of "out"
};

class plc_program {
public:
    plc_program() = default;
    plc_program(std::string name, double cycle, std::vector<plc_operand> operands,
        std::vector<plc_instruction> instructions);

    // Advances the timers in whole scan cycles, then runs one scan.
    void update(double dt);

    std::vector<plc_operand> const &operands() const { return operands_; }

private:
    void advance_timers(double dt);
    void run();
    void execute(plc_instruction const &instruction, int line);
    int read(plc_operand const &operand) const;
    void write(plc_operand &operand, int value, std::int16_t argument);
    void report(char const *message, int line) const;

    std::string name_;
    double cycle_ = 0.0; // s
    double accumulated_ = 0.0;
    std::vector<plc_operand> operands_;
    std::vector<plc_instruction> instructions_;
    std::vector<std::size_t> timers_; // indices into operands_
    std::vector<int> stack_;
    bool output_done_ = false;
};
