// The owning, name-indexed registry: duplicates, unindexed names, cleared slots and teardown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/named_registry.h"

namespace {

// Records its own destruction in a shared list.
class counted {
public:
    counted(int id, std::vector<int> &destroyed) : id(id), destroyed(destroyed) {}
    // Appends the id at the moment of destruction, so the order of the list is the order in which
    // elements died.
    virtual ~counted() { destroyed.push_back(id); }

    int id;
    // Held by reference, so the list must outlive each element; the tests declare it before the
    // registry, which is therefore torn down first.
    std::vector<int> &destroyed;
};

TEST(registry, duplicate_name_finds_the_newest_and_both_are_destroyed)
{
    std::vector<int> destroyed;
    {
        simulation::named_registry<counted> registry;
        EXPECT_TRUE(registry.insert(new counted(1, destroyed), "t1"));
        // False reports the repeated name, not a refusal: the registry still takes the element,
        // hence the size of 2 below.
        EXPECT_FALSE(registry.insert(std::make_unique<counted>(2, destroyed), "t1"));
        EXPECT_EQ(registry.size(), 2u);
        ASSERT_NE(registry.find("t1"), nullptr);
        EXPECT_EQ(registry.find("t1")->id, 2);
        EXPECT_EQ(registry.at(0)->id, 1); // the older one stays in place
    }
    // Checked after the inner scope ends, because only the registry's destructor fills the list;
    // it destroys in insertion order.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(registry, unnamed_and_none_are_kept_but_not_indexed)
{
    std::vector<int> destroyed;
    simulation::named_registry<counted> registry;
    EXPECT_EQ(registry.find("x"), nullptr); // empty registry
    EXPECT_TRUE(registry.insert(new counted(1, destroyed), "none"));
    EXPECT_TRUE(registry.insert(new counted(2, destroyed), ""));
    // Only lower-case "none" counts as unnamed, so this one is indexed and can be found.
    EXPECT_TRUE(registry.insert(new counted(3, destroyed), "None"));
    EXPECT_TRUE(registry.insert(new counted(4, destroyed), "none")); // never a duplicate
    EXPECT_EQ(registry.size(), 4u);
    EXPECT_EQ(registry.find("none"), nullptr);
    EXPECT_EQ(registry.find(""), nullptr);
    ASSERT_NE(registry.find("None"), nullptr);
    EXPECT_EQ(registry.find("None")->id, 3);
    EXPECT_EQ(registry.find("NONE"), nullptr); // byte for byte
}

TEST(registry, cleared_slot_finds_null_and_is_skipped_on_destruction)
{
    std::vector<int> destroyed;
    {
        simulation::named_registry<counted> registry;
        registry.insert(new counted(1, destroyed), "a");
        registry.insert(new counted(2, destroyed), "b");
        registry.insert(new counted(3, destroyed), "c");
        // Destroys element 2 at once and leaves an empty slot at position 1, so the size stays 3.
        registry.clear_slot(1);
        EXPECT_EQ(destroyed, (std::vector<int>{2}));
        EXPECT_EQ(registry.find("b"), nullptr);
        EXPECT_EQ(registry.size(), 3u);
        EXPECT_EQ(registry.find("c")->id, 3); // later positions keep their place
        std::vector<int> walked;
        for (auto const &element : registry) {
            // Iteration also visits the cleared slot, so the element must be tested before it is
            // dereferenced.
            if (element) {
                walked.push_back(element->id);
            }
        }
        EXPECT_EQ(walked, (std::vector<int>{1, 3}));
    }
    // The 2 comes from clear_slot, then teardown adds 1 and 3; a second 2 would mean a double
    // delete.
    EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 3}));
}

TEST(registry, element_addresses_survive_growth)
{
    std::vector<int> destroyed;
    simulation::named_registry<counted> registry;
    registry.insert(new counted(0, destroyed), "first");
    // Taken while the registry holds one element, to be compared after 4999 more insertions.
    auto const *first = registry.find("first");
    for (int i = 1; i < 5000; ++i) {
        registry.insert(new counted(i, destroyed), "n" + std::to_string(i));
    }
    EXPECT_EQ(registry.find("first"), first);
    EXPECT_EQ(registry.find("n4999")->id, 4999);
}

} // namespace
