// Geometry bank references, chunk editing, invalid references and the idle sweep.
#include <gtest/gtest.h>

#include "gfx/geometry_bank.h"
#include "tests/support/log_capture.h"

namespace {

// These tests check how the bank registry hands out references, edits chunks, turns down bad
// references and releases idle banks, with no GL context. A counting bank stands in for a drawing
// one and records the calls the registry makes. Tests keep a raw pointer to it, because the
// registry takes ownership and the pointer stays valid as long as the registry lives. Idle times
// come from a hand-moved clock in nanoseconds, so no test waits.
constexpr std::uint64_t second = 1'000'000'000ull;

// Counts what the registry asks of it.
class counting_bank : public gfx::geometry_bank {
public:
    void chunk_added(gfx::geometry_ref chunk) override { added.push_back(chunk); }
    void chunk_changed(gfx::geometry_ref) override { ++changed; }
    std::uint64_t draw_chunk(gfx::geometry_ref, std::vector<unsigned int> const &units, unsigned int) override {
        last_units = units;
        // A fixed count per draw lets a test work out the registry's total: two draws make 4.
        return 2;
    }
    void drop_gpu_data() override { ++drops; }

    std::vector<gfx::geometry_ref> added;
    int changed = 0;
    int drops = 0;
    std::vector<unsigned int> last_units;
};

// Gives each vertex its own x so that a test can tell where it ended up: numbered(3, 400) yields
// 400, 401 and 402.
gfx::vertex_list numbered(int count, float first) {
    gfx::vertex_list vertices(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        vertices[static_cast<std::size_t>(i)].position.x = first + static_cast<float>(i);
    }
    return vertices;
}

struct fake_clock {
    // Starts well above zero, because a last use of 0 marks a bank with nothing to release.
    std::uint64_t now = 1000 * second;
    gfx::bank_registry::clock_function function() {
        // The function holds a pointer to this clock, so the clock has to outlive the registry.
        // The tests declare it first, which destroys it last.
        return [this] { return now; };
    }
};

} // namespace

TEST(bank_registry, references_count_banks_and_chunks_from_one) {
    gfx::bank_registry registry;
    auto bank = std::make_unique<counting_bank>();
    auto *first_bank = bank.get();
    auto const first = registry.add_bank(std::move(bank));
    // Chunk 0 names the bank itself; real chunks start at 1.
    EXPECT_EQ(first, (gfx::geometry_ref{1, 0}));
    EXPECT_EQ(registry.add_chunk(numbered(3, 0.f), first, 4), (gfx::geometry_ref{1, 1}));
    EXPECT_EQ(registry.add_chunk(numbered(3, 0.f), first, 4), (gfx::geometry_ref{1, 2}));
    // The bank is told its chunk number alone, with the bank part left at 0.
    EXPECT_EQ(first_bank->added, (std::vector<gfx::geometry_ref>{{0, 1}, {0, 2}}));
    EXPECT_EQ(registry.add_bank(std::make_unique<counting_bank>()), (gfx::geometry_ref{2, 0}));

    // A chunk without vertices is refused, even when indices are given. The answer is {0, 0}, and
    // the bank still holds two chunks afterwards.
    EXPECT_EQ(registry.add_chunk({}, first, 4), (gfx::geometry_ref{0, 0}));
    EXPECT_EQ(registry.add_indexed_chunk({0, 1, 2}, {}, first, 4), (gfx::geometry_ref{0, 0}));
    EXPECT_EQ(first_bank->chunks.size(), 2u);
}

TEST(bank_registry, overwrite_and_extend_edit_the_chunk) {
    gfx::bank_registry registry;
    auto bank = std::make_unique<counting_bank>();
    auto *target = bank.get();
    auto const chunk = registry.add_chunk(numbered(6, 0.f), registry.add_bank(std::move(bank)), 4);

    auto same_length = numbered(6, 100.f);
    ASSERT_TRUE(registry.overwrite_chunk(same_length, chunk, 0));
    EXPECT_EQ(registry.chunk_vertices(chunk)[0].position.x, 100.f);
    EXPECT_EQ(same_length[5].position.x, 5.f) << "the caller's list receives the old vertices";

    auto shorter = numbered(4, 200.f);
    // Writing at offset 0 replaces the whole chunk, so four vertices over six leave four and not a
    // mixture.
    ASSERT_TRUE(registry.overwrite_chunk(shorter, chunk, 0));
    EXPECT_EQ(registry.chunk_vertices(chunk).size(), 4u);

    auto beyond = numbered(1, 300.f);
    // The chunk holds 4 vertices and the write starts at 6, so it grows to 6 + 1 = 7 and entries 4
    // and 5 are filled in.
    ASSERT_TRUE(registry.overwrite_chunk(beyond, chunk, 6));
    ASSERT_EQ(registry.chunk_vertices(chunk).size(), 7u);
    EXPECT_EQ(registry.chunk_vertices(chunk)[5].position, glm::vec3(0.f)) << "the gap is zero vertices";

    auto tail = numbered(3, 400.f);
    auto six = numbered(6, 0.f);
    // Puts the chunk back to six known vertices, so the three appended ones land at 6, 7 and 8.
    ASSERT_TRUE(registry.overwrite_chunk(six, chunk, 0));
    ASSERT_TRUE(registry.extend_chunk(tail, chunk));
    auto const &vertices = registry.chunk_vertices(chunk);
    ASSERT_EQ(vertices.size(), 9u);
    EXPECT_EQ(vertices[5].position.x, 5.f);
    EXPECT_EQ(vertices[6].position.x, 400.f);
    EXPECT_EQ(vertices[8].position.x, 402.f);
    // Four overwrites and one extension, each reported to the bank once.
    EXPECT_EQ(target->changed, 5);
}

