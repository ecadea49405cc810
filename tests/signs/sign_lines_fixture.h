// The ground of the sign-line tests: the construction fixture's view of
// 0..100 mm, a stroke font whose "A" is a 6-unit stroke, the texts the sign
// commands show, and helpers that write the text-line file and read its
// lines and frames back.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "construct/construct_fixture.h"
#include "fonts/font_file.h"
#include "fonts/text_layout.h"
#include "fonts/text_line_file.h"
#include "support/sign_fixture.h"

namespace zarn::testing {

class SignLinesFixture : public ConstructFixture {
 protected:
  void SetUp() override {
    ConstructFixture::SetUp();
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile(Texts(), 4000));
    OpenTextFile();
    WriteDefaultSettings();
    THelpLinesRec lines;
    ClearHelpLines(lines);
    WriteSection(1, &lines, sizeof lines);
    InitFontUnit();
    WriteSignFont(Path(kSignFont));
    for (uint8_t& v : LayerVisible) v = 1;
    TextFrameDisplay = 1;
    SignHeader = DefaultSignHeader();
  }
  void TearDown() override {
    FreeFontData();
    ResetCurrentFont();
    ConstructFixture::TearDown();
  }

  static std::map<int, std::string> Texts() {
    return {{32, "Point:"},           {74, "Target X:"},        {75, "Target Y:"},
            {78, "No text lines"},    {79, "Move:"},            {80, "dX:"},
            {81, "dY:"},              {1137, "No more help lines"},
            {1167, "Click a line"},   {1168, "Click the object"}, {1249, "Mark lines first"},
            {1854, "No contour"},     {2336, "Point on a line"}, {3140, "Outside"},
            {kYesTextNumber, "Yes"},  {kNoTextNumber, "No"}};
  }

  // A line of the fixture font: "AA" by default, left on its baseline.
  static TTextLineRec Line(float x, float y, float height = 10.0f, const std::string& text = "AA",
                           int16_t layer = 0) {
    TTextLineRec line;
    DefaultTextLine(line);
    SetTextLineFont(line, kSignFont);
    SetTextLineText(line, text);
    line.X = x;
    line.Y = y;
    line.Height = height;
    line.FrameType = 'V';
    line.WidthFactor = 1.0f;
    line.ArcRadius = 0.0f;
    line.Angle = 0.0f;
    line.Alignment = 76;
    line.Layer = layer;
    return line;
  }

  void WriteSign(const std::vector<TTextLineRec>& lines) { WriteSignLines(lines); }
  std::string SignBytes() const { return StoredSignBytes(); }
  TDrawingHeaderRec FileHeader() const { return StoredSignHeader(); }
  TTextLineRec FileLine(int k) const { return StoredSignLine(k); }
  TTextFrameRec FileFrame(int k) const { return StoredSignFrame(k); }
  // Help lines at these positions, shown and catching the pointer.
  static void SnappingHelpLines(std::initializer_list<float> xs, std::initializer_list<float> ys) {
    THelpLinesRec lines;
    ClearHelpLines(lines);
    for (float x : xs) AddHelpLine(true, x, lines);
    for (float y : ys) AddHelpLine(false, y, lines);
    lines.Show = lines.Snap = 1;
    WriteSection(1, &lines, sizeof lines);
    HelpLineSnapActive = 1;
  }
  // The frame the layout gives the line.
  static TTextFrameRec FrameOf(TTextLineRec line) {
    TTextFrameRec frame{};
    TextLineFrame(SignHeader, line, frame, false, platform::kRop2CopyPen, 0);
    return frame;
  }
  // The middle of a line's frame.
  static TProfilePointRec MiddleOf(const TTextLineRec& line) {
    const TTextFrameRec f = FrameOf(line);
    return TProfilePointRec{0, (f.Corners[0].X + f.Corners[2].X) / 2,
                            (f.Corners[0].Y + f.Corners[2].Y) / 2};
  }
};

}  // namespace zarn::testing
