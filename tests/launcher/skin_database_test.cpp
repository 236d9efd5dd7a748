// The skin database: the "textures.txt" lines, the sorted walk over "dynamic/" and the picker's search.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/skin_database.h"
#include "launcher_fixture.h"

namespace {

using launcher_test::data_test;

// A database that read the text as "dynamic/dir/textures.txt".
ui::skin_database read(std::string const &text, std::string const &directory = "dir")
{
    // Each call starts from an empty database, so no type or group is carried over from one case
    // to another. The directory becomes the front of the vehicle's path: "veh" read for "dir" is
    // found as "dir/veh".
    ui::skin_database database;
    database.read_text(text, directory);
    return database;
}

// Gives null for a missing path where at() would throw, so tests can check for absence. The path
// is looked up as given, unlike find_vehicle, which also accepts a directory in other case.
std::shared_ptr<ui::vehicle_desc> vehicle(ui::skin_database const &database, std::string const &path)
{
    auto const found = database.vehicles.find(path);
    return found == database.vehicles.end() ? nullptr : found->second;
}

TEST(skin_line, the_example_line_fills_every_record)
{
    // Before "=" stands the skin's file, after it vehicle, group and thumbnail. The comma list
    // behind "//" starts with a number, followed by name, carrier, depot, date, workshop, skin
    // author and photo author.
    auto const database = read("ep07-424.dds=ep07,ep07blue,ep07mini // 1,EP07-424,PKX,Depot_A,12.05.2010,"
                               "Works_B,Author_C,Photo_D",
                               "elec/ep07");
    auto const ep07 = vehicle(database, "elec/ep07/ep07");
    ASSERT_NE(ep07, nullptr);
    ASSERT_EQ(ep07->skins.size(), 1u);
    auto const &skin = *ep07->skins.front();
    // The skin refers back to its vehicle through a weak pointer, because the vehicle already owns
    // the skin; two owning pointers would keep each other alive.
    EXPECT_EQ(skin.vehicle.lock(), ep07);
    EXPECT_EQ(skin.skin, "ep07-424");
    EXPECT_EQ(skin.group, "ep07blue");
    EXPECT_EQ(skin.thumbnail, "textures/mini/ep07mini");
    EXPECT_EQ(skin.thumbnail_texture, 0u);
    ASSERT_NE(skin.meta, nullptr);
    auto const &meta = *skin.meta;
    EXPECT_EQ(meta.name, "EP07-424");
    EXPECT_EQ(meta.carrier_code, "PKX");
    // Underscores become blanks in the fields meant for display, while the search key keeps them:
    // "Depot_A" is "Depot A" here and "depot_a" in the key.
    EXPECT_EQ(meta.depot, "Depot A");
    EXPECT_EQ(meta.maintenance_date, "12.05.2010");
    EXPECT_EQ(meta.maintenance_by, "Works B");
    EXPECT_EQ(meta.maintenance_year, 2010);
    EXPECT_EQ(meta.skin_author, "Author C");
    EXPECT_EQ(meta.photo_author, "Photo D");
    // Each field goes into the key in lower case behind its own letter, so a search for
    // "d:depot_a" matches the depot and not the same word in another field.
    EXPECT_EQ(meta.search_key, "n:ep07-424:i:pkx:d:depot_a:r:12.05.2010:c:works_b:t:author_c:p:photo_d");
    EXPECT_EQ(database.group_thumbnails.at("ep07blue").path, "textures/mini/ep07blue");
    EXPECT_EQ(database.group_members.at("ep07blue").count(ep07), 1u);
    // No type line came before this skin line, so the vehicle's type stays unknown.
    EXPECT_EQ(ep07->type, ui::vehicle_type_unknown);
}

TEST(skin_line, type_lines_pick_the_type_and_the_first_thumbnail_stays)
{
    // The last column says whether the line also files a thumbnail for its type. "7" and an empty
    // letter both give type 14, but the empty one files none.
    struct row {
        char const *letter_line;
        ui::vehicle_type type;
        bool registers;
    };
    for (auto const &[line, type, registers] : std::vector<row>{
             {"!x=e,ep", 0, true}, {"!x=K,a", 8, true}, {"!x=c,a", 9, true}, {"!x=7,a", 14, true}, {"!x=,a", 14, false}}) {
        // The type line has to come first, as it sets the type for the skin lines after it.
        auto const database = read(std::string(line) + "\nk=veh,grp\n");
        EXPECT_EQ(vehicle(database, "dir/veh")->type, type) << line;
        EXPECT_EQ(database.type_thumbnails.contains(type), registers) << line;
    }
    // Both lines select type 0. The first has already filed "ep", so "other" is dropped.
    auto const database = read("!x=e,ep\n!y=e,other\n");
    EXPECT_EQ(database.type_thumbnails.at(0), "textures/mini/ep");
}

TEST(skin_line, edge_lines_give_their_exact_values)
{
    // The second line gives one skin to two vehicles, each with its own group. The third ends in
    // an empty group, and the last four test what counts as a skin line at all.
    auto const database =
        read("key=veh,grp,thumb //c,n\n"
             "k2=veh,grp=veh2,grp2\n"
             "k3.tga=veh3,\n"
             "k4=veh3,g4\n"
             "ab\n"
             "\n"
             "a=b\n"
             "nothing here\n");
    auto const veh = vehicle(database, "dir/veh");
    ASSERT_NE(veh, nullptr);
    ASSERT_EQ(veh->skins.size(), 2u);
    auto const &first = *veh->skins[0];
    EXPECT_EQ(first.thumbnail, "textures/mini/thumb");
    ASSERT_NE(first.meta, nullptr);
    // The list "c,n" has only two entries: the first is passed over and the second is the name.
    // What the list does not reach stays empty, and the year stays -1.
    EXPECT_EQ(first.meta->name, "n");
    for (auto const *text : {&first.meta->carrier_code, &first.meta->depot, &first.meta->maintenance_date,
                             &first.meta->maintenance_by, &first.meta->skin_author, &first.meta->photo_author}) {
        EXPECT_TRUE(text->empty());
    }
    EXPECT_EQ(first.meta->maintenance_year, -1);
    EXPECT_EQ(veh->skins[1]->skin, "k2");
    // The same line "k2=..." also made this second vehicle, so the skin's name turns up under
    // both.
    EXPECT_EQ(vehicle(database, "dir/veh2")->skins.at(0)->skin, "k2");

    auto const veh3 = vehicle(database, "dir/veh3");
    ASSERT_EQ(veh3->skins.size(), 2u);
    EXPECT_EQ(veh3->skins[0]->skin, "k3");
    EXPECT_EQ(veh3->skins[0]->thumbnail, "") << "no thumbnail and no group";
    EXPECT_EQ(veh3->skins[1]->thumbnail, "textures/mini/g4") << "the group's thumbnail";
    EXPECT_EQ(database.group_members.at("").count(veh3), 1u) << "an empty group lists its vehicles too";
    EXPECT_FALSE(database.group_thumbnails.contains(""));
    EXPECT_NE(vehicle(database, "dir/b"), nullptr) << "\"a=b\" is a skin line";
    // The four are veh, veh2, veh3 and b.
    EXPECT_EQ(database.vehicles.size(), 4u) << "short lines and lines without '=' are ignored";
}

TEST(skin_line, vehicle_names_fold_case_but_directories_do_not)
{
    // Two reads into one database add up. "EP07" and "ep07" in the same directory share one record
    // with two skins; "ep07" under "other" is a second vehicle.
    ui::skin_database database;
    database.read_text("a=EP07\nb=ep07\n", "Elec/EP07");
    database.read_text("c=ep07\n", "other");
    EXPECT_EQ(database.vehicles.size(), 2u);
    EXPECT_EQ(vehicle(database, "Elec/EP07/ep07")->skins.size(), 2u);
    // Look-up through find_vehicle ignores the directory's case, although the stored path keeps
    // its capitals.
    EXPECT_EQ(database.find_vehicle("elec/ep07/ep07"), vehicle(database, "Elec/EP07/ep07"));
    EXPECT_EQ(database.find_vehicle("elec/ep07/x"), nullptr);
}

TEST(skin_line, maintenance_years)
{
    struct row {
        char const *date;
        int year;
    };
    // The year is the number after the second dot. "05.2010" has only one dot and gives -1,
    // "1.2.x" has no digits there and gives -1 too, and "1.2.99x" is read up to the "x" as 99.
    for (auto const &[date, year] : std::vector<row>{
             {"2010", -1}, {"05.2010", -1}, {"1.2.1999", 1999}, {"1.2.", -1}, {"1.2.x", -1}, {"?", -1}, {"1.2.99x", 99}}) {
        // The date is the fifth entry of the list, so four fillers come before it.
        auto const database = read(std::string("k=v // 1,n,c,d,") + date);
        EXPECT_EQ(vehicle(database, "dir/v")->skins.at(0)->meta->maintenance_year, year) << date;
    }
}

TEST(skin_line, link_flag_and_pair_lines)
{
    // Names fold to lower case, so "A" is found as "dir/a". In the first line "12x" reads as 12,
    // and the entries after "B" are ignored: "c" gets no link from them.
    auto const database = read("*A=12x,B,c,d\n"
                               "*A=x,B\n"
                               "*C=?\n"
                               "@A=1\n"
                               "@B=0\n"
                               "**A=B,1-2,3-4-5,-,6-7\n");
    auto const a = vehicle(database, "dir/a");
    auto const b = vehicle(database, "dir/b");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->links.size(), 2u);
    // The link is stored with the vehicle named second and points back to the first. The next
    // line's "x" has no digits and counts as 0.
    EXPECT_EQ(b->links[0], std::make_pair(a, 12));
    EXPECT_EQ(b->links[1], std::make_pair(a, 0));
    auto const c = vehicle(database, "dir/c");
    ASSERT_NE(c, nullptr);
    // A line without a second name still creates its vehicle, but adds no link.
    EXPECT_TRUE(c->links.empty());
    EXPECT_TRUE(a->marked);
    EXPECT_FALSE(b->marked);
    ASSERT_EQ(a->pair_links.size(), 2u) << "the lone \"-\" ends the list";
    EXPECT_EQ(a->pair_links[0].first, b);
    // Pairs are kept as text. "3-4-5" gives only its first two parts, and "6-7" is lost because it
    // follows the lone "-".
    EXPECT_EQ(a->pair_links[0].second, (std::vector<std::pair<std::string, std::string>>{{"1", "2"}}));
    EXPECT_EQ(a->pair_links[1].second, (std::vector<std::pair<std::string, std::string>>{{"3", "4"}}));
}

