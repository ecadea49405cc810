#include "geometry/line_patterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/picture_menus.h"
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
constexpr uint16_t kSymbolKindAt = 18;
constexpr uint16_t kSymbolWidthAt = 19;
constexpr uint16_t kSymbolHeightAt = 23;
constexpr uint16_t kSection0Size = 153;

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

constexpr LD kDashSlack = 1e-5L;

class PatternCutter {
 public:
  PatternCutter(const TLinePatternRec& pattern, uint8_t fit, std::vector<TElementRec>& out,
                int32_t capacity)
      : pattern_(pattern), work_(pattern), fit_(fit), out_(out), capacity_(capacity) {}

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

  void Finish() { Emit(); }
  bool Full() const { return int32_t(out_.size()) > capacity_; }

 private:
  void Write(const TElementRec& r) {
    if (!Full()) out_.push_back(r);
  }

  void StartDash(int i) {
    dash_ = i;
    remain_ = std::fabs(LD(work_.Dashes[i]));
    down_ = work_.Dashes[i] >= 0;
  }

  void Emit() {
    if (contour_.empty()) return;
    int n = std::clamp<int>(pattern_.Count, 0, kLinePatternDashes);
    // A pattern without length would never leave its first point.
    LD length = 0;
    for (int i = 0; i < n; ++i) length += std::fabs(LD(pattern_.Dashes[i]));
    if (length <= 0) n = 1;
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
      if (n <= 1) {
        Write(e);
        continue;
      }
      LD px = contour_[k - 1].X, py = contour_[k - 1].Y, pz = contour_[k - 1].Z;
      LD left = std::hypot(LD(e.X) - px, LD(e.Y) - py);
      // A dash that ends on the record (within float noise) ends there, so
      // that a dot due at the line's end is drawn.
      while (left > remain_ - kDashSlack && !Full()) {
        if (left < remain_) remain_ = left;
        const LD t = left > 0 ? remain_ / left : 0;
        px += t * (LD(e.X) - px);
        py += t * (LD(e.Y) - py);
        pz += t * (LD(e.Z) - pz);
        left -= remain_;
        if (down_) {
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
      if (down_ && !emptyStroke) Write(e);
      remain_ -= left;
    }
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

template <typename T>
T SectionValue(uint16_t at) {
  uint8_t section[kSection0Size];
  ReadSection(0, section, sizeof section);
  T v;
  std::memcpy(&v, section + at, sizeof v);
  return v;
}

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

std::string PatternText(const TLinePatternRec& p) {
  std::string text;
  for (int i = 0; i < std::clamp<int>(p.Count, 1, kLinePatternDashes); ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%.2f", i ? " " : "", double(p.Dashes[i]));
    text += buf;
  }
  return text;
}

}  // namespace

void ApplyLinePattern(const TElementRec* records, int32_t n, std::vector<TElementRec>& result,
                      int32_t& count, const TLinePatternRec& pattern, uint8_t fit) {
  result.clear();
  PatternCutter cutter(pattern, fit, result, count);
  for (int32_t i = 0; i < n && !cutter.Full(); ++i) cutter.Take(records[i]);
  cutter.Finish();
  count = int32_t(result.size());
}

void ApplyLinePatternToFile(const std::string& source, const std::string& target,
                            const TLinePatternRec& pattern, uint8_t fit) {
  const std::vector<TElementRec> in = LoadRecordList(source);
  DrawFile(in, BackgroundColour);
  std::vector<TElementRec> out;
  int32_t count = int32_t(2 * in.size() + 5000);
  ApplyLinePattern(in.data(), int32_t(in.size()), out, count, pattern, fit);
  DrawFile(out, kSelectedColour);
  SaveRecordList(target, out);
}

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
  if (dots.size() == kDotsMax) {
    bool yes = false;
    AskYesNoTwoLines(GetText(kTextTooManyDots, -39), GetText(kTextTooManyDotsAfter, -39), yes);
    if (!yes) return;
    dots.resize(kDotsMax - 1);
  }
  OpenProgressBar(int32_t(dots.size()));
  std::vector<bool> removed(dots.size(), false);
  const LD d = minimumDistance;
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
    out.push_back(TElementRec{kOpMove, dots[i].X, dots[i].Y, 0});
    out.push_back(TElementRec{kOpDraw, dots[i].X, dots[i].Y, 0});
  }
  DrawFile(out, kSelectedColour);
  SaveRecordList(kSelectionFileName, out);
}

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
      uint16_t n = 0;
      AppendArcPoints(x, 0, 0, x, y, 0, float(2 * 3.14159265358979323846), pts, n);
      out.insert(out.end(), pts.begin(), pts.begin() + n);
      return out;
    }
    default:
      return {};
  }
}

