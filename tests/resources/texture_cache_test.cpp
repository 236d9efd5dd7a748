// Texture cache without GL: canonical names, the file search, missing files and the sweep.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../core/test_support.h"
#include "core/logs.h"
#include "core/settings.h"
#include "resources/texture.h"
#include "resources/texture_cache.h"

namespace {

// Drives texture_cache and canonicalise_texture_name with no window, judging them by returned
// refs, entry fields, the sweep cursor and the lines left in the global log sink. Ref 0 means "not
// found" and is also a real entry, so a cache holding one fetched name has size 2. The file cases
// work inside a scratch directory, because lookups are relative to the working directory. The
// sweep cases pass the cache a clock that reads a fixture member, so time moves when the test
// changes that member.
constexpr std::int32_t srgb_alpha = 0x8C42;
constexpr std::int64_t second = 1'000'000'000;

// Compares whole lines, so a changed log wording shows up as a count of 0.
long count_lines(std::string const &line) {
    auto const lines = global_log_sink().recent_lines();
    return std::count(lines.begin(), lines.end(), line);
}

class texture_cache_files : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings().debuglog = 0;
        global_log_sink().start_over(); // the counts are of this case's lines only
    }

    test_support::scratch_directory scratch;
    // Declared after scratch because its initialiser reads scratch.path(); destruction runs in
    // reverse, so this object ends before the directory's.
    test_support::working_directory cwd{scratch.path()};
};

TEST(texture_names, canonical_forms) {
    struct row {
        char const *input;
        char const *name;
        char const *traits;
        char const *source_type;
    };
    // Generated names keep their case and lose leading slashes and anything from the bar on. File
    // names are lower-cased and lose the extension, and the text after the colon becomes the
    // traits. "xmake:foo" shows that the prefix has to match from the first character: it is read
    // as a file named xmake with trait foo. In the last row the bar also cuts off ":st", which
    // leaves the traits empty.
    row const rows[] = {
        {"make:foo|bar", "foo", "", "make:"},
        {"make:foo", "foo", "", "make:"},
        {"make://Screen?A=1", "Screen?A=1", "", "make:"},
        {"internal_src:Foo", "Foo", "", "internalsrc:"},
        {"xmake:foo", "xmake", "foo", ""},
        {"Dir/Tex.DDS:st", "dir/tex", "st", ""},
        {"dir/#tex", "dir/#tex", "#", ""},
        {"#tex", "#tex", "#", ""},
        {"tex:", "tex", "", ""},
        {"/a/b.tga|c:st", "a/b", "", ""},
    };
    for (auto const &expected : rows) {
        auto const result = canonicalise_texture_name(expected.input);
        EXPECT_EQ(result.name, expected.name) << expected.input;
        EXPECT_EQ(result.traits, expected.traits) << expected.input;
        EXPECT_EQ(result.source_type, expected.source_type) << expected.input;
    }
}

TEST(texture_names, generated_names_with_and_without_a_bar_share_one_entry) {
    texture_cache cache;
    auto const first = cache.fetch("make:foo|bar", false, srgb_alpha);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(cache.fetch("make:foo", false, srgb_alpha), first);
    EXPECT_EQ(cache.texture(first)->name, "foo");
    EXPECT_EQ(cache.texture(first)->source_type, "make:");
    EXPECT_EQ(cache.size(), 2u);
}

TEST_F(texture_cache_files, the_preferred_extension_is_tried_in_every_directory_first) {
    scratch.write("textures/a.tga", "x");
    scratch.write("a.dds", "x");
    global_settings().defaultext = ".tga";
    texture_cache cache;
    EXPECT_EQ(cache.locate_file("a"), (std::pair<std::string, std::string>{"textures/a", ".tga"}));
}

TEST_F(texture_cache_files, directory_order_outranks_extension_order) {
    scratch.write("textures/a.tga", "x");
    scratch.write("a.png", "x");
    // Neither file has the preferred extension, so the fallback search decides, and textures/a.tga
    // is expected ahead of a.png in the parent directory.
    global_settings().defaultext = ".dds";
    texture_cache cache;
    EXPECT_EQ(cache.locate_file("a"), (std::pair<std::string, std::string>{"textures/a", ".tga"}));
}

TEST_F(texture_cache_files, a_name_known_under_the_textures_directory_needs_no_disk_probe) {
    auto const file = scratch.write("textures/a.tga", "x");
    texture_cache cache;
    auto const ref = cache.fetch("A.tga", false, srgb_alpha);
    ASSERT_NE(ref, 0u);
    EXPECT_EQ(cache.texture(ref)->name, "textures/a");
    EXPECT_EQ(cache.texture(ref)->format_hint, srgb_alpha);
    // With the file gone, a disk search would end in ref 0, so the next two fetches can succeed
    // only through the entry already stored.
    std::filesystem::remove(file);
    EXPECT_EQ(cache.fetch("a", false, 0), ref);
    EXPECT_EQ(cache.fetch("textures/a", false, 0), ref);
    EXPECT_EQ(count_lines("Created texture object for \"textures/a\""), 1);
}

