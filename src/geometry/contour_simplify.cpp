/*
 * Removes short segments from polylines, keeps or restores sharp corners and turns the runs
 * between them into spline points. SimplifyContourFile splits a file into contours and stores in
 * each point's Z the length of the segment leading to it; elimination replaces these lengths with
 * marks, and smoothing reads the marks to decide what to write. SmoothPathsCommand puts the
 * settings dialog, optional reductions and work files around this and replaces the target only at
 * the end. SimplifyStatus and PendingErrorCode carry the reasons for stopping between the steps.
 */
#include "geometry/contour_simplify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/filled_display.h"
#include "drawing/import_postprocess.h"
#include "drawing/machining_records.h"
#include "drawing/orientation.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "foundation/contour_engine_hooks.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/curve_builder.h"
#include "geometry/record_appends.h"
#include "geometry/record_lists.h"
#include "geometry/vector_services.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/info_panel.h"
#include "ui/line_editor.h"
#include "ui/relief_bridge.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/view_content.h"

namespace zarn {

uint8_t SimplifyStatus = kSimplifyFine;

namespace {

using LD = long double;

// Marks that share Z with the segment lengths. Their order matters: a Z up to kCorner means the
// point survives, and up to kKept that it may still become a corner. They must also stay above any
// tolerance, or elimination would pick a marked point again.
constexpr float kKept = 9999;
constexpr float kCorner = 10000;
constexpr float kRemoved = 20000;
// Compared with the squared length of the sum of two unit directions, which is 2 + 2 cos(turn): 4
// straight on, 2 at a right angle, 0 when the path doubles back. Turns of more than about 50
// degrees fall below this limit.
constexpr float kSharpTurn = 3.2855752f;
constexpr uint16_t kSmoothSteps = 5;

struct Pt {
  LD X, Y;
};

LD Dist(const TElementRec& a, const TElementRec& b) { return std::hypot(LD(a.X) - b.X, LD(a.Y) - b.Y); }

class ContourSimplifier {
 public:
  // b_ is the radius of the neighbourhood that may be replaced, c_ the distance at which a turn is
  // measured, a_ the shortest leg a corner may have. For t = 0.1, mode 0 gives b_ 0.05, c_ 0.1, a_
  // 0.4; modes 1 and 2 give 0.3, 0.6, 0.2; mode 3 differs from these only in a_, which is 0.1.
  ContourSimplifier(uint8_t mode, float t) : t_(t) {
    b_ = mode == 0 ? t / 2 : 3 * LD(t);
    c_ = 2 * b_;
    a_ = mode == 0 ? 4 * LD(t) : (mode == 3 ? LD(t) : 2 * LD(t));
  }

  // Eliminates and smooths one contour; the records to write (empty when
  // the contour vanished).
  std::vector<TElementRec> Run(std::vector<TElementRec>& p) {
    p_ = &p;
    n_ = int32_t(p.size());
    closed_ = Dist(p.front(), p.back()) < 0.001L;
    if (!Eliminate()) return {};
    return Smooth();
  }

 private:
  TElementRec& P(int32_t i) { return (*p_)[size_t(i)]; }

  int32_t Back(int32_t i) const {
    if (i > 0) return i - 1;
    return closed_ ? n_ - 1 : -1;
  }
  int32_t BackWrap(int32_t i) const {
    // Wrapping from index 1 to n - 1 (index 0 repeats the last point).
    if (i > 1) return i - 1;
    // Index 0 and n - 1 are the same point when closed, so the one before index 0 is n - 2. With 5
    // points the way back from 2 is 1, 4, 3.
    if (closed_) return i == 1 ? n_ - 1 : n_ - 2;
    return i == 1 ? 0 : -1;
  }
  int32_t ForwardWrap(int32_t i) const {
    if (i < n_ - 1) return i + 1;
    return closed_ ? 1 : -1;
  }