class skin_database_load : public data_test {};

TEST_F(skin_database_load, the_fixture_tree_in_walk_order)
{
    ui::skin_database database;
    database.load();
    EXPECT_TRUE(lines_with("Bad file").empty());
    auto const ep07 = vehicle(database, "elec/ep07/ep07");
    ASSERT_NE(ep07, nullptr);
    EXPECT_EQ(ep07->type, 0u);
    ASSERT_EQ(ep07->skins.size(), 2u) << "\"EP07\" and \"ep07\" are one vehicle";
    EXPECT_EQ(ep07->skins[0]->meta->name, "EP07-424");
    EXPECT_EQ(database.type_thumbnails.at(0), "textures/mini/ep");
    // "a" comes before "b" on every machine, and "b" has no type line of its own
    EXPECT_EQ(vehicle(database, "a/va")->type, 1u);
    // The type set in the directory "a" is still in force when "b" is read, so this result depends
    // on the sorted walk.
    EXPECT_EQ(vehicle(database, "b/vb")->type, 1u);
    EXPECT_NE(vehicle(database, "Elec/EU07/eu07"), nullptr);
    EXPECT_EQ(database.find_vehicle("elec/eu07/eu07"), vehicle(database, "Elec/EU07/eu07"));
}

TEST_F(skin_database_load, a_crlf_file_gives_the_records_of_its_lf_twin)
{
    ui::skin_database database;
    database.load();
    auto const lf = vehicle(database, "lf/coach");
    auto const crlf = vehicle(database, "crlf/coach");
    ASSERT_NE(lf, nullptr);
    ASSERT_NE(crlf, nullptr);
    EXPECT_EQ(crlf->type, lf->type);
    // The fixed value keeps the comparison honest: two twins that both lost their type would be
    // equal as well.
    EXPECT_EQ(crlf->type, 8u);
    EXPECT_EQ(crlf->marked, lf->marked);
    EXPECT_TRUE(crlf->marked);
    ASSERT_EQ(crlf->skins.size(), lf->skins.size());
    // With equal sizes asserted, the loop can use one index for both lists.
    ASSERT_EQ(crlf->skins.size(), 2u);
    for (std::size_t i = 0; i < lf->skins.size(); ++i) {
        auto const &a = *lf->skins[i];
        auto const &b = *crlf->skins[i];
        EXPECT_EQ(b.skin, a.skin);
        EXPECT_EQ(b.group, a.group);
        EXPECT_EQ(b.thumbnail, a.thumbnail);
        // Only the presence of metadata is compared, so a skin without any is allowed in both
        // files.
        EXPECT_EQ(b.meta == nullptr, a.meta == nullptr);
    }
    // A carriage return left on the line would show up in its last field, and the photo author is
    // the last of the list.
    EXPECT_EQ(crlf->skins[0]->meta->photo_author, "P");
    EXPECT_EQ(crlf->skins[0]->meta->maintenance_year, 1999);
    auto const other = vehicle(database, "crlf/other");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->links.size(), 1u);
    EXPECT_EQ(other->links[0].second, 5);
    EXPECT_EQ(crlf->pair_links.size(), lf->pair_links.size());
}

