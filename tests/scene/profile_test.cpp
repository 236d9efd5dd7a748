// Rail profiles: the built-in default, the file rows, the shared index and the cached miss.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "tests/core/test_support.h"
#include "scene/rail_profiles.h"
#include "tests/support/logged_test.h"

namespace {

// These tests drive a rail_profile_list against text files written to a scratch directory, which
// SetUp makes the working directory so that the list's relative paths resolve there. Each test
// writes its files first and then calls find(), because a name's first lookup settles its result
// for the rest of the test. Index 0 is the default profile and also the answer for a name that
// can't be loaded, so an index above 0 means that a file was really read.
class profile_test : public test_support::logged_test {
protected:
    test_support::scratch_directory scratch;
    std::unique_ptr<test_support::working_directory> cwd;
    rail_profile_list list; // "the list is empty" is state of the run, so each test has its own

    void SetUp() override
    {
        logged_test::SetUp();
        cwd = std::make_unique<test_support::working_directory>(scratch.path());
    }
    void TearDown() override { cwd.reset(); }

    void write_profile(std::string const &name, std::string const &text)
    {
        scratch.write("models/tory/railprofile_" + name + ".txt", text);
    }
};

TEST_F(profile_test, without_a_default_file_entry_0_is_the_built_in_table)
{
    EXPECT_EQ(list.find("default").index, 0);
    ASSERT_EQ(list.profiles().size(), 1u);
    auto const &profile = list.profile(0);
    ASSERT_EQ(profile.size(), 24u);
    EXPECT_EQ(profile[0].position, glm::vec3(0.111f, -0.18f, 0.f));
    EXPECT_EQ(profile[0].normal, glm::vec3(1.f, 0.f, 0.f));
    EXPECT_EQ(profile[4].normal, glm::vec3(0.707f, 0.707f, 0.f));
    EXPECT_EQ(profile[23].texture, glm::vec2(1.f, 0.f));
    EXPECT_EQ(profile[22].position.y, -0.155f);
    // EXPECT_EQ can't tell -0.0 from 0.0, since they compare equal, so the sign bit itself is
    // tested.
    EXPECT_TRUE(std::signbit(profile[5].position.y)); // -0.0 as written
    EXPECT_TRUE(std::signbit(profile[18].position.y));
    EXPECT_FALSE(std::signbit(profile[7].position.x));
}

TEST_F(profile_test, file_rows_and_separators)
{
    // A row is five numbers: position x and y, normal x and y, texture x; the remaining components
    // become 0. Eleven numbers therefore give two rows, and the leftover 11 is dropped.
    write_profile("eleven", "1 2 3 4 5\n6 7 8 9 10\n11\n");
    // Braces, commas and semicolons count as blanks, even with no space after a comma, so this
    // must parse to the same rows as "blanks".
    write_profile("braces", "{0.1, -0.2, 0, 1, 0.5}\n{0.3,-0.4,1,0,1};\n");
    write_profile("blanks", "0.1 -0.2 0 1 0.5\n0.3 -0.4 1 0 1\n");
    std::string thirteen;
    for (int row = 0; row < 13; ++row) {
        thirteen += std::to_string(row) + " 0 0 1 0\n";
    }
    write_profile("thirteen", thirteen);

    auto const eleven = list.find("eleven");
    ASSERT_GT(eleven.index, 0);
    ASSERT_EQ(list.profile(eleven.index).size(), 2u);
    EXPECT_EQ(list.profile(eleven.index)[1].position, glm::vec3(6.f, 7.f, 0.f));
    EXPECT_EQ(list.profile(eleven.index)[1].normal, glm::vec3(8.f, 9.f, 0.f));
    EXPECT_EQ(list.profile(eleven.index)[1].texture, glm::vec2(10.f, 0.f));

    auto const braces = list.profile(list.find("braces").index);
    auto const blanks = list.profile(list.find("blanks").index);
    ASSERT_EQ(braces.size(), 2u);
    ASSERT_EQ(blanks.size(), 2u);
    for (std::size_t row = 0; row < 2; ++row) {
        EXPECT_EQ(braces[row].position, blanks[row].position);
        EXPECT_EQ(braces[row].normal, blanks[row].normal);
        EXPECT_EQ(braces[row].texture, blanks[row].texture);
    }
    EXPECT_EQ(list.profile(list.find("thirteen").index).size(), 13u); // the mesh uses 6 + 6 of them
}

TEST_F(profile_test, one_name_is_read_once_and_shares_its_index)
{
    write_profile("s49", "0 0 1 0 0\n0.1 0 0 1 1\n");
    auto const first = list.find("s49");
    // With the file gone, a second read would miss and answer 0, so getting index 1 again proves
    // that the first result was kept.
    std::filesystem::remove(scratch.path() / "models/tory/railprofile_s49.txt");
    auto const second = list.find("s49");
    EXPECT_EQ(first.index, 1);
    EXPECT_EQ(second.index, first.index);
    EXPECT_EQ(second.name, "s49");
    EXPECT_EQ(list.profiles().size(), 2u);
}

TEST_F(profile_test, a_missing_file_is_cached_as_the_default)
{
    auto const first = list.find("later");
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.name, "later");
    // The file is valid now, so a fresh lookup would add a second profile; index 0 and a count of
    // 1 show that the miss itself is remembered.
    write_profile("later", "0 0 1 0 0\n0.1 0 0 1 1\n");
    EXPECT_EQ(list.find("later").index, 0);
    EXPECT_EQ(list.profiles().size(), 1u);
}

TEST_F(profile_test, a_name_that_leaves_the_data_tree_is_refused_and_cached)
{
    // A file exists where the name points, outside models/tory/.
    scratch.write("secret.txt", "0 0 1 0 0\n0.1 0 0 1 1\n");
    auto const refused = list.find("../../secret");
    EXPECT_EQ(refused.index, 0);
    EXPECT_EQ(list.profiles().size(), 1u);
    // Recounts the whole log on each call, so another attempt at the same name would raise the
    // result to 2.
    auto const bad_file_lines = [this] {
        int count = 0;
        for (auto const &line : logged()) {
            count += line.starts_with("Bad file: ") ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(bad_file_lines(), 1);
    list.find("../../secret");
    EXPECT_EQ(bad_file_lines(), 1); // not tried again
}

TEST_F(profile_test, a_default_file_on_disk_replaces_the_built_in_table)
{
    // Two rows against the built-in 24 make the size enough to tell which table holds entry 0.
    write_profile("default", "0 0 1 0 0\n0.1 0 0 1 1\n");
    list.initialise();
    // Still one entry: the file's rows take the place of the built-in table and aren't appended
    // after it.
    ASSERT_EQ(list.profiles().size(), 1u);
    EXPECT_EQ(list.profile(0).size(), 2u);
    EXPECT_EQ(list.find("default").index, 0);
    EXPECT_EQ(list.profiles().size(), 1u);
}

} // namespace
