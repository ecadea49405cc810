/*
 * Turns the contours of an element file, each a move-to with its draw-tos, into closed and open
 * ones and crosses the closed ones with horizontal scan lines. For the area report and the filled
 * display the path is the same: WalkContours splits and draws the records, the closed contours go
 * into a ram file, and ScanFillRamFile reads them back and sums the drawn lengths. The ram file
 * must therefore be initialised and filled before the scan. FillOverlapFound carries one result of
 * the scan outside its parameters. Splitting by layer reuses the same walk, while duplicate
 * removal and the array hatch work on their own.
 */
#include "drawing/filled_display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "platform/canvas.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/element_drawing.h"
#include "ui/number_fields.h"
#include "ui/relief_bridge.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

using LD = long double;

constexpr uint16_t kTextFileError = 8;
constexpr uint16_t kTextEmpty = 42;
constexpr uint16_t kTextOverlap = 58;
constexpr uint16_t kTextAreaTitle = 1093;
constexpr uint16_t kTextAreaStep = 1094;
constexpr uint16_t kTextNoClosed = 1812;
constexpr uint16_t kTextAreaResult = 2427;
constexpr uint16_t kTextCancelled = 3214;
constexpr uint16_t kTextDuplicatesRemoved = 2164;
constexpr int16_t kAreaClosedColour = 14;
constexpr int16_t kAreaOpenColour = 10;
constexpr int16_t kAreaFillColour = 5;
constexpr int16_t kCcwColour = 10;
constexpr int16_t kCwColour = 9;
constexpr int16_t kMarkColour = 12;
// Each lift is a twentieth of a step, so one line moves up by at most 6/20 = 0.3 of a step and
// stays below the line before it.
constexpr int kLiftTries = 6;
// The limit is odd on purpose of the parity test: a table that fills up holds 5001 crossings,
// fails the test for an even count, and its line is not drawn with pairs missing.
constexpr size_t kCrossingsMax = 5001;

bool IsDrawOp(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

// Returns the records that could be read, which may be fewer than Count; a negative Count gives an
// empty list. The blocks of 4096 keep each request within the 16-bit count of RamFileRead, and a
// read that delivers nothing ends the loop, which would otherwise never finish.
std::vector<TElementRec> ReadRam(RamFile& ram) {
  std::vector<TElementRec> out(size_t(std::max(ram.Count, 0)));
  RamFileSeek(ram, 0);
  size_t at = 0;
  while (at < out.size()) {
    uint16_t got = 0;
    const uint16_t want = uint16_t(std::min<size_t>(out.size() - at, 4096));
    RamFileRead(ram, out.data() + at, want, got);
    if (got == 0) break;
    at += got;
  }
  out.resize(at);
  return out;
}

// Walks the contours of the records (a move-to and its draw-tos): a contour
// of more than `fewest` records ending within 0.001 of its start is closed
// (and closed exactly), each is drawn in its colour and handed to take.
// True when Esc was confirmed between blocks.
template <typename Take>
bool WalkContours(const std::vector<TElementRec>& in, size_t fewest, int16_t closedColour,
                  int16_t openColour, Take take) {
  // Holds the contour being gathered. Draw-tos before the first move-to are dropped, and records
  // of other ops are skipped without ending the contour.
  std::vector<TElementRec> contour;
  auto finish = [&] {
    if (contour.empty()) return;
    // These are copies because the push_back below may move the vector's storage, which would
    // leave references to its records dangling.
    const TElementRec a = contour.front(), z = contour.back();
    // A lone move-to lies at distance 0 from itself, so fewest must be at least 1 or it would
    // count as closed. Only X and Y decide; Z is not compared.
    const bool closed = contour.size() > fewest && std::hypot(LD(a.X) - z.X, LD(a.Y) - z.Y) < 0.001L;
    if (closed && !(a.X == z.X && a.Y == z.Y)) contour.push_back(TElementRec{kOpDraw, a.X, a.Y, a.Z});
    ReliefSetColor(platform::kRop2CopyPen, closed ? closedColour : openColour);
    for (const TElementRec& r : contour) DrawElementSimple(r);
    // The contour is cleared right after this call, so take must copy what it wants to keep.
    take(contour, closed);
    contour.clear();
  };
  for (size_t i = 0; i < in.size(); ++i) {
    const TElementRec& r = in[i];
    if (r.Op == kOpMove) {
      finish();
      contour.push_back(r);
    } else if (IsDrawOp(r.Op) && !contour.empty()) {
      contour.push_back(r);
    }
    // On Esc the contour still being gathered is neither drawn nor handed on, but those finished
    // earlier have already gone to take.
    if ((i + 1) % 5000 == 0 && CheckEscAbort()) return true;
  }
  // No move-to follows the last contour, so it has to be finished here.
  finish();
  return false;
}

// One contour side in drawing order, from point 0 to point 1. Level sides are never stored, so Y1
// - Y0 is not zero when a crossing is computed.
struct Edge {
  LD X0, Y0, X1, Y1;
  uint8_t Up;  // 1 upwards, 255 downwards
};

// Where a scan line meets an edge; Direction is the Up value of that edge and lets the marking
// scan tell entering from leaving.
struct Crossing {
  LD X;
  uint8_t Direction;
};

}  // namespace