// The scratch directory has to be a base and not a member: members are constructed after all
// bases, too late for data_test to receive the path.
class skin_database_missing : launcher_test::scratch_holder, public data_test {
protected:
    skin_database_missing() : data_test(scratch.path()) {}
};

TEST_F(skin_database_missing, no_dynamic_directory_gives_an_empty_database_and_one_message)
{
    ui::skin_database database;
    database.load();
    EXPECT_TRUE(database.vehicles.empty());
    auto const stopped = lines_with("Bad file: skin database scan stopped: ");
    ASSERT_EQ(stopped.size(), 1u);
    // Besides the fixed prefix, the message must carry the name of the call that failed.
    EXPECT_NE(stopped[0].find("directory_iterator::directory_iterator"), std::string::npos) << stopped[0];
}

// Skins with and without metadata for the picker's search.
class skin_search_terms : public ::testing::Test {
protected:
    // Four skins of one vehicle: two with years, 2005 and 2015, on either side of 2010, one
    // without metadata, and one whose metadata is a bare name without a date.
    ui::skin_database database = read("red.dds=v,g // 1,Red one,PKX,Depot_A,1.1.2005,W,Anna,P\n"
                                      "blue.dds=v,g // 1,Blue,IC,x,1.1.2015\n"
                                      "plain.dds=v,g\n"
                                      "green.dds=v,g // 1,?\n");

