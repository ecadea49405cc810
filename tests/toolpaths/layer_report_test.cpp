/*
 * Checks the measuring of toolpaths and the text reports on a layer's content and on a file's
 * tools. The first tests hand record files straight to the measuring functions and compare the
 * results with lengths worked out by hand. The LayerReport tests build layers or job files, run a
 * report whose viewer is closed by a queued Esc, and compare the lines of LAYERINH.TXT. Both
 * groups use kPath, so the figures in a report can be traced back to the measured ones.
 */
#include "toolpaths/layer_report.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/element_file_utils.h"
#include "support/dialog_fixture.h"
#include "support/element_file_io.h"
#include "support/tool_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::PutRecords;

// The lengths are easy to follow: a cut of 50 to (30, 40), a rapid of 50 to (60, 0) and a cut of
// 30.
const testing::Records kPath = {Move(0, 0), Draw(30, 40), Move(60, 0), Draw(60, 30)};

TEST(ToolpathMeasure, LengthsTimesAndContoursOfAWorkedPath) {
  // A plain TEST sets up no program folder, so the file goes to /tmp; the process id keeps test
  // processes running at once from sharing it.
  const std::string name = "/tmp/zarn-measure-" + std::to_string(::getpid()) + ".TMP";
  PutRecords(name, kPath);
  // Cuts 50 + 30, two plunges of 1; one rapid of 50 between the cuts (the
  // approach from the all-zero start does not count).
  TToolpathMeasure m = MeasureToolpath(name, 0, 4, 1.0f, 1.2f, 0.3f);
  // 50 + 30 of cutting and two plunges of 1 give 82. The feeds of 1.2 and 0.3 come out as 20 and 5
  // mm/s, as metres per minute do: 1.2 * 1000 / 60 = 20.
  EXPECT_FLOAT_EQ(m.MachiningLength, 82);
  EXPECT_FLOAT_EQ(m.RapidLength, 50);
  EXPECT_FLOAT_EQ(m.MachiningTime, 4.4f);  // 80 / 20 mm/s + 2 / 5 mm/s
  EXPECT_FLOAT_EQ(m.RapidTime, 0.5f);
  EXPECT_EQ(CountContours(name), 2);
  // A feed of 0 is taken as 0.1 mm/s, a plunge depth of 1200 as 999.999.
  m = MeasureToolpath(name, 0, 2, 1200.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(m.MachiningLength, 50 + 999.999f);
  // Both parts run at 0.1 mm/s: 500 s for the cut and 9999.99 s for the plunge, 10499.99 s
  // together.
  EXPECT_NEAR(m.MachiningTime, 50 / 0.1 + 999.999 / 0.1, 0.01);
  // An empty range measures nothing, also on a missing file.
  m = MeasureToolpath("missing.TMP", 3, 3, 1, 1, 1);
  EXPECT_EQ(m.MachiningLength + m.RapidLength + m.MachiningTime + m.RapidTime, 0);
  // A 3D draw counts its depth change; the range ends before record 3.
  PutRecords(name, {Move(0, 0), Draw3D(3, 4, 12), Move(0, 0)});
  m = MeasureToolpath(name, 0, 2, 0, 1.2f, 0.3f);
  // The square root of 9 + 16 + 144 is 13; the plunge depth of 0 adds nothing.
  EXPECT_FLOAT_EQ(m.MachiningLength, 13);
  EXPECT_FLOAT_EQ(m.RapidLength, 0);
  // Consecutive moves before a cut count once; a move at the end none.
  PutRecords(name, {Move(0, 0), Move(1, 1), Draw(2, 2), Move(5, 5), Draw3D(1, 1, 1), Move(9, 9)});
  EXPECT_EQ(CountContours(name), 2);
  EXPECT_EQ(CountContours("missing.TMP"), 0);
  ::unlink(name.c_str());
}

TEST(ToolpathMeasure, DurationsAreHoursMinutesSeconds) {
  EXPECT_EQ(FormatDuration(7322), "02:02:02");
  // 3725.9 s is 1 h, 2 min and 5.9 s: the fraction is cut off, not rounded. Hours take a third
  // digit when they need it, and a negative time counts as 0.
  EXPECT_EQ(FormatDuration(3725.9f), "01:02:05");
  EXPECT_EQ(FormatDuration(4.4f), "00:00:04");
  EXPECT_EQ(FormatDuration(360000), "100:00:00");
  EXPECT_EQ(FormatDuration(-5), "00:00:00");
}

class LayerReport : public testing::DialogFolder {
 protected:
  LayerReport()
      : DialogFolder({{127, "Tool name:"}, {501, "Tool"},          {1511, "Layer"},
                      {1683, "Tools"},     {1757, "Shaft radius:"}, {1758, "Tip radius:"},
                      {1759, "Angle:"},    {1761, "Depth:"},        {1762, "Clearance:"},
                      {1763, "Feed XY:"},  {1764, "Plunge feed:"},  {1765, "Speed:"},
                      {1767, "Station:"},  {1768, "Machining:"},    {1769, "Rapid:"},
                      {1770, "Total:"},    {1771, "Tool"},          {1772, "Sum:"},
                      {1773, "3D"},        {1774, "contours"},      {1775, "empty"},
                      {1777, "Lower"},     {1778, "Upper"},         {1779, "Size"},
                      {1780, "Records:"},  {1781, "Text lines:"},   {1812, "Contours:"},
                      {2824, "Note:"},     {3008, "Work area"},     {3345, "Drawing"}}) {}
  // Runs the report with the viewer closed at once and returns its lines.
  std::vector<std::string> Run(const std::function<void()>& report) {
    // Esc is queued before the report runs, because the viewer takes its keys inside that call.
    std::deque<platform::Message> steps;
    Key(steps, "Esc");
    Feed(steps);
    report();
    testing::SettleInput();
    const std::string text = ReadFile("LAYERINH.TXT");
    std::vector<std::string> lines;
    size_t at = 0;
    // The position moves past each CR LF, so text after the last one leaves it short of the size
    // and fails the check below.
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "every line ends in CR LF";
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST_F(LayerReport, ToolpathLayerShowsEachBlockAndTheirSums) {
  testing::OpenShippedTexts();
  CurrentLayer = 3;
  std::string layer;
  CurrentLayerFileName(layer);
  TToolRec a = testing::MakeTool({"V-CUT", 4, 0.1f, 30, 0, 3, 1});
  a.FeedXY = 1.2f;
  a.PlungeFeed = 0.3f;
  a.SpindleSpeed = 18000;
  TToolRec b = testing::MakeTool({"MILL", 5, 1, 0, 0, 3, 2});
  b.FeedXY = 1.2f;
  b.PlungeFeed = 0.3f;
  testing::AppendHeaderBlock(layer, a, kPath);
  testing::AppendHeaderBlock(layer, b, {Move(0, 0), Draw(0, 10)});
  const auto lines = Run([] { WriteLayerContentReport(); });
  EXPECT_TRUE(Has(lines, "Layer  3    contours"));
  EXPECT_TRUE(Has(lines, "  Closed contours:        3"));
  EXPECT_TRUE(Has(lines, "  Records:       32"));  // 2 x (12 header + path + end)
  EXPECT_TRUE(Has(lines, "  Tool" + std::string(19, ' ') + "\"V-CUT" + std::string(15, ' ') + "\""));
  EXPECT_TRUE(Has(lines, "    Flank angle:  30.000 \xB0")) << "degrees in the Windows character set";
  EXPECT_TRUE(Has(lines, "    Spindle speed:   18000 rpm"));
  // Block 1: the worked path; block 2: a cut of 10 with a plunge of 2.
  EXPECT_TRUE(Has(lines, "    Machining:     82.000 mm   Time: 00:00:04"));
  EXPECT_TRUE(Has(lines, "    Rapid travel:     50.000 mm   Time: 00:00:00"));
  // 10 / 20 mm/s + 2 / 5 mm/s = 0.9 s, shown as 0 because the fraction is cut off.
  EXPECT_TRUE(Has(lines, "    Machining:     12.000 mm   Time: 00:00:0" "0"));
  EXPECT_TRUE(Has(lines, "  Sum of all tools:"));
  // The times are added before the fraction is dropped: 4.4 + 0.9 = 5.3 s gives 5, while the two
  // times shown would add up to 4. The total below, with 0.5 s of rapid travel, is 5.8 s and also
  // shows 5.
  EXPECT_TRUE(Has(lines, "    Machining:     94.000 mm   Time: 00:00:05"));
  EXPECT_TRUE(Has(lines, "    Total:    144.000 mm   Time: 00:00:05"));
}

// A layer of plain contours reports the tool the table holds for it, headed
// by the shipped words that also caption the tool windows.
TEST_F(LayerReport, ALayersOwnToolIsHeadedAsTheToolOfTheLayer) {
  testing::OpenShippedTexts();
  CurrentLayer = 3;
  std::string layer;
  CurrentLayerFileName(layer);
  PutRecords(layer, kPath);
  TToolRec tool = testing::MakeTool({"V-CUT", 4, 0.1f, 30, 0, 3, 1});
  tool.FeedXY = 1.2f;
  tool.PlungeFeed = 0.3f;
  // Slot 3 matches CurrentLayer: a layer without header blocks gets its tool from the table by its
  // own number.
  SetToolRec(tool, 3);
  const auto lines = Run([] { WriteLayerContentReport(); });
  EXPECT_TRUE(Has(lines, "  Tool of the layer      \"V-CUT               \""));
}

TEST_F(LayerReport, EmptyLayerWithoutTextsGivesTheHeaderOnly) {
  CurrentLayer = 1;
  const auto lines = Run([] { WriteLayerContentReport(); });
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[3], "Work area");
  EXPECT_EQ(lines[7], std::string(61, '-'));
  EXPECT_EQ(lines[8], "");
}

TEST_F(LayerReport, ToolListOfAFileWithoutToolsHoldsTheHeaderLinesOnly) {
  // The path has no header block in front, so there is no tool to list; the heading for the tools
  // is still written, as the last line.
  PutRecords("JOB.TMP", {Move(0, 0), Draw(1, 1)});
  const auto lines = Run([] { WriteToolListReport("JOB.TMP"); });
  ASSERT_EQ(lines.size(), 9u);
  // Only the labels, padded to 20 columns, are compared here; the values after them are left open.
  EXPECT_EQ(lines[4].substr(0, 20), "Drawing:            ");
  EXPECT_EQ(lines[5].substr(0, 23), "Work area:          X0=");
  EXPECT_EQ(lines[6].substr(0, 20), "Note:               ");
  EXPECT_EQ(lines[8], "Tools:");
}

TEST_F(LayerReport, ToolListShowsEveryToolWithItsValues) {
  testing::OpenShippedTexts();
  testing::AppendHeaderBlock("JOB.TMP", testing::MakeTool({"V-CUT", 4, 0.1f, 30, 0, 3, 1}), {Move(0, 0), Draw(0, 10)});
  testing::AppendHeaderBlock("JOB.TMP", testing::MakeTool({"MILL", 7, 1, 0, 0, 3, 2}), {Move(0, 0), Draw(0, 10)});
  const auto lines = Run([] { WriteToolListReport("JOB.TMP"); });
  EXPECT_TRUE(Has(lines, "  Tool 1"));
  // The name as the header holds it (its pieces padded with blanks).
  const std::string name = "    Tool name:" + std::string(13, ' ') + "MILL";
  // A prefix test, because the blanks that pad the name follow it on the line.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.rfind(name, 0) == 0; }));
  // Labels are padded so that each value field starts after 27 characters. The angle of 30 comes
  // from the first tool and the station 7 below from the second, so both have to be listed.
  EXPECT_TRUE(Has(lines, "    Flank angle:" + std::string(11, ' ') + "  30.000 \xB0"));
  EXPECT_TRUE(Has(lines, "    Clearance height:" + std::string(6, ' ') + "   1.000 mm"));
  EXPECT_TRUE(Has(lines, "    Changer station:" + std::string(7, ' ') + "   7.000"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
