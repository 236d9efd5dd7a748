// The tokenizer's token queue: order, emptying, and a queue that never runs empty.
#include <gtest/gtest.h>

#include <string>

#include "core/token_queue.h"

namespace {

TEST(token_queue, keeps_order_and_hands_out_fresh_tokens_after_reuse) {
    token_queue queue;
    queue.emplace_back() = "a";
    queue.emplace_back() = "b";
    EXPECT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue.front(), "a");
    queue.pop_front();
    EXPECT_EQ(queue.front(), "b");
    queue.pop_front();
    EXPECT_TRUE(queue.empty());
    // the slots are reused, but every new token starts empty
    EXPECT_EQ(queue.emplace_back(), "");
    queue.pop_back();
    EXPECT_TRUE(queue.empty());
}

TEST(token_queue, a_queue_that_never_runs_empty_keeps_its_order) {
    token_queue queue;
    queue.emplace_back() = "0";
    int next_in = 1;
    int next_out = 0;
    for (int round = 0; round < 10000; ++round) {
        queue.emplace_back() = std::to_string(next_in++);
        queue.emplace_back() = std::to_string(next_in++);
        ASSERT_EQ(queue.front(), std::to_string(next_out++));
        queue.pop_front();
        ASSERT_EQ(queue.front(), std::to_string(next_out++));
        queue.pop_front();
    }
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front(), std::to_string(next_out));
}

} // namespace
