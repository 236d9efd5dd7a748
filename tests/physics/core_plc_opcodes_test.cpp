// The PLC opcode table.
#include <gtest/gtest.h>

#include "physics/plc_opcodes.h"

namespace {

// "end" has the code 0, so a found code can't be tested by its truth value; the optional carries
// that answer.
TEST(PlcOpcodes, LowerCaseMnemonicsGiveTheirCodesAndEndIsZero) {
    struct row {
        char const *mnemonic;
        int code;
    };
    row const rows[] = {
        {"ld", 1}, {"ldi", 2}, {"and", 3}, {"ani", 4}, {"anb", 5}, {"or", 6},
        {"ori", 7}, {"orb", 8}, {"out", 9}, {"set", 10}, {"rst", 11}, {"end", 0},
    };
    for (auto const &r : rows) {
        auto const code = find_plc_opcode(r.mnemonic);
        ASSERT_TRUE(code.has_value()) << r.mnemonic;
        EXPECT_EQ(*code, r.code) << r.mnemonic;
    }
    // Catches an opcode added to the table without a row here.
    EXPECT_EQ(plc_opcode_table.size(), std::size(rows));
}

TEST(PlcOpcodes, LookupIsExactAndCaseSensitive) {
    // "en" and "ld " guard against matching by prefix or ignoring a trailing blank.
    for (char const *unknown : {"LD", "Ld", "ld ", "", "nop", "en"}) {
        EXPECT_FALSE(find_plc_opcode(unknown).has_value()) << '"' << unknown << '"';
    }
}

} // namespace
