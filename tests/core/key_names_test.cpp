// The key-name vocabulary: its size, both directions of lookup and keys left without a name.
#include "core/key_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(key_names, NinetyKeysWithDistinctNames) {
    auto const &table = key_names_table();
    EXPECT_EQ(table.size(), 90u);
    std::map<std::string, int> by_name;
    for (auto const &[code, name] : table) {
        EXPECT_TRUE(by_name.emplace(name, code).second) << name;
    }
    struct pair_case {
        int code;
        char const *name;
    };
    pair_case const pairs[] = {
        {327, "num_7"}, {55, "7"},      {45, "-"},       {61, "="},         {333, "num_-"},
        {92, "\\"},     {32, "space"},  {256, "esc"},    {266, "page_up"},  {335, "num_enter"},
        {284, "pause"}, {301, "f12"},   {330, "num_."},  {39, "'"},
    };
    for (auto const &pair : pairs) {
        EXPECT_EQ(key_name(pair.code), pair.name) << pair.code;
        ASSERT_EQ(by_name.count(pair.name), 1u) << pair.name;
        EXPECT_EQ(by_name[pair.name], pair.code) << pair.name;
    }
}

TEST(key_names, KeysWithoutAName) {
    // grave accent, the world keys, the lock keys and print screen, F13 and F25, keypad "=",
    // the modifiers and the menu key
    for (int code : {96, 161, 162, 280, 281, 282, 283, 302, 314, 336, 340, 343, 344, 347, 348, 0, -1}) {
        EXPECT_TRUE(key_name(code).empty()) << code;
        EXPECT_EQ(key_names_table().count(code), 0u) << code;
    }
}

TEST(key_names, BindingKeyModifierBitsAreIgnored) {
    EXPECT_EQ(key_name(327 | 0x10000), "num_7");
    EXPECT_EQ(key_name(327 | 0x20000), "num_7");
    EXPECT_EQ(key_name(66 | 0x30000), "b");
    EXPECT_TRUE(key_name(283 | 0x30000).empty());
}

} // namespace