  // Walks from r to the first point farther than d; -2 when it came back
  // to r, the last index reached when the contour ended.
  int32_t Walk(int32_t r, LD d, bool forward) {
    int32_t i = r;
    for (;;) {
      const int32_t j = forward ? ForwardWrap(i) : BackWrap(i);
      if (j < 0) return i;
      if (j == r) return -2;
      i = j;
      if (Dist(P(i), P(r)) > d) return i;
    }
  }

  // Measures the turn over the distance c_ on both sides, so that tiny zigzags next to r do not
  // count as corners.
  bool SharpAt(int32_t r) {
    const int32_t q1 = Walk(r, c_, false), q2 = Walk(r, c_, true);
    if (q1 < 0 || q2 < 0) return false;
    const LD l1 = Dist(P(q1), P(r)), l2 = Dist(P(r), P(q2));
    // The end of an open contour has a leg of length 0 and is therefore never sharp; the test also
    // keeps the divisions below from dividing by zero.
    if (l1 <= 0.001L || l2 <= 0.001L) return false;
    const LD ux = (LD(P(r).X) - P(q1).X) / l1 + (LD(P(q2).X) - P(r).X) / l2;
    const LD uy = (LD(P(r).Y) - P(q1).Y) / l1 + (LD(P(q2).Y) - P(r).Y) / l2;
    return ux * ux + uy * uy < kSharpTurn;
  }

  // Each pass takes the point with the shortest segment leading to it and settles its
  // neighbourhood, until the shortest left is longer than t_. Every pass leaves r with a mark of
  // 9999 or more, so r is not chosen again and the loop ends. Index 0 is never chosen or removed.
  bool Eliminate() {
    for (;;) {
      int32_t r = -1;
      for (int32_t i = 1; i < n_; ++i) {
        if (r < 0 || P(i).Z < P(r).Z) r = i;
      }
      if (r < 0 || P(r).Z > t_) return true;
      const int32_t m1 = Walk(r, b_, false), m2 = Walk(r, b_, true);
      // -2 can come only from a closed contour with no point farther than b_ from r; such a
      // contour vanishes.
      if (m1 == -2 || m2 == -2) return !closed_;
      // m1n and m2p are the neighbours of m1 and m2 on the side of r, so m1-m1n and m2p-m2 are the
      // segments entering and leaving the neighbourhood.
      int32_t m1n = ForwardWrap(m1), m2p = BackWrap(m2);
      if (m1n < 0) m1n = m1;
      if (m2p < 0) m2p = m2;
      // Both neighbours are already far enough away, so there is nothing to remove and only the
      // kind of point is decided.
      if (m1n == r && m2p == r) {
        const bool corner = SharpAt(r) && Dist(P(m1), P(r)) >= a_ && Dist(P(r), P(m2)) >= a_;
        P(r).Z = corner ? kCorner : kKept;
        continue;
      }
      Pt x{};
      // The two segments are prolonged to where their lines cross, and the crossing may stand in
      // for the neighbourhood only when it lies within b_ of r.
      if (Cross(P(m1), P(m1n), P(m2p), P(m2), x) &&
          std::hypot(x.X - P(r).X, x.Y - P(r).Y) < b_) {
        // With m1 = 4, r = 7 and m2 = 10, points 5 to 9 are marked removed. Point 7 is then
        // revived below, at the crossing if the turn is sharp, otherwise where it was.
        for (int32_t i = m1n; i != m2; i = ForwardWrap(i)) {
          if (i < 0) break;
          P(i).Z = kRemoved;
        }
        if (SharpAt(r)) {
          P(r) = TElementRec{kOpDraw, float(x.X), float(x.Y), kCorner};
          // Only a closed contour gets here with r at the last index, and its first point must
          // move along or the outline would open.
          if (r == n_ - 1) P(0) = TElementRec{kOpMove, float(x.X), float(x.Y), P(0).Z};
        } else {
          P(r).Z = kKept;
        }
      } else {
        P(r).Z = kKept;
      }
    }
  }

