/*
 * Converts element files record by record, with the result depending on the order of the records.
 * ExpandCurveRecords feeds a loaded list through a CurveExpander, which carries the pen position,
 * a held-back move and half-read curve definitions from one record to the next, and writes the
 * finished list at the end. DistributeImportToLayers collects points in one buffer and appends it
 * to a layer file whenever the layer changes. Both draw while they convert, so the colour is set
 * before the first record is taken. The depth functions ask the user first and then subtract one
 * shift from the stored depths.
 */
#include "drawing/import_postprocess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "drawing/element_utils.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "geometry/curve_builder.h"
#include "geometry/record_lists.h"
#include "geometry/spline_smoothing.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr int32_t kBlock = 5000;
constexpr float kFar = -99999.0f;
constexpr float kArcCloseReach = 0.02f;
constexpr uint16_t kTextAskLowerDepths = 1673;
constexpr uint16_t kTextAskLowerDepthsAfter = 1674;
constexpr uint16_t kTextTakeToolNames = 1637;
constexpr uint16_t kTextYesNoTail = 44;
constexpr uint16_t kTextShortWrite = 8;

// Records with these ops are copied through unchanged and touch neither the pen position nor the
// held-back move.
bool IsHeaderOp(uint8_t op) {
  return op == 1 || op == 5 || op == 6 || op == 7 || op == 9 || op == 22 ||
         (op >= kOpToolFirst && op <= kOpToolLast);
}

// Compares X and Y only; callers that care about the depth compare Z themselves.
bool Near(const TElementRec& a, const TElementRec& b) {
  return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y) < 0.001;
}

// A state machine over the records of one file. Curve definitions spread over several records are
// stored until the record that completes them arrives, and the points then start at p_, the pen
// position left by whatever came before.
class CurveExpander {
 public:
  CurveExpander(uint8_t flags) : flags_(flags) {
    // The far position with op 0 matches no real point, so the first point is not mistaken for a
    // repeat.
    last_ = TElementRec{0, kFar, kFar, 0};
    p_ = last_;
    move_ = last_;
    builder_.CollectedCount = 1;
  }

  void Take(const TElementRec& r) {
    if (IsHeaderOp(r.Op)) {
      out_.push_back(r);
      return;
    }
    switch (r.Op) {
      case kOpDraw:
      case kOpDraw3D:
        FlushMove(r.Z);
        Emit(r);
        break;
      case kOpMove:
        // A move is only held back here and written when something is drawn from it. Of several
        // moves in a row the last one wins, and a move at the end of the file with nothing drawn
        // after it is not written.
        move_ = r;
        movePending_ = true;
        if (flags_ & kExpandCloseArcs) {
          start_ = r;
          haveStart_ = true;
        }
        break;
      case 13:
        // An arc record has no end depth to compare with, so the move's own Z is passed and only
        // its X and Y decide whether it is redundant. The flush must come first because Arc starts
        // from p_.
        FlushMove(move_.Z);
        Arc(r.X, r.X, r.Y, r.Z);
        break;
      case 14:
        c1_ = r;
        break;
      case 15:
        c2_ = r;
        break;
      case 16: {
        // Flushed before the points are computed, as the curve begins at p_, which a pending move
        // still has to set.
        FlushMove(r.Z);
        std::vector<TElementRec> pts(kCurvePointsMax);
        uint16_t n = 0;
        AppendCubicBezier(p_, c1_, c2_, r, CurveQuality, pts, n);
        for (uint16_t i = 0; i < n; ++i) Generated(pts[i], 0.0f);
        break;
      }
      case 17:
        SplineGuide(r);
        break;
      case kOpCurvePoint:
        SplinePoint(r);
        break;
      case 20:
        ellipse_ = r;
        break;
      case 21:
        // Op 20 stored the two radii, and this record brings the start and the sweep. Without two
        // positive radii nothing is drawn and a pending move stays pending.
        if (ellipse_.X > 0 && ellipse_.Y > 0) {
          FlushMove(move_.Z);
          Arc(ellipse_.X, ellipse_.Y, r.X, r.Y);
        }
        break;
      case 25:
        CurveAddControlPoint(builder_, r);
        break;
      case 26: {
        FlushMove(r.Z);
        // Read before the loop, because Emit sets p_ to every point it takes.
        const float z = p_.Z;
        CurveEmitSegment(builder_, p_, r);
        for (uint16_t i = 0; i < builder_.ResultCount; ++i) {
          TElementRec q = builder_.Result[i];
          if (flags_ & kExpandAs3D) {
            q.Op = kOpDraw3D;
            q.Z = z;
          }
          Emit(q);
        }
        break;
      }
      case kOpMove3D:
        Emit(r);
        break;
      case kOpLayer: {
        // Forgetting the last point makes the next move or draw count as new, so the contour's
        // start is written into the new layer even if the pen has not moved.
        last_ = TElementRec{0, kFar, kFar, 0};
        TElementRec q = r;
        q.X = float(ReduceLayerNumber(r.X));
        out_.push_back(q);
        break;
      }
      default:
        break;
    }
  }