// Cleared at the start of each scan and set only when the scan reaches its last line, so it is
// false after Esc even if squares were already marked.
bool FillOverlapFound = false;

void CollectClosedContours(bool& abort, const std::string& name, RamFile& ram,
                           int16_t closedColour, int16_t openColour) {
  abort = false;
  if (!FileExists(name)) {
    abort = true;
    ShowError(kTextFileError);
    return;
  }
  const std::vector<TElementRec> in = LoadRecordList(name);
  // Once a write comes up short nothing more is written, though the walk goes on drawing. The ram
  // file may then end in the middle of a contour, so callers must not scan it when abort is set.
  bool refused = false;
  abort = WalkContours(in, 1, closedColour, openColour,
                       [&](const std::vector<TElementRec>& contour, bool closed) {
                         if (!closed || refused) return;
                         for (size_t at = 0; at < contour.size() && !refused;) {
                           const uint16_t n = uint16_t(std::min<size_t>(contour.size() - at, 4096));
                           uint16_t written = 0;
                           RamFileWrite(ram, contour.data() + at, n, written);
                           if (written < n) refused = true;
                           at += n;
                         }
                       });
  abort = abort || refused;
  if (abort) ShowError(kTextFileError);
}

void ScanFillRamFile(bool& abort, RamFile& ram, int16_t colour, double& sum, bool mark, float step) {
  abort = false;
  FillOverlapFound = false;
  sum = 0;
  const std::vector<TElementRec> records = ReadRam(ram);
  // Draw-tos are enough for the height range: a collected contour ends with a draw-to on its own
  // start, so the height of the move-to is covered too.
  LD top = -10000, bottom = 10000;
  for (const TElementRec& r : records) {
    if (!IsDrawOp(r.Op)) continue;
    top = std::max(top, LD(r.Y));
    bottom = std::min(bottom, LD(r.Y));
  }
  // Edges ending in a draw-to whose height changes; sorted by their top so
  // that a line meets only the edges that reach it.
  std::vector<Edge> edges;
  std::vector<LD> vertexY;
  for (size_t i = 1; i < records.size(); ++i) {
    const TElementRec &a = records[i - 1], &b = records[i];
    // An edge belongs to the record it ends in, so a move-to makes none and neighbouring contours
    // are not joined. Level edges would divide by zero in the crossing formula.
    if (b.Op != kOpDraw || a.Y == b.Y) continue;
    edges.push_back({a.X, a.Y, b.X, b.Y, uint8_t(b.Y > a.Y ? 1 : 255)});
  }
  for (const TElementRec& r : records) vertexY.push_back(r.Y);
  // Sorted for the binary search that tests each line against the vertex heights.
  std::sort(vertexY.begin(), vertexY.end());
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) {
    return std::max(p.Y0, p.Y1) > std::max(q.Y0, q.Y1);
  });
  // Written as a negation so that a step that is not a number is refused along with zero and
  // negative ones; the line loop would not end with a step of 0.
  if (edges.empty() || !(step > 0)) return;
  // The scan range is the part of the contours' height that lies in the view; what is outside it
  // adds nothing to sum.
  const LD from = std::min(top, LD(ViewTop)), to = std::max(bottom, LD(ViewBottom));
  ReliefSetColor(platform::kRop2CopyPen, colour);
  bool overlap = false;
  // The lift is kept for the following lines, so the next line starts exactly one step below the
  // last height tried. With top 10 and step 0.1 the first line hits the vertex at 10, is lifted to
  // 10.005 where it crosses nothing, and the next one runs at 9.905.
  LD lift = 0;
  size_t next = 0;
  // Indices into edges of those the sweep has reached. Since edges are sorted by falling top, next
  // only moves forward and each edge joins once.
  std::vector<size_t> active;
  std::vector<Crossing> crossings;
  for (LD line = from; line >= to; line -= step) {
    // Edges whose top lies above the lowest possible lifted line join.
    while (next < edges.size() && std::max(edges[next].Y0, edges[next].Y1) >= line + lift) {
      active.push_back(next++);
    }
    bool good = false;
    LD y = line + lift;
    for (int attempt = 0; attempt <= kLiftTries; ++attempt) {
      if (attempt > 0) {
        lift += step / 20;
        y = line + lift;
        while (next < edges.size() && std::max(edges[next].Y0, edges[next].Y1) >= y) {
          active.push_back(next++);
        }
      }
      crossings.clear();
      for (size_t k : active) {
        const Edge& e = edges[k];
        const LD t = (y - e.Y0) / (e.Y1 - e.Y0);
        // Both ends are excluded, so a line exactly through a vertex would lose both edges meeting
        // there; such lines are refused below.
        if (t > 0 && t < 1 && crossings.size() < kCrossingsMax) {
          crossings.push_back({e.X0 + t * (e.X1 - e.X0), e.Up});
        }
      }
      // Pairing needs an even count and no vertex on the line. If every lift fails, the line is
      // left out and the scan continues with the next one.
      const bool onVertex = std::binary_search(vertexY.begin(), vertexY.end(), y);
      if (!onVertex && crossings.size() % 2 == 0) {
        good = true;
        break;
      }
    }
    // Edges wholly above every later line leave.
    std::erase_if(active, [&](size_t k) { return std::min(edges[k].Y0, edges[k].Y1) > y + step; });
    if (good) {
      std::sort(crossings.begin(), crossings.end(),
                [](const Crossing& p, const Crossing& q) { return p.X < q.X; });
      // Without mark the crossings are paired first with second, third with fourth, whatever their
      // direction, so a contour inside another leaves a hole.
      if (!mark) {
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
          ReliefMoveTo(float(crossings[i].X), float(y));
          ReliefLineTo(float(crossings[i + 1].X), float(y));
          sum += double(crossings[i + 1].X - crossings[i].X);
        }
      } else {
        std::vector<Crossing> kept;
        for (const Crossing& c : crossings) {
          if (c.X >= -9999 && c.X <= 10000) kept.push_back(c);
        }
        // Crossings at X 0, 2, 5, 8 with directions 1, 255, 1, 255 give the pieces 0-2 and 5-8,
        // sum 5. With 1, 1, 255, 255 the point at 2 is marked, only 2-5 is drawn, and sum grows by
        // 3. A drawn pair uses up both crossings, a marked one only the first.
        for (size_t i = 0; i + 1 < kept.size(); ++i) {
          if (kept[i].Direction != kept[i + 1].Direction) {
            ReliefSetColor(platform::kRop2CopyPen, colour);
            ReliefMoveTo(float(kept[i].X), float(y));
            ReliefLineTo(float(kept[i + 1].X), float(y));
            sum += double(kept[i + 1].X - kept[i].X);
            ++i;
          } else {
            MarkPointSquare(3, float(kept[i + 1].X), float(y));
            overlap = true;
          }
        }
      }
    }
    // Stopping here leaves in sum the lengths of the lines drawn so far, so callers must look at
    // abort before using it.
    if (CheckEscAbort()) {
      abort = true;
      ShowError(3);
      return;
    }
  }
  FillOverlapFound = overlap;
}