  // Crosses the endless lines through both segments, so the result may lie outside either of them.
  // False when they are parallel or one has no length.
  static bool Cross(const TElementRec& a0, const TElementRec& a1, const TElementRec& b0,
                    const TElementRec& b1, Pt& x) {
    const LD dx = LD(a1.X) - a0.X, dy = LD(a1.Y) - a0.Y;
    const LD ex = LD(b1.X) - b0.X, ey = LD(b1.Y) - b0.Y;
    const LD den = dx * ey - dy * ex;
    if (den == 0) return false;
    const LD t = ((LD(b0.X) - a0.X) * ey - (LD(b0.Y) - a0.Y) * ex) / den;
    x = {a0.X + t * dx, a0.Y + t * dy};
    return true;
  }

  // --- Smoothing and writing ---------------------------------------------------------

  void Put(LD x, LD y) {
    const uint8_t op = out_.empty() ? kOpMove : kOpDraw;
    out_.push_back(TElementRec{op, float(x), float(y), 0});
  }
  void Put(const TElementRec& r) { Put(r.X, r.Y); }

  // Begins a fresh spline, so that no curve is drawn across a corner.
  void Restart() {
    BSplineInit(*builder_, 3, kSmoothSteps);
    builder_->Mode = 5;  // the middle span of each window: the spans join up
  }

  // Writes the midpoints of Q0Q and QQ1, each held within t of Q.
  void CutCorner(const TElementRec& q0, const TElementRec& q, const TElementRec& q1) {
    for (const TElementRec* o : {&q0, &q1}) {
      LD mx = (LD(o->X) + q.X) / 2, my = (LD(o->Y) + q.Y) / 2;
      const LD d = std::hypot(mx - q.X, my - q.Y);
      if (d > t_ && d > 0) {
        mx = q.X + (mx - q.X) * t_ / d;
        my = q.Y + (my - q.Y) * t_ / d;
      }
      Put(mx, my);
    }
  }

  // Writes what the builder still owes when a run ends. Runs too short for a span are completed by
  // hand, with cut corners instead of a curve. end is the corner that follows, which the caller
  // writes itself; null means the contour is over.
  void FinishRun(const TElementRec* end) {
    TCurveBuilder& b = *builder_;
    const TElementRec* cp = b.ControlPoints;
    switch (b.FeedCount) {
      case kFeedEvaluating:
        b.Mode = 3;
        BSplineEvaluate(b);
        for (uint16_t i = 0; i < b.SpanPointCount; ++i) Put(b.SpanPoints[i]);
        break;
      case 2:
        Put(cp[4]);
        break;
      case kFeedWindowFull:
        CutCorner(cp[2], cp[3], cp[4]);
        // At the end of the contour the last point is written unchanged, so the contour keeps its
        // end.
        if (end == nullptr) {
          Put(cp[4]);
        } else {
          CutCorner(cp[3], cp[4], *end);
        }
        break;
      default:
        break;
    }
  }

  // The next point not marked removed, or -1 if there is none. i must be above 0: the search wraps
  // to 1, so it would never come back to index 0 and stop.
  int32_t NextKept(int32_t i) {
    for (int32_t j = i + 1;; ++j) {
      if (j >= n_) {
        if (!closed_) return -1;
        j = 1;
      }
      if (j == i) return -1;
      if (P(j).Z <= kCorner) return j;
    }
  }

