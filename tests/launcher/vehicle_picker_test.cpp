// The vehicle picker: its search line and filter, the three columns' lists and labels, and a skin dragged
// out of it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings.h"
#include "launcher/skin_database.h"
#include "launcher/vehiclepicker_panel.h"
#include "tests/launcher/launcher_gui_support.h"

namespace {

std::shared_ptr<ui::skin_set> skin_named(std::string skin, std::string search_key = {}, int year = -2) {
    auto made = std::make_shared<ui::skin_set>();
    made->skin = std::move(skin);
    if (year != -2) {
        made->meta = std::make_shared<ui::skin_meta>();
        made->meta->search_key = std::move(search_key);
        made->meta->maintenance_year = year;
    }
    return made;
}

// The skins a search keeps, by name.
std::vector<std::string> kept(std::string const &search, std::vector<std::shared_ptr<ui::skin_set>> const &skins) {
    auto const terms = ui::parse_search(search);
    std::vector<std::string> names;
    for (auto const &skin : skins) {
        if (!ui::search_removes(*skin, terms)) {
            names.push_back(skin->skin);
        }
    }
    return names;
}

TEST(skin_search, words_become_terms_in_the_order_of_their_leads) {
    auto const terms = ui::parse_search("|!>2000 <abc ABC | ! !< x");
    ASSERT_EQ(terms.size(), 4u);
    EXPECT_TRUE(terms[0].any);
    EXPECT_TRUE(terms[0].negated);
    EXPECT_EQ(terms[0].mode, 1);
    EXPECT_EQ(terms[0].number, 2000);
    EXPECT_EQ(terms[1].mode, 2);
    EXPECT_EQ(terms[1].number, 0); // no digits: 0, nothing thrown
    EXPECT_EQ(terms[2].text, "abc");
    EXPECT_EQ(terms[2].mode, 0);
    EXPECT_EQ(terms[3].text, "x");
    // ">" after "<": both leads taken, the later wins
    auto const both = ui::parse_search("<>5");
    ASSERT_EQ(both.size(), 1u);
    EXPECT_EQ(both[0].mode, 1);
    EXPECT_EQ(both[0].number, 5);
}

TEST(skin_search, filters_keep_what_their_terms_allow) {
    std::vector<std::shared_ptr<ui::skin_set>> const skins{
        skin_named("abc-old", "n:abc old", 2010),  skin_named("def-new", "n:def new", 2011),
        skin_named("plain"),                        skin_named("ghi-unknown", "n:ghi", -1),
        skin_named("zzz", "n:abc inside the key", 1999)};
    struct row {
        char const *search;
        std::vector<std::string> kept;
    };
    std::vector<row> const rows{
        {"", {"abc-old", "def-new", "plain", "ghi-unknown", "zzz"}},
        {"<2010", {"abc-old", "zzz"}},
        {">2000", {"abc-old", "def-new"}},
        {"<abc", {}},
        {"!abc", {"def-new", "plain", "ghi-unknown"}},
        {"|abc |def", {"abc-old", "def-new", "zzz"}},
        {"abc |def |ghi", {}},
        {"abc |old |inside", {"abc-old", "zzz"}},
        {"ABC", {"abc-old", "zzz"}},
        {"!<2010", {"def-new", "plain", "ghi-unknown"}},
    };
    for (auto const &[search, expected] : rows) {
        EXPECT_EQ(kept(search, skins), expected) << '"' << search << '"';
    }
}

} // namespace
