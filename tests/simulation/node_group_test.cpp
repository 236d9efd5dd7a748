// Node groups: handles of nested opens, dissolution of single-member groups and the grouped export.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "events/basic_event.h"
#include "tests/support/plain_event.h"
#include "events/memcell.h"
#include "simulation/node_group_registry.h"

namespace {


// Checks simulation::node_group_registry, which collects nodes and events under a numeric handle
// between open_group and close_group. A member carries the handle in its own group field too, so
// the tests look at both sides; 0 means no group. Nested opens only add depth, and the outermost
// close decides whether the group stays or, with a single member, is dissolved. The registry is
// given plain pointers, so the cells made here stay owned by the tests.
std::unique_ptr<TMemCell> make_cell(std::string const &name)
{
    scene::node_header header;
    header.name = name;
    header.type = "memcell";
    auto cell = std::make_unique<TMemCell>(header);
    cell->name = name;
    return cell;
}

class node_group_test : public ::testing::Test {
protected:
    void SetUp() override { groups.clear(); }
    simulation::node_group_registry groups;
};

TEST_F(node_group_test, close_on_an_empty_stack_changes_nothing)
{
    // A close without an open is allowed and reports 0, the value for no group.
    EXPECT_EQ(groups.close_group(), 0u);
    EXPECT_EQ(groups.current_group(), 0u);
    EXPECT_EQ(groups.size(), 0u);
}

TEST_F(node_group_test, nested_opens_share_the_handle_and_the_outermost_close_decides)
{
    auto a = make_cell("a");
    auto b = make_cell("b");
    auto const outer = groups.open_group();
    EXPECT_EQ(outer, 1u);
    EXPECT_EQ(groups.open_group(), outer);
    groups.insert_node(groups.current_group(), a.get());
    // The group holds only "a" at this point, so testing for a single member at the inner close
    // would dissolve it too early.
    EXPECT_EQ(groups.close_group(), outer); // inner close: no dissolution yet
    ASSERT_NE(groups.find(outer), nullptr);
    groups.insert_node(groups.current_group(), b.get());
    EXPECT_EQ(groups.close_group(), 0u);
    ASSERT_NE(groups.find(outer), nullptr);
    EXPECT_EQ(a->group, outer);
    EXPECT_EQ(b->group, outer);
    EXPECT_EQ(groups.find(outer)->nodes.size(), 2u);
}

TEST_F(node_group_test, group_opened_inside_another_shares_its_handle)
{
    // A stray close must not take the depth below zero, or the opens and closes after it would be
    // counted wrongly.
    EXPECT_EQ(groups.close_group(), 0u);
    EXPECT_EQ(groups.open_group(), 1u);
    EXPECT_EQ(groups.open_group(), 1u);
    EXPECT_EQ(groups.close_group(), 1u);
    EXPECT_EQ(groups.close_group(), 0u);
    EXPECT_EQ(groups.open_depth(), 0u);
}

TEST_F(node_group_test, a_single_member_group_is_dissolved)
{
    auto a = make_cell("a");
    auto const handle = groups.open_group();
    groups.insert_node(handle, a.get());
    // Were the repeated node counted twice, the group would seem to have two members and survive
    // the close.
    groups.insert_node(handle, a.get()); // listed once
    groups.close_group();
    EXPECT_EQ(a->group, 0u);
    EXPECT_EQ(groups.find(handle), nullptr);

    test_support::plain_event event("e");
    auto const second = groups.open_group();
    // Events count as members as well, so a group with one event and no node is dissolved in the
    // same way.
    groups.insert_event(second, &event);
    groups.close_group();
    EXPECT_EQ(event.group, 0u);
    EXPECT_EQ(groups.size(), 0u);
}

TEST_F(node_group_test, a_new_group_never_takes_a_live_handle)
{
    auto a = make_cell("a");
    auto b = make_cell("b");
    auto c = make_cell("c");
    auto d = make_cell("d");
    auto const first = groups.open_group(); // 1, dissolved later
    groups.insert_node(first, a.get());
    groups.close_group();
    auto const second = groups.open_group(); // 1 again: the map is empty
    groups.insert_node(second, b.get());
    groups.insert_node(second, c.get());
    groups.close_group();
    // Handle 1 is still held by the group of "b" and "c", so this one must differ; if it were
    // reused, "d" would join them and the count below would be 3.
    auto const third = groups.open_group();
    groups.insert_node(third, d.get());
    EXPECT_NE(third, second);
    groups.close_group();
    EXPECT_EQ(groups.find(second)->nodes.size(), 2u);
}

TEST_F(node_group_test, export_writes_members_by_selection_in_handle_order)
{
    auto a = make_cell("a");
    auto b = make_cell("b");
    auto hidden = make_cell("hidden");
    // A node that is not exportable still counts as a member; it is only left out of the text.
    hidden->exportable = false;
    auto c = make_cell("c");
    auto d = make_cell("d");
    c->dirty = true;
    test_support::plain_event event("e1");

    auto const first = groups.open_group();
    groups.insert_node(first, a.get());
    groups.insert_node(first, hidden.get());
    groups.insert_event(first, &event);
    groups.close_group();
    auto const second = groups.open_group();
    groups.insert_node(second, b.get());
    groups.insert_node(second, c.get());
    groups.close_group();
    // Keeps two members, so it is not dissolved, yet the clean export has nothing to write for it:
    // "d" is dirty and the other is hidden. It must then leave no bare "group" and "endgroup"
    // pair.
    auto const empty_in_text = groups.open_group();
    groups.insert_node(empty_in_text, d.get());
    groups.insert_node(empty_in_text, hidden.get());
    groups.close_group();
    d->dirty = true;

    // The expected text comes from the nodes' own export, so the test covers selection, order and
    // framing but not the format of a node.
    auto const text_of = [](scene::basic_node const &node) {
        std::string text;
        node.export_text_to_string(text);
        return text;
    };
    std::ostringstream clean;
    groups.export_as_text(clean, false);
    std::ostringstream events_text;
    event.export_as_text(events_text);
    EXPECT_EQ(clean.str(), "group\n" + text_of(*a) + events_text.str() + "endgroup\n" + "group\n" + text_of(*b) +
                               "endgroup\n");

    std::ostringstream dirty;
    // With true only the dirty nodes are written. The first group has none, so it vanishes along
    // with its event.
    groups.export_as_text(dirty, true);
    EXPECT_EQ(dirty.str(), "group\n" + text_of(*c) + "endgroup\n" + "group\n" + text_of(*d) + "endgroup\n");
}

TEST_F(node_group_test, an_erased_node_leaves_its_group)
{
    auto a = make_cell("a");
    auto b = make_cell("b");
    auto const handle = groups.open_group();
    groups.insert_node(handle, a.get());
    groups.insert_node(handle, b.get());
    groups.close_group();
    // One member remains and the group still exists: dissolution belongs to closing a group, not
    // to erasing from it.
    groups.erase_node(a.get());
    EXPECT_EQ(a->group, 0u);
    ASSERT_EQ(groups.find(handle)->nodes.size(), 1u);
    EXPECT_EQ(groups.find(handle)->nodes.front(), b.get());
}

} // namespace