  std::vector<TElementRec>& Output() { return out_; }
  size_t Drawn() const { return drawn_; }

 private:
  // Writes a point unless it repeats the last one written.
  void Emit(const TElementRec& r) {
    // The pen position still follows a suppressed repeat, so that the next curve starts from the
    // exact coordinates of the record.
    if (r.Op == last_.Op && Near(r, last_) && r.Z == last_.Z) {
      p_ = r;
      return;
    }
    out_.push_back(r);
    DrawElementSimple(r);
    last_ = p_ = r;
  }

  void FlushMove(float z) {
    if (!movePending_) return;
    // A move found redundant is dropped for good, so that it cannot turn up
    // later in the middle of its contour.
    movePending_ = false;
    // Before the file's first move there is none to write.
    if (move_.Op == 0) return;
    // The move is redundant only if the pen already stands there and the move's depth equals the
    // one asked for. A contour that continues at the same place and depth thus stays unbroken.
    if (!Near(move_, last_) || move_.Z != z) Emit(move_);
  }

  // A generated point: op 10 with the generator's depth, or op 12.
  void Generated(TElementRec q, float z) {
    q.Op = (flags_ & kExpandAs3D) ? kOpDraw3D : kOpDraw;
    q.Z = z;
    Emit(q);
  }

  void Arc(float rx, float ry, float start, float sweep) {
    std::vector<TElementRec> pts(kCurvePointsMax);
    uint16_t n = 0;
    const float z = p_.Z;
    AppendArcPoints(p_.X, p_.Y, z, rx, ry, start, sweep, pts, n);
    for (uint16_t i = 0; i < n; ++i) Generated(pts[i], z);
    if (n == 0) return;
    const TElementRec end = pts[n - 1];
    if ((flags_ & kExpandCloseArcs) && haveStart_) {
      const double d = std::hypot(double(end.X) - start_.X, double(end.Y) - start_.Y);
      // Closes small rounding gaps only: an end 0.015 from the contour start gets an extra point
      // exactly on it, one 0.0005 away already counts as closed, and one 0.05 away is taken as an
      // open end.
      if (d < kArcCloseReach && !Near(end, start_)) {
        TElementRec s = start_;
        s.Op = (flags_ & kExpandAs3D) ? kOpDraw3D : kOpDraw;
        s.Z = (flags_ & kExpandAs3D) ? end.Z : 0.0f;
        Emit(s);
      }
    }
  }

  // The same op opens and closes a spline, told apart by inSpline_. The opening guide gives the
  // direction at the start, the closing one the direction at the end.
  void SplineGuide(const TElementRec& r) {
    if (!inSpline_) {
      FlushMove(r.Z);
      inSpline_ = true;
      splineCount_ = 0;
      window_ = TAkimaWindow2D{};
      window_.Subdivisions = std::max<uint16_t>(CurveQuality, 1);
      // The guide point mirrored through the start stands in for the missing point before it: a
      // start at (10, 5) with a guide at (12, 5) gives (8, 5).
      window_.S = TElementRec{kOpDraw, 2 * p_.X - r.X, 2 * p_.Y - r.Y, p_.Z};
      window_.A = p_;
      splineZ_ = p_.Z;
      return;
    }
    // The closing guide point.
    inSpline_ = false;
    if (splineCount_ >= 2) {
      // With exactly two through points D is still unused, so the window must not move. From three
      // on, D holds the last through point and has to become C before the guide takes its place.
      if (splineCount_ >= 3) MoveWindowOn();
      window_.D = r;
      Step(kAkimaStageNext, true);
      // The pen ends on the last through point, not on the guide.
      p_ = window_.C;
    } else if (splineCount_ == 1) {
      // One through point is too few for smoothing, so a straight line leads to it; with none,
      // nothing is drawn.
      TElementRec q = window_.B;
      Generated(q, splineZ_);
    }
  }