// Reports are limited by kind of use, not by call: 2 failed adds, 6 reads, 6 edits and the draws
// together leave four log lines.
TEST(bank_registry, invalid_references_do_nothing_and_are_reported_once_per_use) {
    test_support::log_capture log;
    gfx::bank_registry registry;
    auto bank = std::make_unique<counting_bank>();
    auto *target = bank.get();
    auto const valid_bank = registry.add_bank(std::move(bank));
    registry.add_chunk(numbered(3, 0.f), valid_bank, 4);

    // Adding needs a valid bank, and bank 5 does not exist whichever chunk number comes with it.
    for (gfx::geometry_ref const reference : {gfx::geometry_ref{5, 0}, gfx::geometry_ref{5, 1}}) {
        EXPECT_EQ(registry.add_chunk(numbered(3, 0.f), reference, 4), (gfx::geometry_ref{0, 0}));
    }
    // A bank without a chunk, a chunk one past the last, and an unknown bank.
    for (gfx::geometry_ref const reference : {gfx::geometry_ref{1, 0}, gfx::geometry_ref{1, 2}, gfx::geometry_ref{7, 1}}) {
        auto vertices = numbered(3, 0.f);
        EXPECT_TRUE(registry.chunk_vertices(reference).empty());
        EXPECT_TRUE(registry.chunk_indices(reference).empty());
        EXPECT_FALSE(registry.overwrite_chunk(vertices, reference, 0));
        EXPECT_FALSE(registry.extend_chunk(vertices, reference));
        registry.draw_chunk(reference, 0);
    }
    // {0, 0} is what a refused add returns, so a caller may end up drawing it; that must not count
    // any primitives.
    registry.draw_chunk({0, 0}, 0);
    EXPECT_EQ(registry.primitive_count, 0u);
    EXPECT_EQ(target->changed, 0);
    EXPECT_EQ(target->chunks.size(), 1u);
    // adding, reading, editing and drawing: one line each
    EXPECT_EQ(log.count("Bad geometry: invalid geometry reference"), 4u);
}

TEST(bank_registry, drawing_stamps_the_sweep_time_and_counts_primitives) {
    fake_clock clock;
    gfx::bank_registry registry(clock.function());
    auto bank = std::make_unique<counting_bank>();
    auto *target = bank.get();
    auto const chunk = registry.add_chunk(numbered(3, 0.f), registry.add_bank(std::move(bank)), 4);
    // The clock moves to 1030 s with no sweep in between, so draws still carry the 1000 s known
    // since the registry was made.
    clock.now += 30 * second;
    registry.draw_chunk(chunk, 0);
    registry.draw_chunk(chunk, 0);
    EXPECT_EQ(registry.last_use(chunk), 1000 * second) << "the time of the last sweep, not the clock";
    EXPECT_EQ(registry.primitive_count, 4u);
    EXPECT_EQ(target->last_units, (std::vector<unsigned int>{0x84C0}));
}

TEST(bank_registry, sweep_drops_banks_idle_over_a_minute_once) {
    fake_clock clock;
    gfx::bank_registry registry(clock.function());
    auto bank = std::make_unique<counting_bank>();
    auto *target = bank.get();
    auto const chunk = registry.add_chunk(numbered(3, 0.f), registry.add_bank(std::move(bank)), 4);
    // This bank has no chunk and no draw, hence no stamp, so the sweeps have to pass it by however
    // late it gets.
    auto *never_drawn = new counting_bank;
    registry.add_bank(std::unique_ptr<gfx::geometry_bank>(never_drawn));

    registry.sweep_idle();
    // Stamped 1000 s. The next sweep, at 1060 s, sees a gap of exactly 60 s, and the limit has to
    // be exceeded.
    registry.draw_chunk(chunk, 0);
    clock.now += 60 * second;
    registry.sweep_idle();
    EXPECT_EQ(target->drops, 0) << "exactly 60 s is not idle";
    // Stamped 1060 s, the time of the sweep just done. At 1121 s the gap is 61 s and the bank is
    // dropped.
    registry.draw_chunk(chunk, 0);
    clock.now += 61 * second;
    registry.sweep_idle();
    EXPECT_EQ(target->drops, 1);
    // The drop resets the stamp to 0, which is why the sweep at 1182 s does not drop the bank a
    // second time.
    EXPECT_EQ(registry.last_use(chunk), 0u);
    clock.now += 61 * second;
    registry.sweep_idle();
    EXPECT_EQ(target->drops, 1) << "released until drawn again";
    EXPECT_EQ(never_drawn->drops, 0);
}

TEST(bank_registry, sweep_walks_120_banks_at_a_time) {
    fake_clock clock;
    gfx::bank_registry registry(clock.function());
    for (int i = 0; i < 250; ++i) {
        registry.add_bank(std::make_unique<counting_bank>());
    }
    std::vector<std::size_t> positions;
    for (int i = 0; i < 4; ++i) {
        // The position is taken before each sweep. The 250 banks are covered as 0 to 119, 120 to
        // 239 and 240 to 249; the short third step ends the pass, and the fourth call starts again
        // at 0.
        positions.push_back(registry.sweep_position());
        registry.sweep_idle();
    }
    EXPECT_EQ(positions, (std::vector<std::size_t>{0, 120, 240, 0}));
}