void ShowContourOrientation(RamFile& ram) {
  static const char* const kLegend[] = {"Leer", "DrehPositiv", "Leer", "DrehNegativ", "Leer"};
  for (int i = 0; i < 5; ++i) DrawBitmapResource(8 + 16 * i, 24, 16, 16, kLegend[i], 0x00CC0020);
  const std::vector<TElementRec> records = ReadRam(ram);
  size_t start = 0;
  while (start < records.size()) {
    // Starting one past start makes every round advance, even when the contour is a single
    // move-to.
    size_t end = start + 1;
    while (end < records.size() && records[end].Op != kOpMove) ++end;
    // The sum of cross products is twice the signed area. The unit square (0,0), (1,0), (1,1),
    // (0,1), (0,0) gives 0 + 1 + 1 + 0 = 2, positive and so counterclockwise. A contour without
    // area takes the clockwise colour.
    LD area = 0;
    for (size_t k = start + 1; k < end; ++k) {
      area += LD(records[k - 1].X) * records[k].Y - LD(records[k].X) * records[k - 1].Y;
    }
    ReliefSetColor(platform::kRop2CopyPen, area > 0 ? kCcwColour : kCwColour);
    for (size_t k = start; k < end; ++k) DrawElementSimple(records[k]);
    start = end;
  }
}

