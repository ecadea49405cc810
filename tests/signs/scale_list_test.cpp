// The round-engraving scale list: reading the list from "unendlich" on,
// the label split, and the two scales written as the sign's text lines,
// each angle at its share of the circumference.
#include "signs/layout/scale_list.h"

#include <gtest/gtest.h>

#include "signs/scale_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::V;

// Entries can be built directly in memory, so a test can skip the list parser, while the results
// are read back from the stored sign and not from the entries.
class ScaleList : public testing::ScaleFolder {
 protected:
  static TScaleListEntryRec Entry(const std::string& label, float angle, int16_t kind,
                                  int16_t tick) {
    TScaleListEntryRec e{};
    SetEntryLabel(e.MainLabel, label);
    e.Angle = angle;
    e.Kind = kind;
    e.TickMark = tick;
    return e;
  }
  // The count comes from the stored header and line numbers start at 1, so line n lands at index n
  // - 1 of the result.
  std::vector<TTextLineRec> Lines() const {
    std::vector<TTextLineRec> out;
    for (int n = 1; n <= V(StoredHeader().LineCount); ++n) out.push_back(StoredLine(n));
    return out;
  }
};

TEST_F(ScaleList, ListNumbers) {
  // Comma and point both serve as the decimal mark and blanks around the number are ignored. Text
  // that is not a number as a whole gives 0: "1,2,3" does not become 1.2, and "nan" is not let
  // through as a float.
  for (auto [text, value] : {std::pair{"7,25", 7.25f}, {"12,5", 12.5f}, {"3.5", 3.5f},
                             {" 8 ", 8.0f}, {"-4,5", -4.5f}, {"abc", 0.0f}, {"", 0.0f},
                             {"1,2,3", 0.0f}, {"nan", 0.0f}})
    EXPECT_EQ(ParseListReal(text), value) << text;
  // A fraction is not cut to its whole part: "4,5" gives 0, not 4.
  for (auto [text, value] : {std::pair{"4", 4}, {"+1", 1}, {"x", 0}, {"4,5", 0}})
    EXPECT_EQ(ParseListInt(text), value) << text;
}

TEST_F(ScaleList, EntriesStartAtUnendlichAndStopAtOneHundredAndOne) {
  // The "12" row stands before the start word and is skipped; the empty row after it yields no
  // entry, otherwise L100 would not sit at index 100.
  std::vector<std::string> lines = {"Scale ft", "12\t30\t\t4\t1", "unendlich\t0\t\t4\t1", ""};
  // Angle, kind and tick mark come from columns 2, 4 and 5. With the start row there are 105
  // candidates, so the limit of 101 is really reached.
  for (int i = 1; i <= 104; ++i) lines.push_back("L" + std::to_string(i) + "\t" + std::to_string(i) + ",5\tx\t3\t2\tz\textra");
  std::vector<TScaleListEntryRec> e = ReadScaleList(lines);
  // Must be an ASSERT, since index 100 is read below.
  ASSERT_EQ(e.size(), 101u);
  EXPECT_EQ(EntryLabel(e[0].MainLabel), "unendlich");
  EXPECT_EQ(V(e[0].Angle), 0.0f);
  EXPECT_EQ(V(e[0].Kind), 4);
  EXPECT_EQ(V(e[0].TickMark), 1);
  EXPECT_EQ(EntryLabel(e[100].MainLabel), "L100");
  EXPECT_EQ(V(e[100].Angle), 100.5f);
  EXPECT_EQ(V(e[100].Kind), 3);
  EXPECT_EQ(V(e[100].TickMark), 2);
  EXPECT_TRUE(ReadScaleList({"no start", "1\t2"}).empty());
}

TEST_F(ScaleList, LabelsSplitAtTheApostrophe) {
  std::vector<TScaleListEntryRec> e = {Entry("unendlich", 0, 4, 1), Entry("5'6\"", 10, 4, 1),
                                       Entry("12", 20, 4, 1), Entry("7\x1B", 30, 4, 1)};
  // Works in place. The apostrophe stays with the main label and the rest moves to the second one;
  // "unendlich" is replaced as a whole by one character.
  SplitScaleLabels(e);
  EXPECT_EQ(EntryLabel(e[0].MainLabel), "\x85");  // the infinity character, 133
  EXPECT_EQ(EntryLabel(e[1].MainLabel), "5'");
  EXPECT_EQ(EntryLabel(e[1].SecondLabel), "6\"");
  EXPECT_EQ(EntryLabel(e[2].MainLabel), "12");
  EXPECT_EQ(EntryLabel(e[2].SecondLabel), "");
  EXPECT_EQ(EntryLabel(e[3].MainLabel), "7");  // one character of code 27: dropped
}