  // Feeds the surviving points to the spline one by one and breaks the curve at each corner.
  std::vector<TElementRec> Smooth() {
    out_.clear();
    builder_ = std::make_unique<TCurveBuilder>();
    Restart();
    TElementRec last{0, 0, 0, 0};
    if (closed_) {
      for (int32_t i = n_ - 2; i >= 0; --i) {
        if (P(i).Z <= kCorner) {
          last = P(i);
          break;
        }
      }
    }
    bool first = true;
    for (int32_t i = 0; i < n_; ++i) {
      TElementRec& p = P(i);
      if (p.Z > kCorner) continue;
      // Elimination judged only points near short segments; here the others can still become
      // corners, now measured against surviving neighbours.
      if (p.Z <= kKept && i > 0) {
        const int32_t nx = NextKept(i);
        if (nx >= 0) {
          const LD l1 = Dist(last, p), l2 = Dist(p, P(nx));
          if (l1 > a_ && l2 > a_) {
            const LD ux = (LD(p.X) - last.X) / l1 + (LD(P(nx).X) - p.X) / l2;
            const LD uy = (LD(p.Y) - last.Y) / l1 + (LD(P(nx).Y) - p.Y) / l2;
            // Very unequal legs make a corner even without a turn: 12 beside 1 does, 8 beside 1
            // does not.
            if (std::max(l1, l2) > 10 * std::min(l1, l2) || ux * ux + uy * uy < kSharpTurn) {
              p.Z = kCorner;
            }
          }
        }
      }
      // The corner ends one run, is written exactly, and is then the first control point of the
      // next run.
      if (p.Z == kCorner) {
        FinishRun(&p);
        Put(p);
        Restart();
        BSplineFeedPoint(p, *builder_);
      } else {
        if (first) Put(p);
        BSplineFeedPoint(p, *builder_);
        if (builder_->FeedCount == kFeedEvaluating) {
          // A span's last point is left out because the following span starts there; FinishRun
          // writes the final span in full.
          for (uint16_t k = 0; k + 1 < builder_->SpanPointCount; ++k) Put(builder_->SpanPoints[k]);
        }
      }
      first = false;
      last = p;
    }
    FinishRun(nullptr);
    // Smoothing can pull the two ends of a closed outline apart, so the first point is repeated
    // when they no longer meet.
    if (closed_ && !out_.empty() && Dist(out_.back(), out_.front()) > 0.001L) Put(out_.front());
    return out_;
  }

  float t_;
  LD a_ = 0, b_ = 0, c_ = 0;
  std::vector<TElementRec>* p_ = nullptr;
  int32_t n_ = 0;
  bool closed_ = false;
  std::vector<TElementRec> out_;
  std::unique_ptr<TCurveBuilder> builder_;
};

}  // namespace

void SimplifyContourFile(const std::string& source, const std::string& target, uint8_t mode,
                         int32_t minimumPoints, float tolerance) {
  SimplifyStatus = kSimplifyFine;
  const std::vector<TElementRec> in = LoadRecordList(source);
  std::vector<TElementRec> out;
  ContourSimplifier simplifier(mode, tolerance);
  std::vector<TElementRec> contour;
  bool haveMove = false;
  TElementRec move{};
  auto finish = [&] {
    if (!contour.empty() && int32_t(contour.size()) >= minimumPoints) {
      const std::vector<TElementRec> done = simplifier.Run(contour);
      out.insert(out.end(), done.begin(), done.end());
    }
    contour.clear();
  };
  for (size_t i = 0; i < in.size() && SimplifyStatus == kSimplifyFine; ++i) {
    const TElementRec& r = in[i];
    if (r.Op == kOpMove) {
      finish();
      move = r;
      haveMove = true;
    } else if (r.Op == kOpDraw) {
      if (!haveMove) {
        SimplifyStatus = kSimplifyStrayPoint;
        break;
      }
      // The move-to is added only with the first draw-to, so a lone move-to never becomes a
      // contour.
      if (contour.empty()) contour.push_back(TElementRec{kOpMove, move.X, move.Y, 0});
      const TElementRec& prev = contour.back();
      // The new record, with its distance, is complete before push_back may move the storage that
      // prev refers to.
      contour.push_back(TElementRec{kOpDraw, r.X, r.Y, float(Dist(prev, r))});
      if (int32_t(contour.size()) > kSimplifyPointsMax) SimplifyStatus = kSimplifyTooLong;
    } else if (r.Op == kOpDraw3D) {
      SimplifyStatus = kSimplify3D;
    }
    if ((i + 1) % 1000 == 0 && CheckEscAbort()) {
      PendingErrorCode = 1;
      SimplifyStatus = kSimplifyAborted;
    }
  }
  // After a stop the unfinished contour is dropped, but those finished before it are still saved
  // to the target.
  if (SimplifyStatus == kSimplifyFine) finish();
  SaveRecordList(target, out);
  switch (SimplifyStatus) {
    case kSimplify3D:
      ShowErrorText(GetText(76, -39));
      break;
    case kSimplifyStrayPoint:
      ShowErrorText(GetText(58, -39));
      break;
    case kSimplifyTooLong:
      ShowErrorText(GetText(58, -39) + " 3");
      break;
    default:
      break;
  }
}

}  // namespace zarn