// The selection goes back into the layer before the records are counted and read, so that selected
// contours are measured too. Collecting comes before the step question, so the contours are
// already on screen in their closed and open colours when the user answers.
void AreaReport() {
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
  UpdateCurrentLayerCount();
  if (RecordCountQuiet(layer) == 0) {
    ShowError(kTextEmpty);
    return;
  }
  if (!AskRemoveMachiningData(layer, CurrentLayerColour(), 7)) {
    ShowWarning(GetText(kTextCancelled, -39));
    return;
  }
  float step = ScaleY > 0 ? 1.0f / ScaleY : 0.1f;
  // Keeps the height of one pixel, because the dialog overwrites step and the limit below still
  // needs it.
  const float pixel = step;
  ClearDrawingArea();
  RamFile ram;
  RamFileInit(ram);
  bool abort = false;
  CollectClosedContours(abort, layer, ram, kAreaClosedColour, kAreaOpenColour);
  if (abort) {
    RamFileClear(ram);
    return;
  }
  if (ram.Count == 0) {
    ShowWarning(GetText(kTextNoClosed, -39) + " 0");
    return;
  }
  std::string stepText;
  RealToText(8, 3, stepText, step);
  // The dialog takes four values; only the step is asked for, and the other three are fillers with
  // empty labels.
  float unused1 = 0, unused2 = 0, unused3 = 0;
  uint8_t exitCode = 0;
  AskFourValues(GetText(kTextAreaTitle, -39) + " " + stepText, GetText(kTextAreaStep, -39), step,
                "", unused1, "", unused2, "", unused3, 1, exitCode);
  if (exitCode == 3) {
    RamFileClear(ram);
    return;
  }
  // The lines may be finer than one pixel but not coarser. With ScaleY 10 a pixel is 0.1: an entry
  // of 0.5 becomes 0.1, 0.02 stays, and 0 becomes 0.001. The inner max keeps the upper limit from
  // falling below the lower one, which std::clamp requires.
  step = std::clamp(step, 0.001f, std::max(pixel, 0.001f));
  double sum = 0;
  ScanFillRamFile(abort, ram, kAreaFillColour, sum, true, step);
  if (FillOverlapFound) ShowErrorText(GetText(kTextOverlap, -39));
  if (!abort) {
    ShowContourOrientation(ram);
    // Each line stands for a strip one step high, so total length times step approximates the
    // area; a smaller step follows slanted edges more closely.
    const double area = sum * step;
    std::string mm2, cm2, m2;
    RealToText(0, 4, mm2, float(area));
    RealToText(0, 4, cm2, float(area / 100));
    RealToText(0, 4, m2, float(area / 1000000));
    ShowWarning(GetText(kTextAreaResult, -39) + "\r\n= " + mm2 + " mm\xFD\r\n= " + cm2 +
                " cm\xFD\r\n= " + m2 + " m\xFD");
  }
  RamFileClear(ram);
}

void FillClosedContours() {
  std::string layer;
  CurrentLayerFileName(layer);
  if (RecordCountQuiet(layer) == 0) return;
  // Just long enough to end with the option byte, the only one looked at.
  uint8_t section[kFillOptionByte + 1];
  ReadSection(0, section, sizeof section);
  if ((section[kFillOptionByte] & kFillOptionBit) == 0) return;
  if (Has3DOrToolRecords(layer) != 0) return;
  const int16_t colour = CurrentLayerColour();
  RamFile ram;
  RamFileInit(ram);
  bool abort = false;
  // Both colours are the layer's own, so the walk redraws closed and open contours alike and only
  // the filling is new.
  CollectClosedContours(abort, layer, ram, colour, colour);
  double sum = 0;
  if (!abort && ram.Count > 0) ScanFillRamFile(abort, ram, colour, sum, false, ScaleY > 0 ? 1.0f / ScaleY : 0.1f);
  RamFileClear(ram);
}

