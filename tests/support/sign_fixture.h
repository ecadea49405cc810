// A program folder with a sign: default settings, a 200 x 100 mm plate
// without margins, a hand-built stroke font "G1500010.ZZE" and helpers that
// write and read the text-line file line by line.
//
// The font's glyphs are single strokes of known advance: at height 10 "A"
// is 6 mm wide, "z" 50 mm, so a test states widths exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_records.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/world_view.h"

namespace zarn::testing {

inline constexpr const char* kSignFont = "G1500010.ZZE";

// A straight line of the sign font, bottom left aligned, height 10, spacing 15.
inline TTextLineRec SignLine(const std::string& text, float x = 100, float y = 100,
                             float height = 10, float spacing = 15) {
  TTextLineRec l = FixtureTextLine(kSignFont, text, height, x, y);
  l.LineSpacing = spacing;
  l.CharSpacing = 0;
  return l;
}

// The sign font at the path.
inline void WriteSignFont(const std::string& path) {
  FontFixture font;
  font.widths['A'] = 600;
  font.widths['B'] = 600;
  font.widths['z'] = 5000;
  font.widths[' '] = 300;
  font.glyphs['A'] = Compact(11, 0, 0) + Compact(10, 600, 1000);
  font.glyphs['B'] = Compact(11, 0, 0) + Compact(10, 0, 1000);
  font.glyphs['z'] = Compact(11, 0, 0) + Compact(10, 5000, 0);
  font.Write(path);
}

// "ZS01.TMP" with these lines (cleared frame records); SignHeader follows it.
inline void WriteSignLines(const std::vector<TTextLineRec>& lines) {
  TDrawingHeaderRec h = DefaultSignHeader();
  h.LineCount = int16_t(lines.size());
  std::string file(reinterpret_cast<const char*>(&h), sizeof h);
  const TTextFrameRec frame{};
  for (const TTextLineRec& l : lines) {
    file.append(reinterpret_cast<const char*>(&l), sizeof l);
    file.append(reinterpret_cast<const char*>(&frame), sizeof frame);
  }
  std::ofstream(kTextLineFileName, std::ios::binary | std::ios::trunc) << file;
  SignHeader = h;
}

inline std::string StoredSignBytes() {
  std::ifstream in(kTextLineFileName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Line n as stored (no defaults, no repairs); zeros beyond the file.
inline TTextLineRec StoredSignLine(int n) {
  const std::string file = StoredSignBytes();
  TTextLineRec l{};
  const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1);
  if (at + sizeof l <= file.size()) std::memcpy(&l, file.data() + at, sizeof l);
  return l;
}

// The frame record stored behind line n.
inline TTextFrameRec StoredSignFrame(int n) {
  const std::string file = StoredSignBytes();
  TTextFrameRec f{};
  const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1) + kTextLineSize;
  if (at + sizeof f <= file.size()) std::memcpy(&f, file.data() + at, sizeof f);
  return f;
}

inline TDrawingHeaderRec StoredSignHeader() {
  const std::string file = StoredSignBytes();
  TDrawingHeaderRec h{};
  if (file.size() >= sizeof h) std::memcpy(&h, file.data(), sizeof h);
  return h;
}

class SignFolder : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteDefaultSettings();
    WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 200.0f, 100.0f}};
    WorkMargins = TBoxRec{{0, 0.0f, 0.0f}, {0, 0.0f, 0.0f}};
    InitFontUnit();
    WriteSignFont(Path(kSignFont));
    CurrentLayer = 0;
    SignHeader = DefaultSignHeader();
    // The plate fills a drawing area of known pixels.
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    FitViewToBox(TBoxRec{{1, 0, 0}, {5, 200, 120}});
  }

  // The file with these lines (cleared frame records); SignHeader follows it.
  void WriteSign(const std::vector<TTextLineRec>& lines) { WriteSignLines(lines); }
  // Line n as stored (no defaults, no repairs).
  TTextLineRec StoredLine(int n) const { return StoredSignLine(n); }
  TDrawingHeaderRec StoredHeader() const { return StoredSignHeader(); }
};

}  // namespace zarn::testing
