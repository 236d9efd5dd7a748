// Case-insensitive lookup, data-tree refusals and listing refresh of the file resolver.
#include <gtest/gtest.h>

#include "core/file_resolver.h"
#include "core/logs.h"
#include "core/settings.h"
#include "test_support.h"

namespace {

// Runs the file resolver against a small scratch tree with mixed-case names, using relative paths.
// Each test starts from default settings and the same two files, then adds the files it needs. A
// successful lookup returns the spelling found on disk, and a failed or refused one returns an
// empty string. The scratch directory is declared before the working-directory object because that
// object is built from its path and must be destroyed first.
class file_resolver_test : public ::testing::Test {
protected:
    void SetUp() override {
        global_settings() = sim_settings{};
        global_settings().debuglog = 0; // keep log files out of the scratch tree
        scratch.write("textures/Signs/Stop.DDS", "x");
        scratch.write("textures/plain.tga", "x");
    }

    test_support::scratch_directory scratch;
    test_support::working_directory cwd{scratch.path()};
};

TEST_F(file_resolver_test, ExactPathIsReturnedUnchanged) {
    EXPECT_EQ(resolve_file_path("textures/plain.tga"), "textures/plain.tga");
    EXPECT_EQ(resolve_file_path("textures/Signs/Stop.DDS", path_origin::content), "textures/Signs/Stop.DDS");
}

TEST_F(file_resolver_test, EachComponentMatchesIgnoringCase) {
    EXPECT_EQ(resolve_file_path("TEXTURES\\signs\\stop.dds"), "textures/Signs/Stop.DDS");
    // Repeated separators and "." components vanish from the result.
    EXPECT_EQ(resolve_file_path("textures//SIGNS/./stop.dds"), "textures/Signs/Stop.DDS");
    EXPECT_EQ(resolve_file_path("Textures/Signs"), "textures/Signs");
    // A miss in the last component discards the whole result, even though the directories before
    // it matched.
    EXPECT_EQ(resolve_file_path("textures/signs/missing.dds"), "");
    EXPECT_EQ(resolve_file_path("nothing/stop.dds"), "");
    EXPECT_EQ(resolve_file_path(""), "");
}

TEST_F(file_resolver_test, BytesAboveAsciiMustMatchExactly) {
    scratch.write("\xA5ODZ.txt", "x");
    EXPECT_EQ(resolve_file_path("\xA5odz.TXT"), "\xA5ODZ.txt");
    EXPECT_EQ(resolve_file_path("\xB9odz.txt"), ""); // the lower-case form of A5 in Windows-1250
}

TEST_F(file_resolver_test, ContentPathsOutsideTheDataTreeAreRefused) {
    for (std::string path : {"/x", "\\x", "C:/x", "c:x", "a/../b", "..", "a\\..\\b"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(is_path_inside_data_tree(path));
        EXPECT_EQ(resolve_file_path(path, path_origin::content), "");
        // The refusal can be read back although file output is off, because the recent-line buffer
        // is filled regardless.
        auto const lines = log_recent_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Bad file: refused path outside the data tree \"" + path + "\"");
    }
    // Only a component that is exactly ".." counts as leaving the tree; dots within a longer name
    // do not.
    EXPECT_TRUE(is_path_inside_data_tree("a/..b/c..d"));
    // the plain form may leave the tree: settings and the program's own names are trusted
    EXPECT_EQ(resolve_file_path("textures/../textures/plain.tga"), "textures/../textures/plain.tga");
}

TEST_F(file_resolver_test, FileCreatedAfterTheFirstListingIsFound) {
    // This miss has to come first: it makes the resolver look at the directory before the new file
    // exists.
    EXPECT_EQ(resolve_file_path("textures/signs/new.dds"), "");
    scratch.write("textures/Signs/New.dds", "x");
    EXPECT_EQ(resolve_file_path("textures/signs/NEW.DDS"), "textures/Signs/New.dds");
}

TEST_F(file_resolver_test, NamesDifferingOnlyInCasePreferExactThenByteOrder) {
    // The pairs below are separate files only on a case-sensitive file system.
    scratch.write("amb/b.txt", "x");
    scratch.write("amb/B.txt", "x");
    scratch.write("amb/c.TXT", "x");
    scratch.write("amb/C.txt", "x");
    EXPECT_EQ(resolve_file_path("amb/b.txt"), "amb/b.txt");
    EXPECT_EQ(resolve_file_path("amb/B.txt"), "amb/B.txt");
    EXPECT_EQ(resolve_file_path("amb/c.txt"), "amb/C.txt"); // 'C' sorts before 'c'
}

} // namespace