void RemoveDuplicateContours(const std::string& name) {
  const std::vector<TElementRec> in = LoadRecordList(name);
  if (in.empty()) return;
  // A contour here runs from its move-to to the record before the next one, whatever ops lie
  // between; First and Last are both inclusive. Box holds min X, min Y, max X, max Y.
  struct Contour {
    size_t First, Last;
    float Box[4];
    bool Duplicate = false;
  };
  std::vector<Contour> contours;
  for (size_t i = 0; i < in.size(); ++i) {
    const TElementRec& r = in[i];
    if (r.Op == kOpMove) {
      if (contours.size() == 65535) return;  // the index overflows: the file stays
      contours.push_back({i, i, {r.X, r.Y, r.X, r.Y}});
    } else if (!contours.empty()) {
      Contour& c = contours.back();
      c.Last = i;
      if (IsDrawOp(r.Op)) {
        c.Box[0] = std::min(c.Box[0], float(r.X));
        c.Box[1] = std::min(c.Box[1], float(r.Y));
        c.Box[2] = std::max(c.Box[2], float(r.X));
        c.Box[3] = std::max(c.Box[3], float(r.Y));
      }
    }
  }
  // Without a move-to there is nothing to compare, and the file is not rewritten.
  if (contours.empty()) return;
  for (Contour& c : contours)
    for (float& v : c.Box) v = float(std::nearbyint(double(v) * 100) / 100);
  int32_t removed = 0;
  // The earliest of equal contours stays: with three alike, the first flags the other two, removed
  // becomes 2, and the flagged ones are then passed over as a starting point.
  for (size_t i = 0; i < contours.size(); ++i) {
    if (contours[i].Duplicate) continue;
    const Contour& a = contours[i];
    for (size_t j = i + 1; j < contours.size(); ++j) {
      Contour& b = contours[j];
      // The rounded box is only a quick filter ahead of the comparison of all points.
      if (b.Duplicate || std::memcmp(a.Box, b.Box, sizeof a.Box) != 0) continue;
      if (b.Last - b.First != a.Last - a.First) continue;
      bool same = true;
      for (size_t k = 0; k <= a.Last - a.First && same; ++k) {
        // X and Y are compared record by record in drawing order, so a contour run backwards or
        // begun at another point is kept.
        same = in[a.First + k].X == in[b.First + k].X && in[a.First + k].Y == in[b.First + k].Y;
      }
      if (same) {
        b.Duplicate = true;
        ++removed;
      }
    }
  }
  // Records ahead of the first move-to belong to no contour and are carried over unchanged.
  std::vector<TElementRec> out(in.begin(), in.begin() + long(contours[0].First));
  for (const Contour& c : contours) {
    if (!c.Duplicate) out.insert(out.end(), in.begin() + long(c.First), in.begin() + long(c.Last) + 1);
  }
  // The file may be the user's selection or a layer: replaced whole or left
  // as it was (text 8).
  if (!ReplaceElementRecords(name, out.data(), out.size())) return;
  if (removed > 0) {
    std::string count;
    RealToText(8, 0, count, float(removed));
    ShowErrorText(count + " " + GetText(kTextDuplicatesRemoved, -29));
  }
}

}  // namespace zarn

