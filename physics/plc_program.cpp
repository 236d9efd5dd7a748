// The PLC interpreter: timer cycles, the accumulator stack and the reports of faulty instructions.
#include "physics/plc_program.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/logs.h"
#include "physics/plc_opcodes.h"

// Runs a relay-logic instruction list against a table of operands that the object keeps. An update
// first advances the timers and then executes one scan, in which conditions are combined on stack_
// and the result on top is written to operands. Operand values, presets and counts persist between
// scans, while stack_ and output_done_ start afresh. A faulty instruction is reported and skipped,
// and the scan goes on with the next one.
plc_program::plc_program(std::string name, double cycle, std::vector<plc_operand> operands,
    std::vector<plc_instruction> instructions)
    : name_(std::move(name)), cycle_(cycle), operands_(std::move(operands)), instructions_(std::move(instructions)) {
    for (std::size_t index = 0; index < operands_.size(); ++index) {
        // Indices, unlike pointers into operands_, stay valid when the program object is copied or
        // moved.
        if (operands_[index].kind == plc_operand_kind::timer) {
            timers_.push_back(index);
        }
    }
}

void plc_program::update(double dt) {
    if (instructions_.empty()) {
        return;
    }
    advance_timers(dt);
    run();
}

void plc_program::advance_timers(double dt) {
    // Without a cycle length the timers stand still.
    if (timers_.empty() || !(cycle_ > 0.0)) {
        return;
    }
    // Time short of a whole cycle is carried over. With cycle_ 0.25 and dt 0.6, two cycles pass,
    // timers gain 500 ms and 0.1 s stays for the next update.
    accumulated_ += dt;
    double const cycles = std::floor(accumulated_ / cycle_);
    if (!(cycles > 0.0)) {
        return;
    }
    double const milliseconds = std::trunc(cycles * 1000.0 * cycle_);
    for (auto const index : timers_) {
        auto &timer = operands_[index];
        if (timer.value >= 1) {
            // Summed in double and capped at the preset, so the cast back to 16 bits cannot
            // overflow.
            double const elapsed = std::min(static_cast<double>(timer.elapsed) + milliseconds, static_cast<double>(timer.preset));
            // The max stops a timer from running backwards when its preset was lowered: elapsed
            // 500 with a new preset of 300 stays 500.
            timer.elapsed = static_cast<std::int16_t>(std::max(elapsed, static_cast<double>(timer.elapsed)));
        } else if (timer.value == 0) {
            // A timer whose input is off starts again from zero, so it measures unbroken on-time.
            timer.elapsed = 0;
        }
    }
    accumulated_ -= cycles * cycle_;
}

void plc_program::run() {
    stack_.clear();
    output_done_ = false;
    int line = 0;
    for (auto const &instruction : instructions_) {
        // The reported line is the instruction's position in the list, counted from 1.
        execute(instruction, ++line);
    }
}

int plc_program::read(plc_operand const &operand) const {
    switch (operand.kind) {
    case plc_operand_kind::plain:
        return operand.value;
    case plc_operand_kind::timer:
        // An on-delay contact: 0 until the preset time has passed, then the stored input.
        // Switching the input off reads 0 at once, before elapsed is cleared.
        return operand.elapsed < operand.preset ? 0 : operand.value;
    case plc_operand_kind::counter:
        return operand.elapsed >= operand.preset ? 1 : 0;
    default:
        return -1;
    }
}

void plc_program::write(plc_operand &operand, int value, std::int16_t argument) {
    int const previous = operand.value;
    operand.value = value;
    if (operand.kind == plc_operand_kind::timer || operand.kind == plc_operand_kind::counter) {
        // Stored before the counter test below, which must compare with the new preset.
        operand.preset = argument;
    }
    // Counts only changes from zero to non-zero: inputs 0, 1, 1, 0, 1 add 2. The count stops at
    // the preset.
    if (operand.kind == plc_operand_kind::counter && previous == 0 && value != 0 && operand.elapsed < operand.preset) {
        ++operand.elapsed;
    }
}

