// The tokenizer's queue of read tokens: a double-ended queue whose strings keep their storage.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Tokens are appended at the back and taken from the front. The slots are reused once the
// queue runs empty, so a reader that takes every token it asks for allocates nothing.
class token_queue {
public:
    bool empty() const { return head_ == tail_; }
    std::size_t size() const { return tail_ - head_; }
    void clear() { head_ = tail_ = 0; }

    std::string &front() { return slots_[head_]; }
    std::string const &front() const { return slots_[head_]; }

    void pop_front() {
        if (++head_ == tail_) {
            clear();
        }
    }

    void pop_back() {
        if (--tail_ == head_) {
            clear();
        }
    }

    // A fresh, empty token at the back.
    [[gnu::always_inline]] std::string &emplace_back() {
        if (tail_ == slots_.size()) {
            make_room();
        }
        auto &slot = slots_[tail_++];
        slot.clear();
        return slot;
    }

private:
    // A queue that never runs empty would otherwise grow with every token ever read.
    void make_room() {
        if (head_ > 0 && head_ >= slots_.size() / 2) {
            for (std::size_t i = head_; i < tail_; ++i) {
                std::swap(slots_[i - head_], slots_[i]);
            }
            tail_ -= head_;
            head_ = 0;
        }
        if (tail_ == slots_.size()) {
            slots_.emplace_back();
        }
    }

    std::vector<std::string> slots_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};