TEST_F(texture_cache_files, a_missing_file_is_searched_and_logged_on_every_request) {
    texture_cache cache;
    EXPECT_EQ(cache.fetch("nothing", true, srgb_alpha), 0u);
    EXPECT_EQ(cache.fetch("nothing", true, srgb_alpha), 0u);
    EXPECT_EQ(count_lines("Bad file: failed to locate texture file \"nothing\""), 2);
    // The same cache has to find the file now, which works because the two misses before were not
    // remembered.
    scratch.write("nothing.png", "x");
    EXPECT_NE(cache.fetch("nothing", false, srgb_alpha), 0u);
}

TEST_F(texture_cache_files, names_leaving_the_data_tree_are_not_found) {
    scratch.write("inside/a.tga", "x");
    // From here "../inside/a" would lead on disk to the a.tga just written, so the 0 below comes
    // from refusing the name, not from an absent file.
    test_support::working_directory inside{scratch.path() / "inside"};
    texture_cache cache;
    EXPECT_EQ(cache.fetch("../inside/a", false, srgb_alpha), 0u);
    EXPECT_EQ(count_lines("Bad file: failed to locate texture file \"../inside/a\""), 1);
}

class texture_sweep : public ::testing::Test {
protected:
    // The unit bindings are static and outlive a case, so they are reset before the next one.
    void SetUp() override { opengl_texture::forget_unit_bindings(); }

    std::int64_t now = 1000 * second;
    // The lambda reads now through this, so assigning now moves the cache's clock.
    texture_cache cache{[this] { return now; }};
};

TEST_F(texture_sweep, only_entries_idle_for_more_than_the_limit_are_released) {
    auto const idle = cache.fetch("make:idle", false, srgb_alpha);
    auto const limit = cache.fetch("make:limit", false, srgb_alpha);
    auto const unused = cache.fetch("make:unused", false, srgb_alpha);
    cache.touch(idle);
    now += second; // the stamp is the last sweep's clock, not now
    cache.sweep_unused();
    cache.touch(limit);
    EXPECT_EQ(cache.last_use(limit), 1001 * second);

    // The clock is now 1601 s. idle was stamped 1000 s and limit 1001 s, which puts them on either
    // side of the 600 s limit.
    now = 1001 * second + 600 * second;
    cache.sweep_unused();
    EXPECT_EQ(cache.last_use(idle), 0); // 601 s
    EXPECT_EQ(cache.last_use(limit), 1001 * second); // exactly 600 s
    EXPECT_EQ(cache.last_use(unused), 0);
    // A sweep that releases something also clears the record of what is bound on the units.
    EXPECT_TRUE(std::all_of(opengl_texture::bound_units.begin(), opengl_texture::bound_units.end(),
                            [](auto unit) { return unit == -1; }));
}

TEST_F(texture_sweep, nothing_released_leaves_the_unit_cache_alone) {
    cache.touch(cache.fetch("make:a", false, srgb_alpha));
    cache.sweep_unused();
    // Reading 0 and not -1 shows that the reset made by a releasing sweep did not happen.
    EXPECT_EQ(opengl_texture::bound_units[0], 0);
}

TEST_F(texture_sweep, the_cursor_walks_sixty_entries_and_wraps) {
    // Starts at 1 because entry zero already exists: 129 names make 130 entries. The third sweep
    // has ten left and returns the cursor to 0.
    for (int index = 1; index < 130; ++index) {
        cache.fetch("make:t" + std::to_string(index), false, srgb_alpha);
    }
    ASSERT_EQ(cache.size(), 130u);
    std::vector<std::size_t> cursors{cache.cursor()};
    for (int call = 0; call < 3; ++call) {
        cache.sweep_unused();
        cursors.push_back(cache.cursor());
    }
    EXPECT_EQ(cursors, (std::vector<std::size_t>{0, 60, 120, 0}));
}

TEST(texture_cache_refs, refs_outside_the_list_count_as_entry_zero) {
    texture_cache cache{[] { return std::int64_t{5}; }};
    EXPECT_EQ(cache.touch(77), cache.texture(0));
    // The clock reads 5, so a 0 here shows that touching entry zero left no stamp.
    EXPECT_EQ(cache.last_use(0), 0);
    EXPECT_EQ(cache.texture(0xFFFFFFFFu), cache.texture(0));
    EXPECT_EQ(cache.texture(0)->id, -1);
}

TEST(texture_cache_report, a_fresh_cache_counts_nothing) {
    texture_cache cache;
    // Entry zero is left out of both counts.
    EXPECT_EQ(cache.memory_report(), "textures: 0 (0.00 mb) in vram, 0 (0.00 mb) total");
}

} // namespace
