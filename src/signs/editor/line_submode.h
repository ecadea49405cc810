// The text-line sub-mode of the sign editor: many lines at once. The user
// marks lines by clicking or dragging a box, then changes a property of all
// marked lines, empties or mirrors them, moves or aligns them, centres them
// on a contour, chooses their fonts by their heights or turns them into
// drawing elements.
//
// While the sub-mode runs it keeps a line table built from "ZS01.TMP": per
// line its frame record (whose last two bytes are the marked and the valid
// flag) and its position; and the list of marked lines in marking order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"

namespace zarn {

#pragma pack(push, 1)
struct TLineTableEntry {
  TTextFrameRec Frame;  // Reserved[0] marked, Reserved[1] valid (the line has text)
  float X;
  float Y;
};
#pragma pack(pop)
static_assert(sizeof(TLineTableEntry) == 67);
static_assert(offsetof(TLineTableEntry, X) == 59);

inline constexpr size_t kLineTableEntries = 4000;

// Module mode of the sub-mode.
inline constexpr int16_t kLineSubModeMode = 261;

// Texts.
inline constexpr int16_t kTextNoTextLines = 78;
inline constexpr int16_t kTextMarkLinesFirst = 1249;
inline constexpr int16_t kTextClickALine = 1167;
inline constexpr int16_t kTextMoveAlong = 1304;
inline constexpr int16_t kTextFontByHeightTitle = 677;

// The line table (entry n - 1 for line n) and the marked lines, while the
// sub-mode runs.
extern std::vector<TLineTableEntry> LineTable;
extern std::vector<int16_t> MarkedLines;

bool LineMarked(int16_t n);
bool LineValid(int16_t n);

// The property change of the marked lines: a template line, a scale factor
// for the heights and the flags 1..14 of the properties taken over
// (1 font, 2 case, 3 height, 4 frame type, 5 width factor, 6 box width,
// 7 slant, 8 character spacing, 9 alignment, 10 arc radius, 11 angle,
// 12 direction, 13 line spacing with the line placed under the marked line
// before it, 14 layer).
struct TLineChangeRec {
  TTextLineRec Template{};
  float ScaleFactor = 1.0f;
  std::array<uint8_t, 15> Flags{};  // index 0 unused
  bool Any() const;
};

// Runs the sub-mode with the line marked first (0 none); module mode 5
// afterwards. The command code that ends it (9900 or 9998) stays set; it
// stays 9921 when the file holds no line (error text 78).
void TextLineSubMode(int16_t firstLine);
// One command of the sub-mode's table.
void RunLineSubModeCommand(int16_t code);

// Fills the line table from "ZS01.TMP" (no line marked) and draws frames
// and markers; true when the file counts at least one line.
bool LoadLineTable();
// The outline of a frame in the current colour and mode.
void DrawFrameOutline(const TTextFrameRec& frame);
void RedrawMarks();
void MarkLine(int16_t n);
void MarkAllLines();    // code 1353
void UnmarkAllLines();  // code 1354
// Code 41: a click marks the nearest line within 20 pixels, a box marks
// every line whose position lies inside; Shift adds to the marking.
void ClickMark();
void EmptyMarkedLines();   // code 1356
void MirrorMarkedLines();  // code 1357

// Codes 1320 to 1332, 1092, 1398, 1399 and 7926: the choice, then the
// change applied to the marked lines.
void ChangeMarkedLines(int16_t code);
// The change itself, for the marked lines in marking order.
void ApplyLineChanges(const TLineChangeRec& change);

void MoveMarkedLines(int16_t kind);   // 0 free, 1 horizontal, 2 vertical
void AlignMarkedLines(int16_t kind);  // 1 X, 2 Y
void CentreMarkedLinesOnContour();    // code 1355
void ConvertMarkedLines();            // code 1367
// The conversion itself: each marked line's elements are appended to its
// own layer file or to the target's (files are created when missing);
// with deleteLines the lines are emptied afterwards.
void ConvertLinesToLayers(bool ownLayers, int16_t target, bool deleteLines);
void FontByHeight();                  // code 1370

// Font by height: settings section 4, thresholds 1 and 2 and fonts 1 to 3.
struct TFontByHeightRec {
  float Threshold1 = 0.0f;
  float Threshold2 = 0.0f;
  std::string Fonts[3];
};
TFontByHeightRec ReadFontByHeight();
void WriteFontByHeight(const TFontByHeightRec& values);
// Font 1 for heights not above threshold 1, font 2 not above threshold 2,
// else font 3; for every marked line, written to the file.
void AssignFontsByHeight(const TFontByHeightRec& values);

}  // namespace zarn