  void SplinePoint(const TElementRec& r) {
    if (!inSpline_) {
      // A through point with no spline open is a plain point.
      FlushMove(r.Z);
      Generated(r, p_.Z);
      return;
    }
    ++splineCount_;
    if (splineCount_ == 1) {
      window_.B = r;
    } else if (splineCount_ == 2) {
      window_.C = r;
      Step(kAkimaStagePrime, false);
    } else {
      // The third point fills D for the first time. From the fourth on the window moves up by one
      // first: with points 1 to 3 in B, C and D, point 4 finds them in A, B and C.
      if (splineCount_ >= 4) MoveWindowOn();
      window_.D = r;
      Step(kAkimaStageNext, false);
    }
  }

  void MoveWindowOn() {
    window_.S = window_.A;
    window_.A = window_.B;
    window_.B = window_.C;
    window_.C = window_.D;
  }

  void Step(uint8_t stage, bool final) {
    TElementRec pts[2 * kAkimaMaxSubdivisions];
    SplineSmoothStep(window_, pts, stage, splineZ_, final);
    for (uint16_t i = 0; i < window_.Count; ++i) Generated(pts[i], splineZ_);
  }

  uint8_t flags_;
  // last_ is the last record written and serves to find repeats, while p_ is where the pen stands.
  // They differ after a suppressed repeat and after a layer switch, which resets last_ alone.
  TElementRec last_{}, p_{}, move_{}, start_{}, c1_{}, c2_{}, ellipse_{};
  bool movePending_ = true;
  bool haveStart_ = false;
  bool inSpline_ = false;
  int32_t splineCount_ = 0;
  float splineZ_ = 0;
  TAkimaWindow2D window_{};
  TCurveBuilder builder_{};
  std::vector<TElementRec> out_;
  size_t drawn_ = 0;
};

// The length-prefixed text of at most 11 characters in bytes 1 to 12.
std::string RecordString(const TElementRec& r) {
  uint8_t bytes[12];
  std::memcpy(bytes, &r.X, 12);
  // The length comes from the file, so it is limited to what the 12 copied bytes can hold.
  const size_t n = std::min<size_t>(bytes[0], 11);
  return std::string(reinterpret_cast<const char*>(bytes + 1), n);
}

}  // namespace

int16_t ReduceLayerNumber(float x) {
  if (HighestLayer <= 0) return 0;
  // nearbyint settles the rounding first, in the default mode with halves going to the even number
  // (2.5 gives 2); lround alone would give 3.
  const long n = std::lround(std::nearbyint(double(x)));
  long m = n % HighestLayer;
  // The remainder of a negative number is negative in C++: with 16 layers -1 becomes 15, and 17
  // becomes 1.
  if (m < 0) m += HighestLayer;
  return int16_t(m);
}

void ExpandCurveRecords(const std::string& source, const std::string& target, int16_t colour,
                        uint8_t flags) {
  const std::vector<TElementRec> in = LoadRecordList(source);
  ReliefSetColor(platform::kRop2CopyPen, colour);
  // The expander is large (its curve builder holds over a thousand records).
  auto expander = std::make_unique<CurveExpander>(flags);
  for (size_t i = 0; i < in.size(); ++i) {
    expander->Take(in[i]);
    // Esc is looked at after every 5000 records but not after the last one. Stopping ends the loop
    // only; the points made so far are still written to the target.
    if ((i + 1) % kBlock == 0 && i + 1 < in.size() && CheckEscAbort()) break;
  }
  // Written whole or not at all: a short write leaves the pending code 1011.
  ReplaceRecordList(target, expander->Output());
}

