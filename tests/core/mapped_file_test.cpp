// Read-only file mapping: a file's bytes, an empty file, and what cannot be mapped.
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/core/test_support.h"

namespace {

std::string text_of(platform::mapped_file const &file)
{
    auto const bytes = file.bytes();
    return {reinterpret_cast<char const *>(bytes.data()), bytes.size()};
}

TEST(mapped_file, maps_whole_files_and_refuses_what_is_not_a_readable_file)
{
    test_support::scratch_directory scratch;
    auto const path = [&](char const *name) { return (scratch.path() / name).string(); };
    std::string const content("cache\0bytes\n", 12);
    std::ofstream(path("full.bin"), std::ios::binary) << content;
    std::ofstream(path("empty.bin"), std::ios::binary).flush();

    platform::mapped_file file;
    ASSERT_TRUE(file.open(path("full.bin")));
    EXPECT_EQ(text_of(file), content);

    ASSERT_TRUE(file.open(path("empty.bin"))); // reopening drops the earlier mapping
    EXPECT_TRUE(file.bytes().empty());

    ASSERT_TRUE(file.open(path("full.bin")));
    EXPECT_FALSE(file.open(path("missing.bin")));
    EXPECT_TRUE(file.bytes().empty()); // a failed open leaves nothing behind
    EXPECT_FALSE(file.open(scratch.path().string())); // a directory
}

} // namespace