TEST_F(ScaleList, QuarterTurnLiesAtAQuarterOfTheCircumference) {
  // The second argument is a diameter: 90 / 360 * pi * 100 = 78.540.
  EXPECT_NEAR(ScaleArcLength(90, 100), 78.540, 5e-4);
  EXPECT_NEAR(ScaleArcLength(90, 86.8), 68.17, 5e-3);
  std::vector<TScaleListEntryRec> e = ReadScaleList({"unendlich\t0\t\t4\t1", "x\t90\t\t0\t0"});
  SplitScaleLabels(e);
  // Main label height 4, second label height 2, diameter 100.
  WriteScaleTextLines(e, 4, 2, 100);
  const std::vector<TTextLineRec> l = Lines();
  // Upper: title, tick and label of infinity, tick of 90. Lower the same.
  ASSERT_EQ(l.size(), 8u);
  struct Want {
    const char* text;
    float x, y, height;
    uint8_t alignment;
    char direction;
    int16_t layer;
  };
  // The upper scale runs at Y = -L(angle), the lower at L(180) - L(angle), so 90 degrees gives
  // -78.54 and 157.08 - 78.54 = 78.54. The X values mirror about -14.5: -14 and -15, -10 and -19,
  // -7.1 and -21.9. The entry of kind 0 gets a tick but no label line.
  const Want want[] = {
      {"ft", -7.1f, 13.0900f, 4, 90, 'P', 1},        // L(15)
      {"\x97", -14.0f, 0.0f, 4, 140, 'P', 0},        // tick mark 1: 151
      {"\x85", -10.0f, 2.0f, 4, 204, 'P', 1},        // Y = -L(0) + H/2
      {"\x96", -14.0f, -78.5398f, 4, 140, 'P', 0},   // tick mark 0: 150
      {"ft", -21.9f, 174.5329f, 4, 90, 'N', 1},      // L(200)
      {"\x97", -15.0f, 157.0796f, 4, 140, 'N', 0},   // L(180)
      {"\x85", -19.0f, 155.0796f, 4, 204, 'N', 1},   // L(180) - H/2
      {"\x96", -15.0f, 78.5398f, 4, 140, 'N', 0},    // L(90)
  };
  for (size_t i = 0; i < l.size(); ++i) {
    EXPECT_EQ(TextLineText(l[i]), want[i].text) << i;
    EXPECT_NEAR(l[i].X, want[i].x, 1e-3) << i;
    EXPECT_NEAR(l[i].Y, want[i].y, 1e-3) << i;
    EXPECT_EQ(V(l[i].Height), want[i].height) << i;
    EXPECT_EQ(l[i].Alignment, want[i].alignment) << i;
    EXPECT_EQ(V(l[i].ArcSide), want[i].direction) << i;
    EXPECT_EQ(V(l[i].Layer), want[i].layer) << i;
    EXPECT_EQ(TextLineFont(l[i]), "LG1052.ZZE") << i;
    EXPECT_EQ(V(l[i].CaseMode), 'K');
    EXPECT_EQ(V(l[i].FrameType), 'V');
    EXPECT_EQ(V(l[i].WidthFactor), 1.0f);
    EXPECT_EQ(V(l[i].FrameWidth), 1.0f);
    EXPECT_EQ(V(l[i].CharSpacing), 2.5f);
    EXPECT_EQ(V(l[i].LineSpacing), 15.0f);
    EXPECT_EQ(V(l[i].ArcRadius), 0.0f);
    EXPECT_EQ(V(l[i].Angle), 0.0f);
  }
}

TEST_F(ScaleList, SecondLabelStandsBesideTheMainLabelInTheSmallHeight) {
  std::vector<TScaleListEntryRec> e = {Entry("5'6\"", 45, 4, 1)};
  SplitScaleLabels(e);
  WriteScaleTextLines(e, 4, 2, 100);
  const std::vector<TTextLineRec> l = Lines();
  // Each scale writes four lines here, so the lower scale's main and second label are at indexes 6
  // and 7.
  ASSERT_EQ(l.size(), 8u);
  // Upper: title, tick, main, second; lower alike.
  EXPECT_EQ(TextLineText(l[2]), "5'");
  EXPECT_EQ(TextLineText(l[3]), "6\"");
  EXPECT_EQ(V(l[3].Height), 2.0f);
  EXPECT_EQ(V(l[3].Layer), 2);
  EXPECT_FLOAT_EQ(l[3].Y, l[2].Y);
  EXPECT_GT(l[3].X, -10.0f + 0.5f);  // right of the main label by its width and 0.5
  EXPECT_EQ(TextLineText(l[7]), "6\"");
  // Offsets are taken from the main label positions, -10 above and -19 below: a second label at -6
  // would need its partner at -23.
  EXPECT_FLOAT_EQ(l[7].X + 19.0f, -(l[3].X + 10.0f));  // mirrored to the left
  EXPECT_FLOAT_EQ(l[7].Y, l[6].Y);
}

TEST_F(ScaleList, ListWithoutUnendlichGivesOnlyTheTitles) {
  // No row starts the list, so it stays empty; each scale still writes its title.
  std::vector<TScaleListEntryRec> e = ReadScaleList({"1\t2\t\t4\t1"});
  WriteScaleTextLines(e, 3.25f, 2, 86.8f);
  const std::vector<TTextLineRec> l = Lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(TextLineText(l[0]), "ft");
  EXPECT_EQ(TextLineText(l[1]), "ft");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