    // Returns the skins that a search leaves, in file order. The library's function answers the
    // opposite question, whether a skin is to be removed, hence the negation.
    std::vector<std::string> kept(std::string const &search) const
    {
        auto const terms = ui::parse_search(search);
        std::vector<std::string> names;
        for (auto const &skin : vehicle(database, "dir/v")->skins) {
            if (!ui::search_removes(*skin, terms)) {
                names.push_back(skin->skin);
            }
        }
        return names;
    }
};

TEST_F(skin_search_terms, words_years_negation_and_alternatives)
{
    using names = std::vector<std::string>;
    EXPECT_EQ(kept(""), (names{"red", "blue", "plain", "green"}));
    // Blue is too late with 2015. Plain and green have no year and fall out as well, so a missing
    // year does not pass as an early one.
    EXPECT_EQ(kept("<2010"), (names{"red"}));
    EXPECT_EQ(kept(">2000"), (names{"red", "blue"}));
    // A negated word also keeps skins without metadata, since there is nothing in them to match.
    EXPECT_EQ(kept("!anna"), (names{"blue", "plain", "green"}));
    // Of the words marked with "|" one match is enough. In the next search the unmarked depot must
    // match as well, which rules out blue.
    EXPECT_EQ(kept("|red |blue"), (names{"red", "blue"}));
    EXPECT_EQ(kept("d:depot_a |blue |red"), (names{"red"}));
    EXPECT_EQ(kept("PKX"), (names{"red"})) << "the search is lower-cased";
    EXPECT_EQ(kept("l"), (names{"blue", "plain"})) << "the skin name or the search key";
}

TEST_F(skin_search_terms, numbers_without_digits_read_as_zero)
{
    // "<abc" becomes "at most 0", and ">-5x" is read up to the "x" as "at least -5". The lone "|"
    // and "!" disappear.
    auto const terms = ui::parse_search("<abc >-5x | !");
    ASSERT_EQ(terms.size(), 2u) << "a word with nothing after its marks gives no term";
    EXPECT_EQ(terms[0].mode, ui::search_term::at_most);
    EXPECT_EQ(terms[0].number, 0);
    EXPECT_EQ(terms[1].mode, ui::search_term::at_least);
    EXPECT_EQ(terms[1].number, -5);
    // The term is valid and asks for a year of at most 0, which no skin has, so the list is empty
    // rather than unfiltered.
    EXPECT_TRUE(kept("<abc").empty());
}

} // namespace
