// Draw formulas, draw counts and engine choice of the random helpers, and the lockstep shuffle.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "core/random.h"
#include "core/settings.h"

namespace {

// Inverse of mt19937's output tempering.
std::uint32_t untemper(std::uint32_t y) {
    y ^= y >> 18;
    y ^= (y << 15) & 0xEFC60000u;
    std::uint32_t x = y;
    for (int i = 0; i < 5; ++i) {
        x = y ^ ((x << 7) & 0x9D2C5680u);
    }
    y = x;
    for (int i = 0; i < 3; ++i) {
        x = y ^ (x >> 11);
    }
    return x;
}

// An engine whose next outputs are the given values. Uses libstdc++'s textual state, which
// carries the position in the state array after its 624 words.
std::mt19937 engine_with_next_outputs(std::vector<std::uint32_t> const &outputs) {
    std::ostringstream state;
    for (std::size_t i = 0; i < std::mt19937::state_size; ++i) {
        state << (i < outputs.size() ? untemper(outputs[i]) : 0u) << ' ';
    }
    state << 0;
    std::mt19937 engine;
    std::istringstream input(state.str());
    input >> engine;
    return engine;
}

class random_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        debug_mode = false;
        simulation().seed(5489u);
        cosmetic().seed(5489u);
    }
    void TearDown() override { debug_mode = false; }

    static std::mt19937 &simulation() { return global_settings().simulation_random_engine; }
    static std::mt19937 &cosmetic() { return global_settings().cosmetic_random_engine; }

    static std::mt19937 seeded_after(unsigned draws) {
        std::mt19937 engine{5489u};
        engine.discard(draws);
        return engine;
    }
};

TEST_F(random_test, CraftedEngineYieldsTheRequestedOutputs) {
    auto probe = engine_with_next_outputs({0u, 0xFFFFFFFFu, 12345u});
    ASSERT_EQ(probe(), 0u);
    ASSERT_EQ(probe(), 0xFFFFFFFFu);
    ASSERT_EQ(probe(), 12345u);
}

TEST_F(random_test, UniformSimUsesTheExactFormulaAndOneDraw) {
    EXPECT_EQ(random_uniform_sim(0.0, 1.0), 3499211612.0 / 4294967295.0);
    EXPECT_DOUBLE_EQ(3499211612.0 / 4294967295.0, 0.8147236920927473);
    EXPECT_EQ(simulation(), seeded_after(1));

    EXPECT_EQ(random_uniform_sim(5.0, 5.0), 5.0);
    EXPECT_EQ(simulation(), seeded_after(2));
    EXPECT_EQ(cosmetic(), seeded_after(0));
}

TEST_F(random_test, UniformUsesTheCosmeticEngineOnly) {
    EXPECT_EQ(random_uniform(0.0, 1.0), 3499211612.0 / 4294967295.0);
    EXPECT_EQ(cosmetic(), seeded_after(1));
    EXPECT_EQ(simulation(), seeded_after(0));
}

TEST_F(random_test, BothEndsOfTheRangeOccur) {
    cosmetic() = engine_with_next_outputs({0u, 0xFFFFFFFFu});
    EXPECT_EQ(random_uniform(2.0, 7.0), 2.0);
    EXPECT_EQ(random_uniform(2.0, 7.0), 7.0);
    simulation() = engine_with_next_outputs({0u, 0xFFFFFFFFu});
    EXPECT_EQ(random_uniform_sim(-1.0, 1.0), -1.0);
    EXPECT_EQ(random_uniform_sim(-1.0, 1.0), 1.0);
}

TEST_F(random_test, OverLimitDrawsOnlyAboveTheLimit) {
    // The first draw of seed 5489 gives c = 0.8147.
    struct row {
        double value, limit, factor;
        bool result;
        unsigned draws;
    };
    std::vector<row> const rows{
        {100, 100, 1, false, 0},
        {50, 100, 1, false, 0},
        {110, 100, 1, true, 1},  // 0.909 > c
        {200, 100, 1, false, 1}, // 0.5 < c
        {200, 100, 2, true, 1},  // 1.0 > c
        {0, -1, 1, false, 1},    // no division by zero
    };
    for (auto const &r : rows) {
        simulation().seed(5489u);
        EXPECT_EQ(random_over_limit(r.value, r.limit, r.factor), r.result) << r.value << " " << r.limit;
        EXPECT_EQ(simulation(), seeded_after(r.draws)) << r.value << " " << r.limit;
    }
}

TEST_F(random_test, OverLimitNeverDrawsInDebugMode) {
    debug_mode = true;
    EXPECT_FALSE(random_over_limit(1000, 1, 1));
    EXPECT_FALSE(random_over_limit(110, 100, 10));
    EXPECT_EQ(simulation(), seeded_after(0));
}

TEST_F(random_test, ShuffleMatchesTheLockstepSequence) {
    std::vector<std::string> items{"a", "b", "c", "d"};
    shuffle_strings(items, simulation());
    EXPECT_EQ(items, (std::vector<std::string>{"c", "a", "d", "b"}));
    EXPECT_EQ(simulation(), seeded_after(3));

    std::vector<std::string> none;
    shuffle_strings(none, simulation());
    std::vector<std::string> one{"x"};
    shuffle_strings(one, simulation());
    EXPECT_EQ(one, std::vector<std::string>{"x"});
    EXPECT_EQ(simulation(), seeded_after(3));
}

TEST_F(random_test, ShuffleRejectsOnlyTheIncompleteTopRange) {
    // t = 1, k = 2: 2^32 - 1 is accepted because (2^32 - 1) mod 2 = k - 1, giving 1 (no swap).
    // t = 2, k = 3: 2^32 - 1 is rejected; the redraw 1 swaps elements 2 and 1.
    auto engine = engine_with_next_outputs({0xFFFFFFFFu, 0xFFFFFFFFu, 1u, 7u});
    std::vector<std::string> items{"a", "b", "c"};
    shuffle_strings(items, engine);
    EXPECT_EQ(items, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(engine(), 7u); // exactly three draws taken
}

} // namespace
