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
#include "support/font_fixture.h"

namespace zarn::testing {

inline constexpr const char* kSignFont = "G1500010.ZZE";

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
    FontFixture font;
    font.widths['A'] = 600;
    font.widths[' '] = 300;
    font.glyphs['A'] = Compact(11, 0, 0) + Compact(10, 600, 1000);
    font.Write(Path(kSignFont));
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

  static std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
  }

  void WriteSign(const std::vector<TTextLineRec>& lines) {
    TDrawingHeaderRec h = DefaultSignHeader();
    h.LineCount = int16_t(lines.size());
    std::string file = Bytes(&h, sizeof h);
    const TTextFrameRec frame{};
    for (const TTextLineRec& l : lines) file += Bytes(&l, sizeof l) + Bytes(&frame, sizeof frame);
    WriteFile(kTextLineFileName, file);
    SignHeader = h;
  }

  std::string SignBytes() const { return ReadFile(kTextLineFileName); }

  TDrawingHeaderRec FileHeader() const {
    TDrawingHeaderRec h{};
    const std::string b = SignBytes();
    if (b.size() >= sizeof h) std::memcpy(&h, b.data(), sizeof h);
    return h;
  }
  TTextLineRec FileLine(int k) const {
    TTextLineRec l{};
    const std::string b = SignBytes();
    if (b.size() >= size_t(379 + 219 * (k - 1) + 160)) std::memcpy(&l, b.data() + 379 + 219 * (k - 1), sizeof l);
    return l;
  }
  TTextFrameRec FileFrame(int k) const {
    TTextFrameRec f{};
    const std::string b = SignBytes();
    if (b.size() >= size_t(379 + 219 * k)) std::memcpy(&f, b.data() + 379 + 219 * (k - 1) + 160, sizeof f);
    return f;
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