bool ChooseLinePattern(TLinePatternRec& pattern) {
  uint8_t selected = 1;
  TLinePatternRec patterns[kLinePatternCount];
  ReadPatterns(selected, patterns);
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.Title = GetText(kTextPatternTitle, -29);
    for (int i = 0; i < kLinePatternCount; ++i) {
      menu.Items[size_t(i) + 1] = std::string(1, kMenuPlainText) + PatternText(patterns[i]);
    }
    menu.Items[kLinePatternCount + 1] = std::string(1, kMenuSeparator);
    menu.Items[kLinePatternCount + 2] = GetText(kTextPatternEdit, -29);
    menu.Selected = selected;
    RunMenu(menu);
    if (menu.Selected >= 1 && menu.Selected <= kLinePatternCount) {
      selected = uint8_t(menu.Selected);
      pattern = patterns[selected - 1];
      WritePatterns(selected, patterns);
      return true;
    }
    if (menu.Selected == kLinePatternCount + 2) {
      EditLinePattern(patterns[selected - 1]);
      continue;
    }
    pattern = patterns[selected - 1];
    return false;
  }
}

void EditLinePattern(TLinePatternRec& pattern) {
  TFieldDescArray fields;
  for (int i = 0; i < kLinePatternDashes; ++i) {
    SetNumberField(fields[size_t(i)], GetText(kTextDash, -20) + " " + std::to_string(i + 1), 'R', 8,
                   3, -999.999f, 999.999f, pattern.Dashes[i]);
  }
  RunFieldDialogPlain(GetText(kTextEditTitle, -39), fields, kLinePatternDashes);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  int count = 1;
  for (int i = 0; i < kLinePatternDashes; ++i) {
    pattern.Dashes[i] = fields[size_t(i)].Value;
    if (pattern.Dashes[i] != 0) count = i + 1;
  }
  pattern.Count = uint8_t(count);
  LD total = 0;
  for (int i = 0; i < count; ++i) total += std::fabs(LD(pattern.Dashes[i]));
  pattern.Total = float(total);
}

void LinePatternCommand() {
  if (!SelectionReady()) return;
  TLinePatternRec pattern{};
  if (!ChooseLinePattern(pattern)) return;
  SaveUndo(3);
  ApplyLinePatternToFile(kSelectionFileName, kSelectionFileName, pattern, 1);
}

void DottedLineCommand() {
  if (!SelectionReady()) return;
  TFieldDescArray fields;
  SetNumberField(fields[0], GetText(kTextDotSpacing, -39), 'R', 8, 3, 0.1f, 999.999f,
                 SectionValue<float>(kDotSpacingAt));
  RunFieldDialogPlain(GetText(kTextDottedTitle, -39), fields, 1);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  const float s = std::clamp(fields[0].Value, 0.1f, 999.999f);
  StoreSectionValue<float>(kDotSpacingAt, s);
  SaveUndo(2);
  TLinePatternRec dots{};
  dots.Count = 2;
  dots.Total = s;
  dots.Dashes[0] = 0;
  dots.Dashes[1] = -s;
  ApplyLinePatternToFile(kSelectionFileName, kSelectionFileName, dots, 1);
  ThinDots(0.55f * s);
}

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
  DrawFile(out, CurrentLayerColour());
  AppendRecordList(layer, out);
  DiscardSelection();
  UpdateCurrentLayerCount();
}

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
