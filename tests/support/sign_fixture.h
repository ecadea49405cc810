// A program folder with a sign: default settings, a 200 x 100 mm plate
// without margins, a hand-built stroke font "G1500010.ZZE" and helpers that
// write and read the text-line file line by line.
//
// The font's glyphs are single strokes of known advance: at height 10 "A"
// is 6 mm wide, "z" 50 mm, so a test states widths exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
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

class SignFolder : public TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    WriteDefaultSettings();
    WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 200.0f, 100.0f}};
    WorkMargins = TBoxRec{{0, 0.0f, 0.0f}, {0, 0.0f, 0.0f}};
    InitFontUnit();
    FontFixture font;
    font.widths['A'] = 600;
    font.widths['B'] = 600;
    font.widths['z'] = 5000;
    font.widths[' '] = 300;
    font.glyphs['A'] = Compact(11, 0, 0) + Compact(10, 600, 1000);
    font.glyphs['B'] = Compact(11, 0, 0) + Compact(10, 0, 1000);
    font.glyphs['z'] = Compact(11, 0, 0) + Compact(10, 5000, 0);
    font.Write(Path(kSignFont));
    CurrentLayer = 0;
    SignHeader = DefaultSignHeader();
    // The plate fills a drawing area of known pixels.
    SetDrawingArea(TScreenAreaRec{1, 35, 65, 623, 580});
    FitViewToBox(TBoxRec{{1, 0, 0}, {5, 200, 120}});
  }

  // The file with these lines (cleared frame records); SignHeader follows it.
  void WriteSign(const std::vector<TTextLineRec>& lines) {
    TDrawingHeaderRec h = DefaultSignHeader();
    h.LineCount = int16_t(lines.size());
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    const TTextFrameRec frame{};
    for (const TTextLineRec& l : lines) {
      file.append(reinterpret_cast<const char*>(&l), sizeof l);
      file.append(reinterpret_cast<const char*>(&frame), sizeof frame);
    }
    WriteFile(kTextLineFileName, file);
    SignHeader = h;
  }

  // Line n as stored (no defaults, no repairs).
  TTextLineRec StoredLine(int n) const {
    const std::string file = ReadFile(kTextLineFileName);
    TTextLineRec l{};
    const size_t at = size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(n - 1);
    if (at + sizeof l <= file.size()) std::memcpy(&l, file.data() + at, sizeof l);
    return l;
  }

  TDrawingHeaderRec StoredHeader() const {
    const std::string file = ReadFile(kTextLineFileName);
    TDrawingHeaderRec h{};
    if (file.size() >= sizeof h) std::memcpy(&h, file.data(), sizeof h);
    return h;
  }
};

}  // namespace zarn::testing