// --- The path-smoothing command ------------------------------------------------------------

namespace zarn {

namespace {

constexpr int16_t kSmoothSection = 23;
constexpr uint16_t kSmoothSectionSize = 28;
constexpr uint16_t kModeAt = 25;
constexpr uint16_t kPreReduceAt = 27;
constexpr int16_t kNoDrawing = 256;
constexpr int16_t kReverseColour = 13;
constexpr int16_t kSelectionColour = 12;
constexpr const char* kSmoothed = "VekAR2.TMP";
constexpr const char* kFitted = "VekAR3.TMP";
constexpr const char* kRounded = "VekAR4.TMP";
constexpr const char* kSmoothResult = "VekAR7.TMP";

void Reduce(const std::string& name, float x, float limit, int16_t colour) {
  if (OptimizeVectorFileHook) OptimizeVectorFileHook(name, 2, 0, 0.001f, limit, 2 * x * x, x, x, colour);
}

// False when Esc ended it.
bool PreReduce(const std::string& name, float t, bool layerFile, int16_t layerColour) {
  ClearStatusLine();
  const float x = 1.05f * t;
  // On a layer the reduction first runs over the reversed contours, which are then turned back for
  // the pass common to both cases.
  if (layerFile) {
    ReverseContours(name, kReverseColour);
    if (CheckEscAbort()) return false;
    Reduce(name, x, 0.003f, kSelectionColour);
    if (CheckEscAbort()) return false;
    ReverseContours(name, layerColour);
    if (CheckEscAbort()) return false;
  }
  Reduce(name, x, 0.003f, kSelectionColour);
  return !CheckEscAbort();
}

// The lone move-to records of a file: points of the drawing, not contours.
std::vector<TElementRec> LonePoints(const std::vector<TElementRec>& records) {
  std::vector<TElementRec> points;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].Op != kOpMove) continue;
    size_t next = i + 1;
    // Layer switches and other records in between are passed over, so they do not turn a contour's
    // start into a lone point.
    while (next < records.size() && records[next].Op != kOpMove && records[next].Op != kOpDraw &&
           records[next].Op != kOpDraw3D) {
      ++next;
    }
    if (next == records.size() || records[next].Op == kOpMove) points.push_back(records[i]);
  }
  return points;
}

void DrawFileInColour(const std::string& name, int16_t colour) {
  ReliefSetColor(platform::kRop2CopyPen, colour);
  for (const TElementRec& r : LoadRecordList(name)) DrawElementSimple(r);
}

}  // namespace

