/*
 * Cuts the contours of the selection into dashes, dots or symbols. The line type menu leads to
 * three commands: a dash pattern chosen in a window, evenly spaced dots, and symbols set in place
 * of dots. Dashes and dots both run through the same cutter, which walks along each contour and
 * writes drawn and skipped stretches, and the result replaces the selection file. Dots are stored
 * as a move and a draw at the same point, and the symbol command looks for just this form, so it
 * is meant to run after the dotted line. Patterns and the last inputs are kept in the settings
 * sections.
 */
#include "geometry/line_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/buttons.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"

namespace zarn {

namespace {

using LD = long double;

constexpr uint16_t kTextNoSelection = 82;
constexpr uint16_t kTextTooManyDots = 1097;
constexpr uint16_t kTextTooManyDotsAfter = 1098;
constexpr uint16_t kTextDottedTitle = 1095;
constexpr uint16_t kTextDotSpacing = 1096;
constexpr uint16_t kTextSymbolTitle = 1872;
constexpr uint16_t kTextSymbolKind = 1869;
constexpr uint16_t kTextSymbolWidth = 1870;
constexpr uint16_t kTextSymbolHeight = 1871;
constexpr uint16_t kTextLineTypeTitle = 1848;
constexpr uint16_t kTextLineType = 1849;
constexpr uint16_t kTextSymbols = 1850;
constexpr uint16_t kTextPatternTitle = 746;
constexpr uint16_t kTextPatternEdit = 2163;
constexpr uint16_t kTextEditTitle = 744;
constexpr uint16_t kTextDash = 745;
constexpr int16_t kSelectedColour = 12;
constexpr size_t kDotsMax = 5000;

// Settings section 0 fields.
constexpr uint16_t kDotSpacingAt = 14;
// Section 0 is a packed run of bytes: the spacing takes 14 to 17, the kind the single byte 18, the
// width 19 to 22 and the height 23 to 26. The two floats are therefore not aligned and have to be
// copied out bytewise.
constexpr uint16_t kSymbolKindAt = 18;
constexpr uint16_t kSymbolWidthAt = 19;
constexpr uint16_t kSymbolHeightAt = 23;
constexpr uint16_t kSection0Size = 153;

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Tolerance in drawing units for a dash that should end on a contour point but misses it through
// rounding.
constexpr LD kDashSlack = 1e-5L;

// Cuts a stream of records into dashes, one contour at a time. A contour is collected whole before
// it is cut, because fitting needs its full length first. The pattern and the output list are held
// by reference and must outlive the cutter.
class PatternCutter {
 public:
  PatternCutter(const TLinePatternRec& pattern, uint8_t fit, std::vector<TElementRec>& out,
                int32_t capacity)
      : pattern_(pattern), work_(pattern), fit_(fit), out_(out), capacity_(capacity) {}

  // A move closes the contour collected so far and starts the next one. Draws ahead of the first
  // move and records of other kinds are dropped.
  void Take(const TElementRec& r) {
    if (r.Op == kOpMove) {
      Emit();
      contour_.assign(1, r);
      length_ = 0;
    } else if (IsDrawOp(r.Op) && !contour_.empty()) {
      if (int32_t(contour_.size()) >= kPatternContourPointsMax) return;
      length_ += std::hypot(LD(r.X) - contour_.back().X, LD(r.Y) - contour_.back().Y);
      contour_.push_back(r);
    }
  }

  // The last contour has no move behind it to trigger its output, so this call must follow the
  // last record.
  void Finish() { Emit(); }
  bool Full() const { return int32_t(out_.size()) > capacity_; }

 private:
  void Write(const TElementRec& r) {
    if (!Full()) out_.push_back(r);
  }

  // The size of an entry is its length and the sign its pen state: positive draws, negative skips.
  // Zero counts as drawn and gives a dot.
  void StartDash(int i) {
    dash_ = i;
    remain_ = std::fabs(LD(work_.Dashes[i]));
    down_ = work_.Dashes[i] >= 0;
  }