void plc_program::report(char const *message, int line) const {
    std::string text = "Bad plc program: \"" + name_ + "\" " + message;
    if (line > 0) {
        text += " (line " + std::to_string(line) + ")";
    }
    report_error(text, log_types::generic);
}

void plc_program::execute(plc_instruction const &instruction, int line) {
    auto const code = instruction.opcode;
    bool const stack_only = code == plc_opcode::anb || code == plc_opcode::orb;
    // Relies on the codes from ld to rst being consecutive. For other codes operand stays null,
    // and their cases must not use it.
    bool const uses_operand = !stack_only && code >= plc_opcode::ld && code <= plc_opcode::rst;
    if (uses_operand && (instruction.operand < 1 || instruction.operand > static_cast<int>(operands_.size()))) {
        report("operand index out of range", line);
        return;
    }
    plc_operand *operand = uses_operand ? &operands_[instruction.operand - 1] : nullptr;
    switch (code) {
    case plc_opcode::ld:
    case plc_opcode::ldi:
        // The first load after an output starts a new rung and drops the old result. Without an
        // output in between, the load stacks a second block for anb or orb to combine.
        if (output_done_) {
            if (!stack_.empty()) {
                stack_.pop_back();
            }
            output_done_ = false;
        }
        stack_.push_back(code == plc_opcode::ld ? read(*operand) : !read(*operand));
        return;
    case plc_opcode::and_:
    case plc_opcode::ani:
    case plc_opcode::or_:
    case plc_opcode::ori: {
        // Indexed by code minus and_; the empty entry fills the slot of anb, which has its own
        // case.
        static constexpr char const *messages[] = {"attempted AND with empty accumulator",
            "attempted ANI with empty accumulator", "", "attempted OR with empty accumulator",
            "attempted ORI with empty accumulator"};
        if (stack_.empty()) {
            report(messages[code - plc_opcode::and_], line);
            return;
        }
        int const value = read(*operand);
        int const term = (code == plc_opcode::ani || code == plc_opcode::ori) ? !value : value;
        int &top = stack_.back();
        top = (code == plc_opcode::and_ || code == plc_opcode::ani) ? (top && term) : (top || term);
        return;
    }
    case plc_opcode::anb:
    case plc_opcode::orb: {
        if (stack_.size() < 2) {
            report(code == plc_opcode::anb ? "attempted ANB with empty stack" : "attempted ORB with empty stack", line);
            return;
        }
        int const popped = stack_.back();
        stack_.pop_back();
        int &top = stack_.back();
        top = code == plc_opcode::anb ? (top && popped) : (top || popped);
        return;
    }
    case plc_opcode::out:
        if (stack_.empty()) {
            report("attempted OUT with empty accumulator", line);
            return;
        }
        // The result stays on the stack, so several outputs in a row receive the same value.
        // Unlike set and rst, this also writes a zero.
        write(*operand, stack_.back(), instruction.argument);
        output_done_ = true;
        return;
    case plc_opcode::set:
    case plc_opcode::rst:
        if (stack_.empty()) {
            report(code == plc_opcode::set ? "attempted SET with empty accumulator" : "attempted RST with empty accumulator", line);
            return;
        }
        if (stack_.back() != 0) {
            if (code == plc_opcode::set) {
                operand->value = stack_.back();
                if (operand->kind == plc_operand_kind::counter) {
                    // Filling the count makes the counter read 1 at once, whatever its value.
                    operand->elapsed = operand->preset;
                }
            } else {
                operand->value = 0;
                if (operand->kind == plc_operand_kind::counter) {
                    operand->elapsed = 0;
                }
            }
        }
        // The rung ends even if the condition was 0 and nothing was written.
        output_done_ = true;
        return;
    default:
        return; // "end" and unknown codes
    }
}