void SmoothPathsCommand() {
  std::string target;
  int16_t colour = kSelectionColour;
  const bool onSelection = SelectionActive && RecordCountQuiet(kSelectionFileName) > 0;
  if (onSelection) {
    target = kSelectionFileName;
    if (!AskRemoveMachiningData(target, kSelectionColour, 7)) return;
  } else {
    if (!DeselectAndCheck(7)) return;
    CurrentLayerFileName(target);
    colour = CurrentLayerColour();
  }
  uint8_t section[kSmoothSectionSize];
  ReadSection(kSmoothSection, section, sizeof section);
  float resolution = 0;
  std::memcpy(&resolution, section, 4);
  TFieldDescArray fields;
  auto field = [&](int i, uint16_t label, char kind, uint8_t width, float lo, float hi, float v) {
    fields[size_t(i)].Label = GetText(label, -39);
    fields[size_t(i)].Kind = kind;
    fields[size_t(i)].Width = width;
    fields[size_t(i)].Decimals = 0;
    fields[size_t(i)].Min = lo;
    fields[size_t(i)].Max = hi;
    fields[size_t(i)].Value = v;
  };
  // Stored values are brought into range before they are shown, so a damaged section still opens a
  // usable dialog.
  field(0, 292, 'R', 6, 100, 500000, std::clamp(resolution, 100.0f, 500000.0f));
  field(1, 327, 'R', 1, 0, 3, float(std::min<uint8_t>(section[kModeAt], 3)));
  field(2, 2069, 'B', 5, 0, 1, section[kPreReduceAt] == 'J' ? 1.0f : 0.0f);
  RunFieldDialogPlain(GetText(328, -39), fields, 3);
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return;
  resolution = std::clamp(fields[0].Value, 100.0f, 500000.0f);
  const uint8_t mode = uint8_t(std::clamp(fields[1].Value, 0.0f, 3.0f));
  const bool preReduce = fields[2].Value != 0;
  std::memcpy(section, &resolution, 4);
  section[kModeAt] = mode;
  section[kPreReduceAt] = preReduce ? 'J' : 'N';
  WriteSection(kSmoothSection, section, sizeof section);

  SaveUndo(onSelection ? 2 : 1);
  HideCursor();
  // Dots per inch to millimetres: 500 gives a tolerance of 0.0508.
  const float t = 25.4f / resolution;
  if (!preReduce) {
    SnapVectorFileToGrid(target, 0, 0.001f);
  } else {
    RemoveDuplicateContours(target);
    if (!PreReduce(target, t, !onSelection, colour)) return;
  }
  // Smoothing works on contours; the drawing's points go back as they are.
  const std::vector<TElementRec> points = LonePoints(LoadRecordList(target));
  SimplifyContourFile(target, kSmoothed, mode, 2, t);
  // A run that stopped (3D points, a stray point, a contour too long: its
  // message was shown) leaves the drawing as it is.
  if (SimplifyStatus != kSimplifyFine) return;
  Reduce(kSmoothed, mode == 3 ? t / 15 : t / 20, 0.001f, kNoDrawing);
  if (PendingErrorCode == 1) return;
  // The smoothed drawing is built whole beside the target and takes its
  // place in one step: a disk too full for it leaves the target as it was.
  const int32_t pending = PendingErrorCode;
  // An earlier error is set aside so that only the steps below decide whether the result is whole;
  // it is put back afterwards.
  PendingErrorCode = 0;
  bool whole = true;
  if (mode >= 2) {
    whole = CopyComplete(kSmoothed, kSmoothResult,
                         kCopyOverwrite | kCopyDropHeaders | kCopyDropLayers, colour);
  } else {
    // Modes 0 and 1 round the corners and fit arcs, then expand these into the result; the higher
    // modes copy the smoothed contours as they are.
    RoundCorners(kSmoothed, kRounded, -1, t / 2);
    NormaliseAndFitArcs(kRounded, kFitted, 0, float(2 * 3.14159265358979323846), t / 2, 5000);
    ExpandCurveRecords(kFitted, kSmoothResult, colour, 0);
    whole = PendingErrorCode == 0;
    if (!whole) ShowError(8);
    Reduce(kSmoothResult, t / 4 / 20, 0.001f, kNoDrawing);
  }
  if (whole && preReduce) {
    PreReduce(kSmoothResult, t, !onSelection, colour);
    // The stored resolution is halved for the next run, so 400 comes back as 200; the current run
    // keeps its tolerance.
    if (resolution > 199) {
      resolution /= 2;
      std::memcpy(section, &resolution, 4);
      WriteSection(kSmoothSection, section, sizeof section);
    }
  }
  whole = whole && AppendRecordListShown(kSmoothResult, points);
  PendingErrorCode = pending;
  if (whole) {
    // The old drawing is erased from its own file, so this has to come before the rename replaces
    // that file.
    DrawFileInColour(target, BackgroundColour);
    RenameWorkFile(kSmoothResult, target);
    DrawFileInColour(target, colour);
  }
  if (!onSelection) UpdateCurrentLayerCount();
  RequestRedraw(1);
}

}  // namespace zarn