  // Walks the collected contour with the dash state in dash_, remain_ and down_. Each contour
  // begins with the first entry of the pattern, whatever the one before ended on.
  void Emit() {
    if (contour_.empty()) return;
    int n = std::clamp<int>(pattern_.Count, 0, kLinePatternDashes);
    // A pattern without length would never leave its first point.
    LD length = 0;
    for (int i = 0; i < n; ++i) length += std::fabs(LD(pattern_.Dashes[i]));
    if (length <= 0) n = 1;
    // Fitting stretches or shrinks the pattern so that a whole number of repeats fills the
    // contour. With dashes 2 and -1 (total 3) on a length of 10, the ratio 3.33 rounds to 3
    // repeats, the factor is 10 / 3 / 3 = 1.111, and the entries become 2.222 and -1.111. Below
    // two repeats the pattern keeps its size. work_ is copied afresh here, or the factor of the
    // previous contour would still be in it.
    if (fit_ && n >= 2) {
      work_ = pattern_;
      const LD total = pattern_.Total;
      if (total > 0) {
        const LD r = std::nearbyint(length_ / total);
        if (r >= 2) {
          const LD factor = length_ / r / total;
          for (int i = 0; i < n; ++i) work_.Dashes[i] = float(work_.Dashes[i] * factor);
        }
      }
    }
    StartDash(0);
    const size_t first = out_.size();
    Write(contour_[0]);
    for (size_t k = 1; k < contour_.size() && !Full(); ++k) {
      const TElementRec& e = contour_[k];
      // A pattern with one entry or without length is a solid line, and the records pass through
      // unchanged.
      if (n <= 1) {
        Write(e);
        continue;
      }
      LD px = contour_[k - 1].X, py = contour_[k - 1].Y, pz = contour_[k - 1].Z;
      LD left = std::hypot(LD(e.X) - px, LD(e.Y) - py);
      // A dash that ends on the record (within float noise) ends there, so
      // that a dot due at the line's end is drawn.
      while (left > remain_ - kDashSlack && !Full()) {
        // The slack admits a dash slightly longer than the rest of the segment. Cutting it to that
        // rest makes t equal to 1, so the end falls on the record itself.
        if (left < remain_) remain_ = left;
        // For a dot on the segment's end both lengths are zero, and the test avoids dividing by
        // it.
        const LD t = left > 0 ? remain_ / left : 0;
        px += t * (LD(e.X) - px);
        py += t * (LD(e.Y) - py);
        pz += t * (LD(e.Z) - pz);
        left -= remain_;
        if (down_) {
          // The end of a drawn dash is a draw, the end of a gap is a move to where the next dash
          // begins. Only 3D draws get an interpolated height; others take the Z of the record they
          // lead to.
          Write(TElementRec{e.Op, float(px), float(py), e.Op == kOpDraw3D ? float(pz) : e.Z});
        } else {
          Write(TElementRec{kOpMove, float(px), float(py), 0});
        }
        StartDash((dash_ + 1) % n);
      }
      // A drawn dash that has not begun yet when the line ends leaves no
      // empty stroke behind.
      const bool emptyStroke = down_ && remain_ > 0 && !out_.empty() &&
                               out_.back().Op == kOpMove && out_.back().X == e.X &&
                               out_.back().Y == e.Y && remain_ == std::fabs(LD(work_.Dashes[dash_]));
      // A drawn dash follows the contour around a corner, so the corner is written as a point. A
      // gap passes the corner without a record.
      if (down_ && !emptyStroke) Write(e);
      // The unused part of the dash carries over to the next segment: a dash of 3 that meets a
      // corner after 2 goes on for 1 behind it.
      remain_ -= left;
    }
    // A contour that ends in a gap or at the start of a dash would leave a move with nothing drawn
    // after it. The contour's own first move is kept, even if it is the only record.
    if (out_.size() > first + 1 && out_.back().Op == kOpMove) out_.pop_back();
    contour_.clear();
  }

