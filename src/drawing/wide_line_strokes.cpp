#include "drawing/wide_line_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/contour_picking.h"
#include "drawing/contour_tool_files.h"
#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/parallel_contour.h"
#include "machining/vector_optimisation.h"
#include "ui/field_dialogs.h"
#include "ui/point_input.h"
#include "ui/pointer_input.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"

namespace zarn {

std::array<TStrokeRange, kMaxStrokes + 2> StrokeTable{};

namespace {

constexpr uint8_t kOffsetDrawnChecked = kParallelDraw | kParallelCleanUp;
constexpr uint8_t kCopyOver = kCopyOverwrite | kCopyDropHeaders;
// The picked contour, kept aside whole until its path stands in the layer.
constexpr const char* kPickedContourFile = "VekARW.TMP";

// The strokes' scratch copies. One that is not whole (text 8 shown) spoils
// the path: it is then not written, and the picked contour goes back.
bool StrokesWhole = true;

void CopyScratch(const std::string& source, const std::string& target, uint8_t flags,
                 int16_t colour) {
  if (!CopyElementFile(source, target, flags, colour)) StrokesWhole = false;
}

// Appends "VekAR3.TMP" to "VekAR4.TMP" and records it as stroke k.
void AppendStroke(int k) {
  const int32_t first = CountElementRecords(NumberedWorkFile(4));
  CopyScratch(NumberedWorkFile(3), NumberedWorkFile(4), kCopyDropHeaders, 0);
  StrokeTable[size_t(k)] = TStrokeRange{first, CountElementRecords(NumberedWorkFile(4))};
}

// The strokes of the picked contour in "VekAR1.TMP" ("VekAR4.TMP" and the
// stroke table); false when a scratch file could not be written whole.
bool BuildStrokes(int n, float q) {
  StrokesWhole = true;
  const int32_t pending = PendingErrorCode;
  PendingErrorCode = 0;
  const int h = n / 2;
  const int16_t colour = CurrentLayerColour();
  StrokeTable.fill(TStrokeRange{});
  OptimizeForStep(NumberedWorkFile(1), colour, q);
  if (n % 2 == 1) {
    CopyScratch(NumberedWorkFile(1), NumberedWorkFile(4), kCopyOver, 0);
    StrokeTable[size_t(h + 1)] = TStrokeRange{0, CountElementRecords(NumberedWorkFile(4))};
    CopyScratch(NumberedWorkFile(1), NumberedWorkFile(2), kCopyOver, 0);
    OffsetStrokePairs(h, h, h + 2, q);
  } else {
    CreateEmptyFile(NumberedWorkFile(4));
    CopyScratch(NumberedWorkFile(1), NumberedWorkFile(2), kCopyOver | kCopyDraw, BackgroundColour);
    OffsetElementFile(NumberedWorkFile(1), NumberedWorkFile(3), kOffsetDrawnChecked, -q / 2);
    AppendStroke(h + 1);
    if (h > 1) CopyScratch(NumberedWorkFile(3), NumberedWorkFile(1), kCopyOver, 0);
    OffsetElementFile(NumberedWorkFile(2), NumberedWorkFile(3), kOffsetDrawnChecked, q / 2);
    AppendStroke(h);
    if (h > 1) {
      CopyScratch(NumberedWorkFile(3), NumberedWorkFile(2), kCopyOver, 0);
      OffsetStrokePairs(h - 1, h - 1, h + 2, q);
    }
  }
  // The offsets report a short write by the pending file code.
  const bool whole = StrokesWhole && PendingErrorCode == 0;
  PendingErrorCode = pending;
  return whole;
}

}  // namespace

TWideLineSettings ReadWideLineSettings() {
  uint8_t section[kWideLineSectionSize] = {};
  ReadSection(kWideLineSection, section, sizeof section);
  TWideLineSettings s;
  std::memcpy(&s.Width, section + kWideLineWidthAt, 4);
  std::memcpy(&s.Strokes, section + kWideLineCountAt, 2);
  std::memcpy(&s.Gap, section + kWideLineGapAt, 4);
  s.Strokes = std::clamp<uint16_t>(s.Strokes, 2, kMaxStrokes);
  if (!std::isfinite(s.Width)) s.Width = 0;
  return s;
}

void WriteWideLineSettings(const TWideLineSettings& s) {
  uint8_t section[kWideLineSectionSize] = {};
  ReadSection(kWideLineSection, section, sizeof section);
  std::memcpy(section + kWideLineWidthAt, &s.Width, 4);
  std::memcpy(section + kWideLineCountAt, &s.Strokes, 2);
  std::memcpy(section + kWideLineGapAt, &s.Gap, 4);
  WriteSection(kWideLineSection, section, sizeof section);
}

void WideLineSettings() {
  TWideLineSettings s = ReadWideLineSettings();
  TFieldDescArray fields;
  auto field = [&](int i, uint16_t label, char kind, uint8_t width, uint8_t decimals, float min,
                   float max, float value) {
    TFieldDescRec& f = fields[size_t(i)];
    f.Label = GetText(int16_t(label), 29);
    f.Kind = kind;
    f.Width = width;
    f.Decimals = decimals;
    f.Min = min;
    f.Max = max;
    f.Value = std::clamp(value, min, max);
  };
  field(0, 316, 'R', 8, 3, 0.2f, 50.0f, s.Width);
  field(1, 317, 'I', 2, 0, 2.0f, 50.0f, float(s.Strokes));
  field(2, 318, 'R', 8, 3, 0.01f, 99.999f, s.Gap);
  RunFieldDialogPicture(GetText(315, 29), fields, 3, "BreiteLinie", 47, 230);
  if (fields[19].Decimals == 3) return;
  s.Width = fields[0].Value;
  s.Strokes = uint16_t(std::lround(fields[1].Value));
  s.Gap = fields[2].Value;
  WriteWideLineSettings(s);
}

void OffsetStrokePairs(int c, int a, int b, float q) {
  const int16_t colour = CurrentLayerColour();
  for (int i = 1; i <= c; ++i) {
    OffsetElementFile(NumberedWorkFile(1), NumberedWorkFile(3), kOffsetDrawnChecked, -q);
    AppendStroke(b++);
    if (i < c) {
      CopyScratch(NumberedWorkFile(3), NumberedWorkFile(1), kCopyOver, 0);
      OptimizeForStep(NumberedWorkFile(1), colour, q);
    }
    OffsetElementFile(NumberedWorkFile(2), NumberedWorkFile(3), kOffsetDrawnChecked, q);
    AppendStroke(a--);
    if (i < c) {
      CopyScratch(NumberedWorkFile(3), NumberedWorkFile(2), kCopyOver, 0);
      OptimizeForStep(NumberedWorkFile(2), colour, std::fabs(q));
    }
  }
}

bool WriteZigZagPath(int n) {
  const TRecordList strokes = ReadRecordFile(NumberedWorkFile(4));
  TRecordList path;
  for (int k = 1; k <= n; ++k) {
    const TStrokeRange range = StrokeTable[size_t(k)];
    const int32_t first = std::max(0, range.First);
    const int32_t end = std::min<int32_t>(range.End, int32_t(strokes.size()));
    if (end <= first) continue;
    if (k % 2 == 1) {
      for (int32_t i = first; i < end; ++i) {
        TElementRec r = strokes[size_t(i)];
        if (k > 1 && i == first) r.Op = kOpDraw;
        path.push_back(r);
      }
    } else {
      for (int32_t i = end - 1; i >= first; --i) {
        TElementRec r = strokes[size_t(i)];
        r.Op = kOpDraw;
        path.push_back(r);
      }
    }
  }
  // A path that starts with a reversed stroke (stroke 1 empty) still
  // starts with a move.
  if (!path.empty()) path.front().Op = kOpMove;
  return AppendToCurrentLayer(path);
}

void WideLineStrokes() {
  if (!DeselectAndCheck(7)) return;
  SaveUndo(kUndoCurrentLayer);
  const TWideLineSettings s = ReadWideLineSettings();
  CreateEmptyFile(NumberedWorkFile(1));
  TProfilePointRec p{};
  InputPoint(GetTextRaw(32), p);
  if (p.Op != kPointGiven) return;
  std::string layer;
  CurrentLayerFileName(layer);
  uint8_t found = 0;
  PickContour(layer, p, kPickSegmentRule | kPickDraw | kPickCut, found);
  if (found == 0) return;
  SelectionActive = 0;
  const int n = s.Strokes;
  const float q = s.Width / float(n - 1);
  // The strokes work in the picked contour's file; the contour itself waits
  // aside (a rename, which needs no room) until its path stands whole in the
  // layer, and otherwise goes back to it (text 8 shown).
  const std::string picked = WorkFolder + kPickedContourFile;
  RenameWorkFile(NumberedWorkFile(1), picked);
  const bool whole = CopyComplete(picked, NumberedWorkFile(1), kCopyOverwrite, 0) &&
                     BuildStrokes(n, q) && WriteZigZagPath(n);
  ClearStatusLine();
  CreateEmptyFile(NumberedWorkFile(1));
  if (!whole && !CopyComplete(picked, layer, kCopyDraw, CurrentLayerColour())) {
    // Not even the give-back fits: the contour stays selected.
    RenameWorkFile(picked, NumberedWorkFile(1));
    SelectionActive = 1;
    return;
  }
  DeleteFileIfExists(picked);
}

}  // namespace zarn
