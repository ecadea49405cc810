// Line types: the selected lines cut into the dashes and gaps of a stored
// pattern, dotted lines with dots that come too close removed, and symbols
// placed at every dot.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

constexpr int kLinePatternDashes = 12;

#pragma pack(push, 1)
struct TLinePatternRec {
  uint8_t Unused;    // not read here (0 in the dotted-line pattern)
  uint8_t Count;     // dashes in use, 1 .. 12
  float Total;       // the sum of the absolute dash lengths 1 .. Count
  float Dashes[kLinePatternDashes];  // > 0 drawn, < 0 a gap, 0 a dot
};
#pragma pack(pop)
static_assert(sizeof(TLinePatternRec) == 54);

// Settings section 18: the selected pattern (1 .. 4), then four patterns.
constexpr int16_t kLinePatternSection = 18;
constexpr int kLinePatternCount = 4;

// The most points a contour keeps; further ones are dropped.
constexpr int32_t kPatternContourPointsMax = 200000;

// Cuts every contour (a move-to and its draw-tos, ops 10 and 12) into the
// pattern's dashes, restarting the pattern at every move-to; with fit set
// and two or more dashes the pattern is stretched so that a whole number of
// repeats fits. count: in the capacity, out the records written; writing
// stops once the capacity is exceeded.
void ApplyLinePattern(const TElementRec* records, int32_t n, std::vector<TElementRec>& result,
                      int32_t& count, const TLinePatternRec& pattern, uint8_t fit);

// Reads the source, wipes it from the screen, runs the engine (capacity
// 2n + 5000), draws the result in colour 12 and writes it as the target,
// replaced whole; false (text 8 shown, the target as it was) when it is not.
[[nodiscard]] bool ApplyLinePatternToFile(const std::string& source, const std::string& target,
                            const TLinePatternRec& pattern, uint8_t fit);

// Removes dots of the selection file that lie closer than the distance to
// an earlier one (at most 5000 dots are looked at).
void ThinDots(float minimumDistance);

// The records of a symbol around (0, 0): 1 triangle, 2 rectangle, 3 ellipse;
// none for any other kind.
std::vector<TElementRec> SymbolRecords(uint8_t kind, float width, float height);

// The pattern window at the screen's top left: the four patterns as preview
// boxes (a click selects one), an edit button for the selected pattern, OK
// (stores the patterns and the selection in the settings) and cancel (the
// button or the right mouse button). The selected pattern is returned
// either way; true when confirmed.
struct TLinePatternWindowLayout {
  int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int16_t Preview[kLinePatternCount][4] = {};  // x1, y1, x2, y2
  int16_t Edit[4] = {}, Ok[4] = {}, Cancel[4] = {};
};
TLinePatternWindowLayout LayOutLinePatternWindow();
// What lies under (x, y): 1..4 a preview, 5 edit, 6 OK, 7 cancel, 0 nothing.
constexpr int kPatternHitEdit = 5, kPatternHitOk = 6, kPatternHitCancel = 7;
int LinePatternWindowHit(const TLinePatternWindowLayout& layout, int32_t x, int32_t y);
// The drawn spans [from, to] of the pattern repeated eight times across
// x1..x2 (a dot is a span of one point); none for a pattern of no length.
std::vector<std::pair<int32_t, int32_t>> PatternPreviewSpans(const TLinePatternRec& pattern,
                                                             int32_t x1, int32_t x2);
bool ChooseLinePattern(TLinePatternRec& pattern);
// The twelve dash lengths in two columns of six (page keys go across); on
// OK the count runs to the last non-zero dash, cancel changes nothing.
void EditLinePattern(TLinePatternRec& pattern);
void LinePatternCommand();
// Turns the selected contours into marks at a spacing the user gives (a
// move and a draw each); true when the selection file was rewritten, false
// on cancel or without a selection of two records (error 82).
bool DottedLineCommand();
void SymbolsCommand();
// Command 628.
void LineTypeMenu();

}  // namespace zarn