  const TLinePatternRec& pattern_;
  TLinePatternRec work_;
  uint8_t fit_;
  std::vector<TElementRec>& out_;
  int32_t capacity_;
  std::vector<TElementRec> contour_;
  LD length_ = 0;
  int dash_ = 0;
  LD remain_ = 0;
  bool down_ = true;
};

// Copies bytes instead of casting the address, since the fields lie at odd offsets. The offset
// plus the size of T must stay within the section.
template <typename T>
T SectionValue(uint16_t at) {
  uint8_t section[kSection0Size];
  ReadSection(0, section, sizeof section);
  T v;
  std::memcpy(&v, section + at, sizeof v);
  return v;
}

// Reads the whole section before writing it back, so that the other fields in it keep their
// values.
template <typename T>
void StoreSectionValue(uint16_t at, T v) {
  uint8_t section[kSection0Size];
  ReadSection(0, section, sizeof section);
  std::memcpy(section + at, &v, sizeof v);
  WriteSection(0, section, sizeof section);
}

void SetNumberField(TFieldDescRec& f, const std::string& label, char kind, uint8_t width,
                    uint8_t decimals, float minimum, float maximum, float value) {
  f.Label = label;
  f.Kind = kind;
  f.Width = width;
  f.Decimals = decimals;
  f.Min = minimum;
  f.Max = maximum;
  f.Value = value;
}

// Two records are the least that can hold a line, a move and a draw. Shows the error itself, so
// callers just return.
bool SelectionReady() {
  if (!SelectionActive || RecordCountQuiet(kSelectionFileName) < 2) {
    ShowError(kTextNoSelection);
    return false;
  }
  return true;
}

void DrawFile(const std::vector<TElementRec>& records, int16_t colour) {
  ReliefSetColor(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : records) DrawElementSimple(r);
}

// The section holds the number of the selected pattern, counted from 1, and then the pattern
// records as raw bytes. The number is clamped because callers index the array with it minus 1.
void ReadPatterns(uint8_t& selected, TLinePatternRec patterns[kLinePatternCount]) {
  uint8_t section[1 + kLinePatternCount * sizeof(TLinePatternRec)];
  ReadSection(kLinePatternSection, section, sizeof section);
  selected = std::clamp<uint8_t>(section[0], 1, kLinePatternCount);
  std::memcpy(patterns, section + 1, kLinePatternCount * sizeof(TLinePatternRec));
}

void WritePatterns(uint8_t selected, const TLinePatternRec patterns[kLinePatternCount]) {
  uint8_t section[1 + kLinePatternCount * sizeof(TLinePatternRec)];
  section[0] = selected;
  std::memcpy(section + 1, patterns, kLinePatternCount * sizeof(TLinePatternRec));
  WriteSection(kLinePatternSection, section, sizeof section);
}

}  // namespace

// count goes in as the capacity for the result and comes back as the number of records made. The
// result is cleared first, so records must not point into it.
void ApplyLinePattern(const TElementRec* records, int32_t n, std::vector<TElementRec>& result,
                      int32_t& count, const TLinePatternRec& pattern, uint8_t fit) {
  result.clear();
  PatternCutter cutter(pattern, fit, result, count);
  for (int32_t i = 0; i < n && !cutter.Full(); ++i) cutter.Take(records[i]);
  cutter.Finish();
  count = int32_t(result.size());
}

// The source is read completely before anything is written, so source and target may be the same
// file. The old lines are painted over in the background colour before the new ones are drawn in
// the selection colour.
bool ApplyLinePatternToFile(const std::string& source, const std::string& target,
                            const TLinePatternRec& pattern, uint8_t fit) {
  const std::vector<TElementRec> in = LoadRecordList(source);
  DrawFile(in, BackgroundColour);
  std::vector<TElementRec> out;
  // Room for the result grows with the input: 100 records allow for 5200. Cutting stops when it is
  // used up, as a tiny spacing on a long line would otherwise make a huge list.
  int32_t count = int32_t(2 * in.size() + 5000);
  ApplyLinePattern(in.data(), int32_t(in.size()), out, count, pattern, fit);
  DrawFile(out, kSelectedColour);
  // The target is often the user's selection: replaced whole or not at all
  // (text 8), its mark following the new bytes.
  return ReplaceElementRecords(target, out.data(), out.size());
}

// Removes dots that lie closer together than the distance, across all contours of the selection.
// Each draw record counts as one dot and the moves are ignored, so it expects a selection made
// only of dots.
void ThinDots(float minimumDistance) {
  const std::vector<TElementRec> in = LoadRecordList(kSelectionFileName);
  if (in.size() <= 2) return;
  std::vector<TElementRec> dots;
  ReliefSetColor(platform::kRop2CopyPen, BackgroundColour);
  for (const TElementRec& r : in) {
    if (r.Op != kOpDraw) continue;
    if (dots.size() == kDotsMax) break;
    dots.push_back(TElementRec{kOpDraw, r.X, r.Y, 0});
    DrawElementSimple(TElementRec{kOpMove, r.X, r.Y, 0});
    DrawElementSimple(dots.back());
  }
  // Reaching the limit asks the user, and going on keeps the first 4999 dots. A refusal returns
  // before the selection file is touched.
  if (dots.size() == kDotsMax) {
    bool yes = false;
    AskYesNoTwoLines(GetText(kTextTooManyDots, -39), GetText(kTextTooManyDotsAfter, -39), yes);
    if (!yes) return;
    dots.resize(kDotsMax - 1);
  }
  OpenProgressBar(int32_t(dots.size()));
  std::vector<bool> removed(dots.size(), false);
  const LD d = minimumDistance;
  // The earlier dot wins, and a removed dot removes no others. With dots at 0, 1 and 2 and a
  // distance of 1.1, the first removes the second, and the third stays because it is 2 away from
  // the first. Dots exactly at the distance both stay.
  for (size_t i = 0; i < dots.size(); ++i) {
    AdvanceProgressBar(int32_t(i));
    if (removed[i]) continue;
    for (size_t j = i + 1; j < dots.size(); ++j) {
      if (!removed[j] && std::hypot(LD(dots[j].X) - dots[i].X, LD(dots[j].Y) - dots[i].Y) < d) {
        removed[j] = true;
      }
    }
  }
  ClearProgressBar();
  std::vector<TElementRec> out;
  for (size_t i = 0; i < dots.size(); ++i) {
    if (removed[i]) continue;
    // Move and draw share the same coordinates bit for bit, which the exact comparison in
    // SymbolsCommand relies on.
    out.push_back(TElementRec{kOpMove, dots[i].X, dots[i].Y, 0});
    out.push_back(TElementRec{kOpDraw, dots[i].X, dots[i].Y, 0});
  }
  DrawFile(out, kSelectedColour);
  if (!ReplaceElementRecords(kSelectionFileName, out.data(), out.size())) return;
}

// Builds the symbol as a closed contour around the origin, so that adding a dot's coordinates
// centres it there. For kind 1 with width 4 and height 2 the corners are (-2,-1), (2,-1) and
// (0,1). An unknown kind gives no records.
std::vector<TElementRec> SymbolRecords(uint8_t kind, float w, float h) {
  const float x = w / 2, y = h / 2;
  switch (kind) {
    case 1:
      return {{kOpMove, -x, -y, 0}, {kOpDraw, x, -y, 0}, {kOpDraw, 0, y, 0}, {kOpDraw, -x, -y, 0}};
    case 2:
      return {{kOpMove, -x, -y, 0}, {kOpDraw, x, -y, 0}, {kOpDraw, x, y, 0},
              {kOpDraw, -x, y, 0},  {kOpDraw, -x, -y, 0}};
    case 3: {
      std::vector<TElementRec> out{{kOpMove, x, 0, 0}};
      std::vector<TElementRec> pts(kCurvePointsMax);
      // The buffer is sized for the longest curve, and only the n points reported back are taken
      // over.
      uint16_t n = 0;
      AppendArcPoints(x, 0, 0, x, y, 0, float(2 * 3.14159265358979323846), pts, n);
      out.insert(out.end(), pts.begin(), pts.begin() + n);
      return out;
    }
    default:
      return {};
  }
}

namespace {

constexpr int16_t kPatternWindowWidth = 416;
constexpr int16_t kPatternWindowHeight = 176;
constexpr int16_t kSurfaceFill = 260;
constexpr int16_t kBlack = 274;
constexpr uint16_t kTextOk = 192;

void SetBox(int16_t box[4], int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  box[0] = int16_t(x1);
  box[1] = int16_t(y1);
  box[2] = int16_t(x2);
  box[3] = int16_t(y2);
}
// The edges belong to the box, matching the corner coordinates it is drawn with.
bool InBox(const int16_t box[4], int32_t x, int32_t y) {
  return x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
}
TButtonRec BoxButton(const int16_t box[4]) {
  return ActiveButton(box[0], box[1], box[2], box[3]);
}

// Fills the row first and then draws the spans along its middle line, so a call also wipes the
// earlier state of the row. The dashes keep 4 pixels clear of both ends.
void DrawPatternPreview(const TLinePatternWindowLayout& l, int i,
                        const TLinePatternRec& pattern, bool selected) {
  const int16_t* b = l.Preview[i];
  const int16_t frame = selected ? 8 : 7;
  SetFillStyle(1, frame);
  SetColor(frame);
  DrawFilledRect(b[0], b[1], b[2], b[3]);
  const int16_t dash = selected ? 15 : 1;
  SetColor(dash);
  SetFillStyle(1, dash);
  const int32_t y = (b[1] + b[3]) / 2;
  for (const auto& [from, to] : PatternPreviewSpans(pattern, b[0] + 4, b[2] - 4)) {
    if (to > from) DrawLine(from, y, to, y);
    DrawFilledRect(to, y, to, y);  // the end pixel, which a line leaves out (a dot is only that)
  }
}

void DrawPatternWindow(const TLinePatternWindowLayout& l,
                       const TLinePatternRec patterns[kLinePatternCount], uint8_t selected) {
  DrawCaptionPanel(l.X1, l.Y1, l.X2, l.Y2, GetText(kTextPatternTitle, -29));
  for (int i = 0; i < kLinePatternCount; ++i) {
    DrawPatternPreview(l, i, patterns[i], i + 1 == selected);
  }
  DrawButton(GetText(kTextPatternEdit, -29), BoxButton(l.Edit), kSurfaceFill, kBlack, false);
  TButtonRec ok = BoxButton(l.Ok), cancel = BoxButton(l.Cancel);
  DrawIconButton(GetText(kTextOk, -29), "OK", ok, kSurfaceFill, kBlack, false);
  DrawIconButton("Esc", "Abbruch", cancel, kSurfaceFill, kBlack, false);
}

}  // namespace

// Computes the boxes once for both drawing and hit testing, so the two cannot drift apart. Rows
// are 16 pixels high at a pitch of 24: the fourth ends at 128, just above the buttons at 136, and
// a fifth would run into them.
TLinePatternWindowLayout LayOutLinePatternWindow() {
  TLinePatternWindowLayout l;
  l.X2 = int16_t(l.X1 + kPatternWindowWidth);
  l.Y2 = int16_t(l.Y1 + kPatternWindowHeight);
  for (int i = 0; i < kLinePatternCount; ++i) {
    SetBox(l.Preview[i], l.X1 + 8, l.Y1 + 40 + 24 * i, l.X2 - 8, l.Y1 + 56 + 24 * i);
  }
  SetBox(l.Edit, l.X1 + 8, l.Y1 + 136, l.X1 + 108, l.Y1 + 167);
  const int32_t middle = (l.X1 + l.X2) / 2;
  SetBox(l.Ok, middle - 50, l.Y1 + 136, middle + 50, l.Y1 + 167);
  SetBox(l.Cancel, l.X2 - 108, l.Y1 + 136, l.X2 - 8, l.Y1 + 167);
  return l;
}

// Returns the pattern number from 1 for a row, a button code, or 0 for a click beside them all.
int LinePatternWindowHit(const TLinePatternWindowLayout& l, int32_t x, int32_t y) {
  for (int i = 0; i < kLinePatternCount; ++i)
    if (InBox(l.Preview[i], x, y)) return i + 1;
  if (InBox(l.Edit, x, y)) return kPatternHitEdit;
  if (InBox(l.Ok, x, y)) return kPatternHitOk;
  if (InBox(l.Cancel, x, y)) return kPatternHitCancel;
  return 0;
}

// Scales the pattern so that eight repeats fill the width, whatever its real size. For 392 pixels
// and dashes 2 and -1 one repeat takes 49 pixels: the first span runs from x1 to x1 + 33 and the
// next begins at x1 + 49. A dot gives a span whose ends are equal. A pattern without length gives
// no spans.
std::vector<std::pair<int32_t, int32_t>> PatternPreviewSpans(const TLinePatternRec& pattern,
                                                             int32_t x1, int32_t x2) {
  std::vector<std::pair<int32_t, int32_t>> spans;
  const int count = std::clamp<int>(pattern.Count, 1, kLinePatternDashes);
  LD total = 0;
  for (int i = 0; i < count; ++i) total += std::fabs(LD(pattern.Dashes[i]));
  if (!(total > 0) || x2 <= x1) return spans;
  constexpr int kRepeats = 8;
  const LD scale = LD(x2 - x1) / (kRepeats * total);
  LD at = x1;
  for (int r = 0; r < kRepeats; ++r) {
    // The position is summed unrounded and rounded only for output, so rounding errors do not add
    // up over the repeats.
    for (int i = 0; i < count; ++i) {
      const LD length = std::fabs(LD(pattern.Dashes[i])) * scale;
      if (pattern.Dashes[i] >= 0) {
        spans.emplace_back(int32_t(std::lround(at)),
                           std::min(x2, int32_t(std::lround(at + length))));
      }
      at += length;
    }
  }
  return spans;
}

// Edits and the selection live in local copies and reach the settings only with OK. Cancel and the
// right button drop them.
bool ChooseLinePattern(TLinePatternRec& pattern) {
  uint8_t selected = 1;
  TLinePatternRec patterns[kLinePatternCount];
  ReadPatterns(selected, patterns);
  HideCursor();
  const uint8_t keepMode = CursorMode;
  CursorMode = kCursorArrow;
  const TLinePatternWindowLayout l = LayOutLinePatternWindow();
  TWindowRec window;
  window.X1 = l.X1;
  window.Y1 = l.Y1;
  window.X2 = l.X2;
  window.Y2 = l.Y2;
  window.Rows = RowsForHeight(int16_t(l.Y2 - l.Y1 + 2));
  OpenWindow(window);
  DrawPatternWindow(l, patterns, selected);
  bool confirmed = false;
  // The click that led here must be over, or it would be taken as a hit in the window.
  WaitMouseRelease();
  for (;;) {
    TrackMouse();
    if (MouseButtonState == kButtonRight) break;
    if (MouseButtonState != kButtonLeft) continue;
    const int hit = LinePatternWindowHit(l, CursorX, CursorY);
    if (hit == kPatternHitCancel) break;
    if (hit == kPatternHitOk) {
      WritePatterns(selected, patterns);
      confirmed = true;
      break;
    }
    HideCursor();
    if (hit >= 1 && hit <= kLinePatternCount && hit != selected) {
      const int old = selected;
      selected = uint8_t(hit);
      // Only the two rows that change their state are redrawn.
      DrawPatternPreview(l, old - 1, patterns[old - 1], false);
      DrawPatternPreview(l, hit - 1, patterns[hit - 1], true);
    } else if (hit == kPatternHitEdit) {
      WaitMouseRelease();
      EditLinePattern(patterns[selected - 1]);
      HideCursor();
      // The edit dialog was shown over the window, and the pattern may have changed, so everything
      // is drawn again.
      DrawPatternWindow(l, patterns, selected);
    }
    WaitMouseRelease();
  }
  WaitMouseRelease();
  HideCursor();
  CloseWindow(window);
  CursorMode = keepMode;
  // Handed over even after a cancel, so the caller must go by the return value.
  pattern = patterns[selected - 1];
  return confirmed;
}

// Lets the user enter the dashes and derives Count and Total from them. A cancel leaves the
// pattern as it was.
void EditLinePattern(TLinePatternRec& pattern) {
  TFieldDescArray fields;
  for (int i = 0; i < kLinePatternDashes; ++i) {
    SetNumberField(fields[size_t(i)], GetText(kTextDash, -20) + " " + std::to_string(i + 1), 'R', 8,
                   3, -999.999f, 999.999f, pattern.Dashes[i]);
  }
  // Dashes 1-6 in the left column, 7-12 in the right one.
  uint8_t exitCode = kExitCancel;
  RunFieldDialogColumns(GetText(kTextEditTitle, -39), fields, kLinePatternDashes,
                        kLinePatternDashes / 2, 5, exitCode);
  if (exitCode == kExitCancel) return;
  // Count runs to the last entry that is not zero, so zeros in between stay as dots and those at
  // the end are cut off. Entries 2, -1, 0, -1 followed by zeros give a count of 4 and a total of
  // 4. All zeros give 1, which is drawn as a solid line.
  int count = 1;
  for (int i = 0; i < kLinePatternDashes; ++i) {
    pattern.Dashes[i] = fields[size_t(i)].Value;
    if (pattern.Dashes[i] != 0) count = i + 1;
  }
  pattern.Count = uint8_t(count);
  // Total has to match the entries, because PatternCutter takes it as the length of one repeat
  // when fitting.
  LD total = 0;
  for (int i = 0; i < count; ++i) total += std::fabs(LD(pattern.Dashes[i]));
  pattern.Total = float(total);
}

void LinePatternCommand() {
  if (!SelectionReady()) return;
  TLinePatternRec pattern{};
  if (!ChooseLinePattern(pattern)) return;
  // Saved after the choice, so a cancel does not reach it, and before the selection file is
  // replaced.
  SaveUndo(3);
  (void)ApplyLinePatternToFile(kSelectionFileName, kSelectionFileName, pattern, 1);
}

bool DottedLineCommand() {
  if (!SelectionReady()) return false;
  TFieldDescArray fields;
  SetNumberField(fields[0], GetText(kTextDotSpacing, -39), 'R', 8, 3, 0.1f, 999.999f,
                 SectionValue<float>(kDotSpacingAt));
  RunFieldDialogPlain(GetText(kTextDottedTitle, -39), fields, 1);
  // This dialog call has no exit code parameter; the code comes back in the Decimals of the last
  // field record.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  // The spacing must stay above zero, or the pattern would have no length and leave a solid line.
  const float s = std::clamp(fields[0].Value, 0.1f, 999.999f);
  StoreSectionValue<float>(kDotSpacingAt, s);
  SaveUndo(2);
  TLinePatternRec dots{};
  dots.Count = 2;
  dots.Total = s;
  // A drawn entry of length zero and a gap of s put one dot at every s along the contour.
  dots.Dashes[0] = 0;
  dots.Dashes[1] = -s;
  // Thinning removes the dot that falls on the first one when a contour is closed, and dots
  // crowded where lines meet. Fitting shrinks the spacing to 0.75 s at the least (s = 2 on a
  // length of 3 gives two gaps of 1.5), so neighbours on a straight line stay above the limit of
  // 0.55 s.
  if (ApplyLinePatternToFile(kSelectionFileName, kSelectionFileName, dots, 1)) ThinDots(0.55f * s);
  return true;
}

// Replaces each dot of the selection by a symbol and moves the result into the current layer.
// Records that are not dots go along unchanged.
void SymbolsCommand() {
  if (!SelectionReady()) return;
  TFieldDescArray fields;
  SetNumberField(fields[0], GetText(kTextSymbolKind, -39), 'R', 1, 0, 1, 3,
                 float(SectionValue<uint8_t>(kSymbolKindAt)));
  SetNumberField(fields[1], GetText(kTextSymbolWidth, -39), 'R', 6, 3, 0.01f, 99.999f,
                 SectionValue<float>(kSymbolWidthAt));
  SetNumberField(fields[2], GetText(kTextSymbolHeight, -39), 'R', 6, 3, 0.01f, 99.999f,
                 SectionValue<float>(kSymbolHeightAt));
  RunFieldDialogPlain(GetText(kTextSymbolTitle, -39), fields, 3);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  const uint8_t kind = uint8_t(std::clamp(fields[0].Value, 1.0f, 3.0f));
  const float w = fields[1].Value, h = fields[2].Value;
  StoreSectionValue<uint8_t>(kSymbolKindAt, kind);
  StoreSectionValue<float>(kSymbolWidthAt, w);
  StoreSectionValue<float>(kSymbolHeightAt, h);
  SaveUndo(3);
  const std::vector<TElementRec> symbol = SymbolRecords(kind, w, h);
  const std::vector<TElementRec> in = LoadRecordList(kSelectionFileName);
  std::vector<TElementRec> out;
  TElementRec move{};
  bool movePending = false;
  for (const TElementRec& r : in) {
    // A move is held back until the next record shows whether it begins a dot or a line. A move
    // followed by another move, or by nothing, is dropped.
    if (r.Op == kOpMove) {
      move = r;
      movePending = true;
      continue;
    }
    const bool dot = movePending && IsDrawOp(r.Op) && r.X == move.X && r.Y == move.Y;
    if (dot) {
      ReliefSetColor(platform::kRop2CopyPen, BackgroundColour);
      DrawElementSimple(move);
      DrawElementSimple(r);
      // The symbol brings its own move, so the held one is not written.
      for (TElementRec s : symbol) {
        s.X += r.X;
        s.Y += r.Y;
        out.push_back(s);
      }
    } else {
      if (movePending) out.push_back(move);
      out.push_back(r);
    }
    movePending = false;
  }
  std::string layer;
  CurrentLayerFileName(layer);
  // The selection goes only once its pattern stands whole in the layer.
  if (!AppendRecordListShown(layer, out)) return;
  DrawFile(out, CurrentLayerColour());
  DropSelection();
  UpdateCurrentLayerCount();
}

// The selection checks come first, so no menu appears when one of them fails. RunMenu leaves the
// choice in Selected, and any value other than 1 to 3 ends without a change.
void LineTypeMenu() {
  if (!EnsureSelectionClean()) return;
  if (!AskRemoveMachiningData(kSelectionFileName, kSelectedColour, 7)) return;
  TMenuRec menu;
  InitMenu(menu);
  menu.Title = GetText(kTextLineTypeTitle, -29);
  menu.Items[1] = GetText(kTextLineType, -29);
  menu.Items[2] = GetText(kTextDottedTitle, -29);
  menu.Items[3] = GetText(kTextSymbols, -29);
  menu.Selected = 1;
  RunMenu(menu);
  switch (menu.Selected) {
    case 1:
      LinePatternCommand();
      break;
    case 2:
      DottedLineCommand();
      break;
    case 3:
      SymbolsCommand();
      break;
    default:
      break;
  }
}

}  // namespace zarn
