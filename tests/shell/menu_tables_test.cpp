// The shell's menu tables: made once on first use, released at the end.
#include "shell/menu_tables.h"

#include <gtest/gtest.h>

#include "foundation/command_names.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The hook is a plain function without access to the fixture, so it reports through these two
// globals, which SetUp resets before each test.
int hookRuns = 0;
std::string keywordSeenByHook;

void CountingHook() {
  ++hookRuns;
  // The builder runs after both tables exist, so it can look names up.
  int16_t code = 3011;
  keywordSeenByHook = TabMenuTable != nullptr ? GetCommandKeyword(code) : "";
}

class MenuTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables are global and may survive from an earlier test. Without this release the null
    // checks would fail and the hook would not run again.
    ReleaseMenuTables();
    hookRuns = 0;
    keywordSeenByHook.clear();
    BuildTabMenuHook = CountingHook;
  }
  void TearDown() override {
    ReleaseMenuTables();
    BuildTabMenuHook = nullptr;
  }
};

TEST_F(MenuTablesTest, MadeOnceAndReleased) {
  EXPECT_EQ(CommandNameTable, nullptr);
  EXPECT_EQ(TabMenuTable, nullptr);
  EnsureMenuTables();
  ASSERT_NE(CommandNameTable, nullptr);
  ASSERT_NE(TabMenuTable, nullptr);
  EXPECT_EQ(hookRuns, 1);
  EXPECT_EQ(keywordSeenByHook, "OEFFNEN");
  TCommandNameRec* const first = CommandNameTable;
  EnsureMenuTables();
  EXPECT_EQ(CommandNameTable, first);
  EXPECT_EQ(hookRuns, 1);
  // CountingHook fills in no entries, so they still show how the table was made: code 0 and empty
  // text.
  for (size_t i = 0; i < kTabMenuEntries; ++i) {
    EXPECT_EQ(TabMenuTable[i].Code(), 0);
    EXPECT_EQ(TabMenuTable[i].Text(), "");
  }
  ReleaseMenuTables();
  EXPECT_EQ(CommandNameTable, nullptr);
  EXPECT_EQ(TabMenuTable, nullptr);
}

TEST_F(MenuTablesTest, CommandKeywordMakesTheTablesAndKeepsTheCallersSign) {
  const int16_t code = 68;
  EXPECT_EQ(CommandKeyword(code), "KOPIEREN");
  EXPECT_NE(CommandNameTable, nullptr);
  EXPECT_EQ(CommandKeyword(9900), "OK");
  EXPECT_EQ(CommandKeyword(1), "");
  // Three lookups but one run: the first made the tables, the others found them.
  EXPECT_EQ(hookRuns, 1);
}

TEST(TabMenuRecTest, FieldsSitAtTheirOffsetsAndAreCut) {
  TTabMenuRec r{};
  r.SetText("A text longer than twenty-one");
  r.SetCode(-61);
  r.SetPicture("A picture name longer than twenty");
  const auto* b = reinterpret_cast<const uint8_t*>(&r);
  EXPECT_EQ(b[0], 21);
  EXPECT_EQ(r.Text(), "A text longer than tw");
  // -61 is 0xFFC3 in 16 bits, stored low byte first. A length byte and 21 characters precede it,
  // so it sits at 22 and 23, with the picture's length byte at 24.
  EXPECT_EQ(b[22], 0xC3);
  EXPECT_EQ(b[23], 0xFF);
  EXPECT_EQ(b[24], 20);
  EXPECT_EQ(r.Picture(), "A picture name longe");
  EXPECT_EQ(r.Code(), -61);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