namespace zarn {

void SplitClosedOpen(bool& abort, const std::string& source, const std::string& closedTarget,
                     int16_t closedColour, const std::string& openTarget, int16_t openColour) {
  abort = false;
  const std::vector<TElementRec> in = LoadRecordList(source);
  // Both lists are gathered in memory and written only after the walk, so Esc leaves the two
  // target files untouched.
  std::vector<TElementRec> closed, open;
  abort = WalkContours(in, 2, closedColour, openColour,
                       [&](const std::vector<TElementRec>& contour, bool isClosed) {
                         std::vector<TElementRec>& to = isClosed ? closed : open;
                         to.insert(to.end(), contour.begin(), contour.end());
                       });
  if (abort) {
    ShowError(kTextFileError);
    return;
  }
  // Copies: the source keeps every contour. A copy that cannot be written
  // whole is taken back and shown, and the split counts as stopped.
  if (!AppendRecordList(closedTarget, closed) || !AppendRecordList(openTarget, open)) {
    ShowError(kTextFileError);
    abort = true;
  }
}

void SplitClosedOpenCommand() {
  std::string layer;
  CurrentLayerFileName(layer);
  ReturnSelectionTo(layer);
  if (RecordCountQuiet(layer) == 0) {
    ShowError(kTextEmpty);
    return;
  }
  if (!AskRemoveMachiningData(layer, CurrentLayerColour(), 5)) return;
  // The suggested layers are the two after the current one, going round to 0 past the end: with
  // HighestLayer 7 and current layer 7 they are 0 and 1.
  auto wrap = [](int v) { return v > HighestLayer ? 0 : v; };
  float closedLayer = float(wrap(CurrentLayer + 1));
  float openLayer = float(wrap(int(closedLayer) + 1));
  // Asks again until both targets differ from each other and from the current layer, which would
  // otherwise receive copies of its own contours. The values entered are offered again in the next
  // round.
  for (;;) {
    TFieldDescArray fields;
    for (int i = 0; i < 2; ++i) {
      fields[size_t(i)].Label = GetText(uint16_t(196 + i), -39);
      fields[size_t(i)].Kind = 'R';
      fields[size_t(i)].Width = 2;
      fields[size_t(i)].Decimals = 0;
      fields[size_t(i)].Min = 0;
      fields[size_t(i)].Max = float(HighestLayer);
      fields[size_t(i)].Value = i == 0 ? closedLayer : openLayer;
    }
    RunFieldDialogPlain(GetText(195, -39), fields, 2);
    // The dialog returns its exit code in the Decimals of the last field record, not in a
    // parameter.
    if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
    closedLayer = std::nearbyint(fields[0].Value);
    openLayer = std::nearbyint(fields[1].Value);
    if (int(closedLayer) != CurrentLayer && int(openLayer) != CurrentLayer &&
        closedLayer != openLayer) {
      break;
    }
  }
  // Saved only once the layers are settled, so a cancelled dialog leaves no undo step, and before
  // the first target file is changed.
  SaveUndo(4);
  std::string closedFile, openFile;
  LayerFileName(int16_t(closedLayer), closedFile);
  LayerFileName(int16_t(openLayer), openFile);
  bool abort = false;
  SplitClosedOpen(abort, layer, closedFile, LayerColour(int16_t(closedLayer)), openFile,
                  LayerColour(int16_t(openLayer)));
  UpdateLayerCount(int16_t(closedLayer));
  UpdateLayerCount(int16_t(openLayer));
}

// Works like the unmarked scan, pairing crossings by position, but tests every edge on every line
// and covers the whole height of the records, not just the view. The first line lies a twentieth
// of a step below the top, clear of the highest vertex.
void HatchElementArray(const TElementRec* records, int32_t n, int16_t colour, float step) {
  if (n <= 0 || !(step > 0)) return;
  LD top = -1e30L, bottom = 1e30L;
  std::vector<Edge> edges;
  for (int32_t i = 0; i < n; ++i) {
    if (!IsDrawOp(records[i].Op)) continue;
    top = std::max(top, LD(records[i].Y));
    bottom = std::min(bottom, LD(records[i].Y));
    // For the first record this refers to the record itself, so nothing before the array is read;
    // the test below then makes no edge of it.
    const TElementRec& a = records[i - (i > 0 ? 1 : 0)];
    if (i > 0 && a.Y != records[i].Y) {
      edges.push_back({a.X, a.Y, records[i].X, records[i].Y, uint8_t(records[i].Y > a.Y ? 1 : 255)});
    }
  }
  if (edges.empty()) return;
  std::vector<LD> vertexY;
  for (int32_t i = 0; i < n; ++i) vertexY.push_back(records[i].Y);
  std::sort(vertexY.begin(), vertexY.end());
  ReliefSetColor(platform::kRop2CopyPen, colour);
  // Carried from line to line as in the ram file scan; a line that fails all six tries is left
  // out, and the next one starts with the raised lift.
  LD lift = 0;
  std::vector<LD> xs;
  // The table of one line grows as needed: a whole array's line may cross
  // more edges than a band's.
  for (LD line = top - step / 20; line >= bottom; line -= step) {
    bool good = false;
    LD y = line;
    for (int attempt = 0; attempt < 6 && !good; ++attempt) {
      y = line + lift;
      xs.clear();
      for (const Edge& e : edges) {
        const LD t = (y - e.Y0) / (e.Y1 - e.Y0);
        if (t > 0 && t < 1) xs.push_back(e.X0 + t * (e.X1 - e.X0));
      }
      good = !std::binary_search(vertexY.begin(), vertexY.end(), y) && xs.size() % 2 == 0;
      if (!good) lift += step / 20;
    }
    if (good) {
      std::sort(xs.begin(), xs.end());
      for (size_t i = 0; i + 1 < xs.size(); i += 2) {
        ReliefMoveTo(float(xs[i]), float(y));
        ReliefLineTo(float(xs[i + 1]), float(y));
      }
    }
    if (CheckEscAbort()) return;
  }
}

}  // namespace zarn