void DistributeImportToLayers(const std::string& name) {
  const std::vector<TElementRec> in = LoadRecordList(name);
  int16_t layer = CurrentLayer;
  std::vector<TElementRec> buffer;
  // The import is new content: a part that cannot be written whole is left
  // out (its layer as it was), and the short write is shown once.
  bool whole = true;
  auto writeOut = [&] {
    std::string file;
    LayerFileName(layer, file);
    if (!AppendRecordList(file, buffer)) whole = false;
    // Emptied after a failed write too, otherwise the records would end up in the next layer's
    // file.
    buffer.clear();
  };
  ReliefSetColor(platform::kRop2CopyPen, LayerColour(layer));
  int askState = 0;  // 0 not asked, 1 take the names, 2 leave them
  std::string pendingName;
  for (const TElementRec& r : in) {
    switch (r.Op) {
      case kOpDraw:
      case kOpMove:
      case kOpDraw3D:
        buffer.push_back(r);
        DrawElementSimple(r);
        break;
      case kOpLayer: {
        const int16_t n = ReduceLayerNumber(r.X);
        if (n != layer) {
          // Must run before layer changes, since writeOut takes its file name from that variable.
          writeOut();
          layer = n;
          ReliefSetColor(platform::kRop2CopyPen, LayerColour(layer));
        }
        break;
      }
      case 152:
        // Asked at the first name record only; the answer holds for the rest of the import.
        if (askState == 0) {
          bool yes = false;
          AskYesNoTwoLines(GetText(kTextTakeToolNames, -39), GetText(kTextYesNoTail, -39), yes);
          askState = yes ? 1 : 2;
        }
        if (askState == 1) pendingName = RecordString(r);
        break;
      case 153:
        if (askState == 1 && !pendingName.empty()) {
          // The name comes in two halves, of which the first gives up its last character: 11 and
          // 11 characters make 21. The check for an empty first half keeps size() - 1 from
          // wrapping around.
          std::string full = pendingName.substr(0, pendingName.size() - 1) + RecordString(r);
          if (!full.empty() && full.back() == '\0') full.pop_back();
          if (full.size() > 40) full.resize(40);
          TToolRec tool{};
          // Read, changed and stored again so that the tool's other values survive. The tool
          // number is the layer in force at this record.
          GetToolRec(tool, layer);
          tool.Name[0] = uint8_t(full.size());
          std::copy(full.begin(), full.end(), tool.Name + 1);
          SetToolRec(tool, layer);
          pendingName.clear();
        }
        break;
      default:
        break;
    }
  }
  // The last layer has no switch after it, so its records are written here.
  writeOut();
  if (!whole) ShowError(kTextShortWrite);
  UpdateAllLayerCounts();
}

void OfferLowerDepths(const std::string& name, int16_t layer) {
  TBox3DRec box;
  GetFileBox3D(name, true, box);
  // The lowest Z is itself the shift: with -3.5 a point at -3.5 goes to 0 and one at 0 goes to
  // 3.5. Offsets up to 0.01 are not worth a question.
  if (std::fabs(box.Min.Z) > 0.01f) AskLowerDepths(name, layer, box.Min.Z);
}

namespace {

bool AskDepthQuestion(float x) {
  std::string value;
  RealToText(8, 3, value, x);
  const std::string text = GetText(kTextAskLowerDepths, -39) + "\r\n" + value + "mm" + "\r\n" +
                           GetText(kTextAskLowerDepthsAfter, -39);
  return AskYesNo(text);
}

}  // namespace

void AskLowerDepths(const std::string& name, int16_t tool, float x) {
  if (AskDepthQuestion(x)) LowerDepths(name, tool, x);
}

void OfferDepthShift(const std::string& name, int16_t, float shift) {
  if (!AskDepthQuestion(shift)) return;
  std::vector<TElementRec> records = LoadRecordList(name);
  for (TElementRec& r : records)
    if (r.Op == kOpDraw3D || r.Op == kOpMove3D) r.Z -= shift;
  SaveRecordList(name, records);
}

void LowerDepths(const std::string& name, int16_t tool, float x) {
  TToolRec t{};
  GetToolRec(t, tool);
  // The depth for 2D draws, which carry none of their own, until an op 156 record sets another.
  float d = t.PlungeDepth;
  std::string bak;
  MakeBakName(name, bak);
  RenameWorkFile(name, bak);
  const std::vector<TElementRec> in = LoadRecordList(bak);
  std::vector<TElementRec> out;
  out.reserve(in.size() + in.size() / 4);
  TElementRec move{};
  bool afterMove = false;
  for (TElementRec r : in) {
    switch (r.Op) {
      case kOpMove:
        if (r.Z > 0) r.Z = 0;
        out.push_back(r);
        move = r;
        afterMove = true;
        continue;
      case kOpDraw:
        // The first 2D draw right after a move gets an extra point at the move's position, so that
        // the path goes to depth there before it travels sideways. Any other record in between
        // cancels this.
        if (afterMove) {
          TElementRec m = move;
          m.Op = kOpDraw3D;
          m.Z = d - x;
          out.push_back(m);
        }
        r.Op = kOpDraw3D;
        r.Z = d - x;
        break;
      case kOpDraw3D:
        r.Z -= x;
        break;
      case 156:
        // The old value is kept because x is subtracted at each draw. With Y = 4 and x = -1 the
        // record becomes 5 and the draws get 4 + 1 = 5; taking d afterwards would shift them
        // twice.
        d = r.Y;
        r.Y -= x;
        break;
      default:
        break;
    }
    afterMove = false;
    out.push_back(r);
  }
  SaveRecordList(name, out);
  DeleteFileIfExists(bak);
}

}  // namespace zarn
