/*
 * Cuts a toolpath in several passes by writing it to an output file once per depth.
 * WriteDepthPasses chooses the depth, WritePassFile puts the path at that depth into VekAR3.TMP,
 * and AppendPass adds that file to the output, as it is or through TRampWriter, which replaces the
 * vertical entry by a ramp. WriteSpiralPasses instead slopes a closed contour down loop by loop.
 * ApplyLayerInfeed runs the passes over the toolpath layers and then calls CompleteBlockHeaders,
 * because the pass files carry no header or end records. The passes are appended, so a caller who
 * wants a fresh output must empty it first.
 */
#include "machining/depth_passes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/depth_dialog.h"
#include "machining/header_tools.h"
#include "machining/record_streams.h"
#include "machining/toolpath_header.h"
#include "ui/info_panel.h"

namespace zarn {

namespace {

// WritePassFile asks for Esc once per block, so this size also sets how soon an abort is noticed.
constexpr uint16_t kPassBlock = 1000;
constexpr uint16_t kRampBlock = 5000;
// At this many held points TRampWriter writes the ramp with the length gathered so far instead of
// waiting for half the ramp length.
constexpr size_t kMaxPending = 5000;
// A layer depth below this cannot move a single-precision depth of a few
// hundred millimetres forward reliably.
constexpr float kSmallestLayerDepth = 0.0005f;

float Radians(float degrees) { return degrees * float(std::numbers::pi) / 180.0f; }

float DistanceXY(const TElementRec& a, const TElementRec& b) {
  return std::hypot(b.X - a.X, b.Y - a.Y);
}

// --- The ramp writer ------------------------------------------------------------------------

class TRampWriter {
 public:
  // Draw points after a move are held in pending_ until half the ramp length is gathered;
  // WriteRamp then descends along them and back, and runs along them once more at full depth. The
  // threshold tells a draw that starts at depth from one that starts near the old level: from 2 to
  // 4 it is 2 + max(0.4, 0.05) = 2.4.
  TRampWriter(TRecordSink& out, float rampLength, float target, float start)
      : out_(out), half_(rampLength / 2), target_(target), start_(start),
        threshold_(start + std::max((target - start) / 5, 0.05f)) {}

  void Take(TElementRec r) {
    // A path that opens with a draw has no move to ramp from, so its first point starts the
    // stretch. beganWithMove_ is settled here for the whole input and decides whether WriteRamp
    // puts a move before a ramp.
    if (!seenFirst_) {
      seenFirst_ = true;
      beganWithMove_ = r.Op == kOpMove;
      if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
        if (r.Op == kOpDraw) r.Z = target_;
        collecting_ = true;
        pending_.assign(1, r);
        accumulated_ = 0;
      }
    }
    switch (r.Op) {
      case kOpDraw:
        r.Z = target_;
        [[fallthrough]];
      case kOpDraw3D:
        TakeDraw(r);
        break;
      case kOpMove:
        // A contour shorter than half a ramp is still pending and must go out before the next
        // move. The move itself waits in move_ until a draw follows.
        DropPending();
        move_ = r;
        afterMove_ = true;
        break;
      default:
        DropPending();
        out_.Put(r);
        break;
    }
  }
  void Finish() { DropPending(); }

 private:
  void TakeDraw(const TElementRec& r) {
    if (afterMove_) {
      afterMove_ = false;
      accumulated_ = 0;
      // The draw is already at depth, so the tool would plunge at the move's place; the ramp
      // starts there, with the draw's depth as its goal.
      if (r.Z > threshold_) {
        TElementRec p0 = move_;
        p0.Z = r.Z;
        pending_.assign(1, p0);
        collecting_ = true;
      } else if (DistanceXY(move_, r) <= 0.005f) {
        pending_.assign(1, r);
        collecting_ = true;
      } else {
        // A shallow draw that also travels sideways gets no ramp; points go straight out until the
        // next move.
        out_.Put(move_);
        collecting_ = false;
      }
    }
    if (!collecting_) {
      out_.Put(r);
      return;
    }
    if (pending_.size() >= kMaxPending) {
      WriteRamp();
      out_.Put(r);
      return;
    }
    const TElementRec& last = pending_.back();
    const float d = DistanceXY(last, r);
    if (accumulated_ + d < half_) {
      pending_.push_back(r);
      accumulated_ += d;
      return;
    }
    // The segment that reaches half the ramp length is split so that the ramp turns there: with
    // half_ 5, 3 gathered and a segment of 4, f is 0.5.
    const float f = d > 0 ? (half_ - accumulated_) / d : 0.0f;
    // The point is built before push_back, which may move the vector's storage and leave `last`
    // dangling.
    TElementRec p{r.Op, last.X + f * (r.X - last.X), last.Y + f * (r.Y - last.Y), 0};
    p.Z = r.Op == kOpDraw ? target_ : last.Z + f * (r.Z - last.Z);
    pending_.push_back(p);
    accumulated_ = half_;
    WriteRamp();
    out_.Put(r);
  }

  void DropPending() {
    // The contour ended early, so the descent is spread over twice the length there is: a contour
    // of 3 with a ramp length of 10 comes down within 6, steeper than asked.
    if (collecting_ && pending_.size() > 1) WriteRamp();
    pending_.clear();
    collecting_ = false;
  }

  // The depth of a ramp point s along the way down and back.
  TElementRec RampPoint(const TElementRec& p, float s) const {
    // Half the descent is made at the turn and all of it back at the start: from 0 to 4 over a
    // stretch of 5, the depth is 2 at s = 5 and 4 at s = 10. The minimum holds a point that lies
    // above start_ at its own depth. accumulated_ must not be 0 here.
    const float z = start_ + s / (2 * accumulated_) * (p.Z - start_);
    return TElementRec{kOpDraw3D, p.X, p.Y, std::min(z, float(p.Z))};
  }

  void WriteRamp() {
    const size_t n = pending_.size();
    collecting_ = false;
    if (n == 0) return;
    const TElementRec& p0 = pending_[0];
    if (beganWithMove_) out_.Put(TElementRec{kOpMove, p0.X, p0.Y, 0});
    // A shorter stretch gets no ramp, which also keeps RampPoint from dividing by zero.
    if (accumulated_ >= 0.01f) {
      out_.Put(TElementRec{kOpDraw3D, p0.X, p0.Y, std::min(float(p0.Z), start_)});
      float s = 0;
      for (size_t i = 1; i < n; ++i) {
        s += DistanceXY(pending_[i - 1], pending_[i]);
        out_.Put(RampPoint(pending_[i], s));
      }
      for (size_t i = n - 1; i-- > 0;) {
        s += DistanceXY(pending_[i + 1], pending_[i]);
        out_.Put(RampPoint(pending_[i], s));
      }
    }
    // The ramp left a wedge of material on the stretch, so it is cut again at the points' own
    // depths.
    for (size_t i = 1; i < n; ++i) {
      TElementRec p = pending_[i];
      if (p.Op == kOpMove) p.Op = kOpDraw3D;
      out_.Put(p);
    }
    pending_.clear();
  }

  TRecordSink& out_;
  float half_, target_, start_, threshold_;
  std::vector<TElementRec> pending_;
  float accumulated_ = 0;
  TElementRec move_{};
  bool afterMove_ = false;
  bool collecting_ = false;
  bool seenFirst_ = false;
  bool beganWithMove_ = false;
};

// --- The pass file -----------------------------------------------------------------------------

// Writes VekAR3.TMP: the input at `fraction` of its depth, op 10 plunged to
// full x fraction after each move. False when Esc was confirmed.
bool WritePassFile(const std::string& input, float fraction, float fullDepth, float mirrorDepth,
                   bool writeEveryMove, bool& writeNextMove) {
  // Only ops 10, 11 and 12 reach the pass file; headers and end records are dropped, which is why
  // ApplyLayerInfeed writes the header itself.
  TRecordSource in(input, kPassBlock);
  TRecordSink out(kPassFileName, false, kPassBlock, false);
  // The mirror depth is added after the scaling, so it shifts each pass by the same amount instead
  // of being divided among them.
  auto put = [&](TElementRec r) {
    if (r.Op == kOpDraw3D || r.Op == kOpMove3D) r.Z += mirrorDepth;
    out.Put(r);
  };
  TElementRec move{};
  bool movePending = false;
  const float depth = fullDepth * fraction;
  for (;;) {
    const std::vector<TElementRec>& block = in.Next();
    if (block.empty()) break;
    for (const TElementRec& r : block) {
      switch (r.Op) {
        case kOpMove:
          move = r;
          movePending = true;
          break;
        case kOpDraw:
          if (movePending) {
            movePending = false;
            // The move is left out when the path already ends within 0.001 of it, so the tool
            // stays down between contours that join. writeNextMove belongs to WriteDepthPasses and
            // carries over from pass to pass.
            if (writeNextMove || !out.HasLast() || DistanceXY(move, out.Last()) > 0.001f) put(move);
            writeNextMove = writeEveryMove;
            // This plunge on the spot is what TRampWriter later turns into a ramp.
            put(TElementRec{kOpDraw3D, move.X, move.Y, depth});
          }
          put(TElementRec{kOpDraw3D, r.X, r.Y, depth});
          break;
        case kOpDraw3D:
          if (movePending) {
            movePending = false;
            put(move);
          }
          // 3D points keep their proportions: with a full depth of 6 and a pass at 2, a point at 3
          // is cut at 1.
          put(TElementRec{kOpDraw3D, r.X, r.Y, r.Z * fraction});
          break;
        default:
          break;
      }
    }
    if (CheckEscAbort()) return false;
  }
  return true;
}

void AppendFile(const std::string& input, const std::string& output) {
  TRecordSource in(input, kRampBlock);
  TRecordSink out(output, true, kRampBlock, false);
  for (;;) {
    const std::vector<TElementRec>& block = in.Next();
    if (block.empty()) break;
    for (const TElementRec& r : block) out.Put(r);
  }
}

// Appends the pass file to the output, ramped from `previous` to `depth`.
void AppendPass(const std::string& output, float plungeAngle, float depth, float previous,
                float mirrorDepth) {
  // At 45 degrees a step from 2 to 4 needs a ramp of 2. A nearly flat angle gives 1e9, so the
  // contour's whole length serves as the ramp. The tangent of 90 degrees can come out negative in
  // single precision, so the steep case is decided by the angle and not by this length.
  const float t = std::tan(Radians(plungeAngle));
  const float length = t > 1e-6f ? (depth - previous) / t : 1e9f;
  // The pass file already contains the mirror depth, so both ramp depths need it as well.
  if (plungeAngle < 89.9f && length > 0.01f)
    AppendRampedPass(kPassFileName, output, length, depth + mirrorDepth, previous + mirrorDepth);
  else
    AppendFile(kPassFileName, output);
}

// The next depth of the layer-depth mode.
float NextLayerDepth(float depth, float layerDepth, float fullDepth) {
  // A full depth of 10 in layers of 3 gives 3, 6, 9 and 10. A rest of up to 0.002 is joined to the
  // layer before it, so 9.001 is reached in three. Landing exactly on fullDepth is what ends the
  // callers' loops.
  depth += layerDepth;
  if (depth > fullDepth || fullDepth - depth <= 0.002f) depth = fullDepth;
  return depth;
}

}  // namespace

// Counts the way NextLayerDepth steps: with layers of 3, depths of 9 and 9.001 give 3 and a depth
// of 10 gives 4. The negated tests also send NaN to 1.
int32_t LayerCount(float depth, float layerDepth) {
  if (!(layerDepth > 0)) return 1;
  const double n = std::floor(double(depth - 0.002f) / layerDepth) + 1;
  if (!(n >= 1)) return 1;
  return n > 999 ? 999 : int32_t(n);
}

void AppendRampedPass(const std::string& input, const std::string& output, float rampLength,
                      float targetDepth, float startDepth) {
  TRecordSource in(input, kRampBlock);
  TRecordSink out(output, true, kRampBlock, true);
  TRampWriter ramp(out, rampLength, targetDepth, startDepth);
  for (;;) {
    const std::vector<TElementRec>& block = in.Next();
    if (block.empty()) break;
    for (const TElementRec& r : block) ramp.Take(r);
  }
  // A contour shorter than half the ramp is still held back at the end of the input and would be
  // lost without this call.
  ramp.Finish();
}

// Unlike AppendPass this adds no mirror depth; both depths must be on the level of the input.
void AppendPassWithRamp(const std::string& input, const std::string& output, float startDepth,
                        float targetDepth, float plungeAngle) {
  const float t = std::tan(Radians(plungeAngle));
  const float length = t > 1e-6f ? (targetDepth - startDepth) / t : 1e9f;
  // A short copy shows text 8 and leaves its file error pending, which the
  // pass writers stop at.
  if (plungeAngle >= 89.9f || length <= 0.01f)
    (void)CopyElementFile(input, output, 0, 0);
  else
    AppendRampedPass(input, output, length, targetDepth, startDepth);
}

// An abort leaves the passes appended so far in the output, so the caller has to look at the flag.
void WriteDepthPasses(const std::string& input, const std::string& output, int32_t passCount,
                      bool& abort, bool writeEveryMove, const TToolRec& tool, float plungeAngle,
                      float layerDepth, float mirrorDepth, float fullDepth, float startDepth,
                      uint8_t stepMode) {
  abort = false;
  passCount = std::min(passCount, 999);
  // A layer depth near 0 would keep the loop at the end from reaching the full depth.
  if (passCount < 1 && !(layerDepth >= kSmallestLayerDepth)) passCount = 1;
  // A negative start, above the surface, is kept down to -10000; beyond that, and for positive
  // values, the start is 0.
  if (startDepth > 0 || startDepth <= -10000) startDepth = 0;
  // The 'V' formula divides by the tangent of the flank angle, so a nearly cylindrical tool gets
  // equal steps.
  if (tool.FlankAngle < 1) stepMode = 'L';
  bool writeNextMove = true;
  auto fractionOf = [&](float depth) { return fullDepth > 0 ? depth / fullDepth : 1.0f; };
  // VekAR3.TMP is overwritten by each pass and so must be appended before the next one is made.
  // `previous` is the level the last pass reached, where the ramp begins.
  auto pass = [&](float depth, float previous) {
    if (!WritePassFile(input, fractionOf(depth), fullDepth, mirrorDepth, writeEveryMove,
                       writeNextMove)) {
      abort = true;
      return false;
    }
    AppendPass(output, plungeAngle, depth, previous, mirrorDepth);
    return true;
  };

  float depth = startDepth;
  if (passCount > 0) {
    // From -1 to 5 in 3 passes the step is 2 and the depths are 1, 3 and 5.
    const float step = (fullDepth - startDepth) / float(passCount);
    const float w = tool.TipRadius, e = std::tan(Radians(tool.FlankAngle)), d = tool.PlungeDepth;
    const float f = d * (w + e * d) / float(passCount);
    for (int32_t k = 1; k <= passCount; ++k) {
      const float previous = depth;
      // Solves x * (w + e * x) = k * f for the depth x, f being one pass's share of the
      // cross-section. With w = 0, e = 1, d = 4 and 4 passes, f is 4 and the depths are 2, 2.83,
      // 3.46 and 4: the steps shrink as the groove widens.
      if (stepMode == 'V' && e > 0)
        depth = std::sqrt((w / (2 * e)) * (w / (2 * e)) + float(k) * f / e) - w / (2 * e);
      else
        depth = startDepth + float(k) * step;
      if (!pass(depth, previous)) return;
    }
    return;
  }
  // The body runs at least once, so a path with a full depth of 0 is still written.
  do {
    const float previous = depth;
    depth = NextLayerDepth(depth, layerDepth, fullDepth);
    if (!pass(depth, previous)) return;
  } while (!(fullDepth - 0.001f < depth));
}

void WriteSpiralPasses(const std::string& input, const std::string& output, int32_t passCount,
                       bool& abort, float layerDepth, float mirrorDepth, float fullDepth,
                       float startDepth) {
  abort = false;
  TElementArray a;
  LoadElementArrayQuiet(input, a);
  const std::vector<TElementRec> records(a.Records.get(), a.Records.get() + a.Count);
  // The loops follow each other without lifting the tool, so the last point has to lie on the
  // first.
  const bool closed = records.size() > 3 && DistanceXY(records.front(), records.back()) <= 0.001f;
  if (!closed) {
    ShowWarning(GetText(2955, -39) + "\r\n" + GetText(4157, -39) + "\r\n" + GetText(1395, -39));
    abort = true;
    return;
  }
  float total = 0;
  for (size_t i = 1; i < records.size(); ++i) total += DistanceXY(records[i - 1], records[i]);
  // The depth along a loop is found by dividing by this length.
  if (total < 0.001f) {
    abort = true;
    return;
  }
  if (passCount < 1 && !(layerDepth >= kSmallestLayerDepth)) passCount = 1;
  passCount = std::min(passCount, 999);

  TRecordSink out(output, true, kRampBlock, false);
  bool firstLoop = true;
  // One loop starting at `from` (without the mirror depth) descending by
  // `descent`.
  auto loop = [&](float from, float descent) {
    const float start = from + mirrorDepth;
    const float fraction = fullDepth > 0 ? descent / fullDepth : 0.0f;
    float length = 0;
    for (size_t i = 0; i < records.size(); ++i) {
      const TElementRec& r = records[i];
      if (i > 0) length += DistanceXY(records[i - 1], r);
      if (r.Op == kOpMove) {
        // Later loops begin where the one before ended, so the move is not repeated.
        if (firstLoop) out.Put(r);
      } else if (r.Op == kOpDraw) {
        // The depth follows the length covered: with a full depth of 6 in 3 loops, the point
        // halfway round the second loop is at 2 + 1 = 3.
        out.Put(TElementRec{kOpDraw3D, r.X, r.Y, start + fullDepth * fraction * (length / total)});
      } else if (r.Op == kOpDraw3D) {
        // A 3D point goes no deeper than its own depth, whatever level the loop has reached.
        const float own = r.Z + mirrorDepth;
        out.Put(TElementRec{kOpDraw3D, r.X, r.Y, std::min(start + r.Z * fraction, own)});
      }
    }
    firstLoop = false;
  };

  if (startDepth > 0 || startDepth <= -10000) startDepth = 0;
  float depth = startDepth;
  if (passCount > 0) {
    const float step = (fullDepth - startDepth) / float(passCount);
    for (int32_t k = 1; k <= passCount; ++k) {
      loop(depth, step);
      depth += step;
      out.Flush();
      if (CheckEscAbort()) {
        abort = true;
        return;
      }
    }
  } else {
    while (fullDepth - 0.001f >= depth) {
      const float next = NextLayerDepth(depth, layerDepth, fullDepth);
      loop(depth, next - depth);
      depth = next;
      out.Flush();
      if (CheckEscAbort()) {
        abort = true;
        return;
      }
    }
  }
  // The last descending loop leaves a slope behind it; a loop without descent cuts that away.
  loop(fullDepth, 0);
}

void ShiftDepths(const std::string& input, const std::string& output, float offset) {
  TRecordSource in(input, kRampBlock);
  TRecordSink out(output, true, kRampBlock, false);
  for (;;) {
    const std::vector<TElementRec>& block = in.Next();
    if (block.empty()) break;
    for (TElementRec r : block) {
      if (r.Op == kOpDraw3D || r.Op == kOpMove3D) r.Z += offset;
      out.Put(r);
    }
  }
}

void CompleteBlockHeaders(const std::string& name) {
  TElementArray a;
  LoadElementArrayQuiet(name, a);
  std::vector<TElementRec> in(a.Records.get(), a.Records.get() + a.Count);
  // An op 1 alone does not make a header; the records after it must fit too. The size test has to
  // stay before the look at in[i + 1], since a header may be cut off at the file's end.
  auto isHeader = [&](size_t i) {
    return in[i].Op == kOpBoxMin && i + kHeaderRecords <= in.size() && in[i + 1].Op == kOpBoxMax &&
           in[i + kToolRecordOffset].Op == kOpToolFirst;
  };
  std::vector<TElementRec> out;
  out.reserve(in.size() + 4);
  bool changed = false;
  for (size_t i = 0; i < in.size();) {
    if (!isHeader(i)) {
      out.push_back(in[i++]);
      continue;
    }
    const size_t start = out.size();
    for (size_t k = 0; k < size_t(kHeaderRecords); ++k) out.push_back(in[i + k]);
    i += kHeaderRecords;
    float lowX = 0, lowY = 0, highX = 0, highY = 0;
    bool any = false;
    // The next header also ends a block, because a rewritten path may have lost its op 9. A block
    // without path points gets a box of zeros.
    while (i < in.size() && in[i].Op != kOpBlockEnd && !isHeader(i)) {
      const TElementRec& r = in[i];
      if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D || r.Op == kOpMove3D) {
        if (!any) {
          lowX = highX = r.X;
          lowY = highY = r.Y;
          any = true;
        }
        lowX = std::min(lowX, float(r.X)), highX = std::max(highX, float(r.X));
        lowY = std::min(lowY, float(r.Y)), highY = std::max(highY, float(r.Y));
      }
      out.push_back(r);
      ++i;
    }
    if (i < in.size() && in[i].Op == kOpBlockEnd) {
      out.push_back(in[i++]);
    } else {
      out.push_back(TElementRec{kOpBlockEnd, 0, 0, 0});
      changed = true;
    }
    // These references are taken after the block's last push_back, which could have moved the
    // storage.
    TElementRec& op1 = out[start];
    TElementRec& op5 = out[start + 1];
    TElementRec& op7 = out[start + 3];
    const int32_t count = int32_t(out.size() - start);
    if (HeaderRecordCount(op1) != count || op1.X != lowX || op1.Y != lowY || op5.X != highX ||
        op5.Y != highY)
      changed = true;
    op1.X = lowX, op1.Y = lowY;
    // The count covers header, path and op 9, and goes into the bytes of Z as a whole number, not
    // as a float.
    SetElementRecRawZ(op1, count);
    op5.X = highX, op5.Y = highY, op5.Z = lowX;
    op7.Y = lowY;
  }
  if (!changed) return;
  // The file is replaced only by a complete copy.
  const std::string temporary = name + ".NEW";
  TElementArray b;
  b.Count = b.Capacity = int32_t(out.size());
  b.Records = std::make_unique<TElementRec[]>(out.empty() ? 1 : out.size());
  std::copy(out.begin(), out.end(), b.Records.get());
  uint32_t written = 0;
  SaveElementArrayQuiet(temporary, b, written);
  if (written == out.size())
    RenameWorkFile(temporary, name);
  else
    EraseFileIfPresent(temporary);
}

void ApplyLayerInfeed(bool edit) {
  if (!AnyLayerHasContent(1)) {
    ShowError(42);
    return;
  }
  TInfeedTableRec table{};
  ReadSection(kInfeedSection, &table, sizeof table);
  TDepthRowRec rows[kInfeedLayers]{};
  bool hasHeader[kInfeedLayers]{};
  for (int16_t n = 0; n < kInfeedLayers; ++n) {
    std::string name;
    ToolpathLayerFileName(n, name);
    TDepthRowRec& row = rows[n];
    row.Passes = table.Passes[n];
    row.StepMode = table.StepMode[n];
    row.PlungeAngle = table.PlungeAngle[n];
    InitToolRec(row.Tool, 0);
    if (CountElementRecordsQuiet(name) <= kHeaderRecords) continue;
    // Sized for ReadToolFromHeaderRecords, which may look at kEmptyBlockRecords records; what the
    // read does not fill stays zero.
    TElementRec head[kEmptyBlockRecords]{};
    if (!ReadFileHead(name, head, kHeaderRecords * kElementRecSize) ||
        head[kToolRecordOffset].Op != kOpToolFirst)
      continue;
    ReadToolFromHeaderRecords(head, row.Tool);
    hasHeader[n] = true;
    row.Used = 1;
    // A positive Y in op 155 marks a layer already cut into passes. Returning from this first
    // round leaves all layer files unchanged, so no path is divided twice.
    if (head[9].Op == 155 && head[9].Y > 0) {
      ShowWarning(GetText(526, -39));
      return;
    }
  }
  float mirror = table.MirrorDepth;
  if (edit) {
    uint8_t exitCode = 0;
    RunDepthDialog(rows, mirror, exitCode);
    // Exit codes other than 8 leave the settings section and the layers as they were.
    if (exitCode != 8) return;
    for (int16_t n = 0; n < kInfeedLayers; ++n) {
      table.Passes[n] = rows[n].Passes;
      table.StepMode[n] = rows[n].StepMode;
      table.PlungeAngle[n] = rows[n].PlungeAngle;
    }
    table.MirrorDepth = mirror;
    WriteSection(kInfeedSection, &table, sizeof table);
  }
  for (int16_t n = 0; n < kInfeedLayers; ++n) {
    if (!hasHeader[n]) continue;
    // A single vertical pass without mirror depth needs no rewriting.
    if (!(table.Passes[n] > 1 || table.PlungeAngle[n] < 90 || mirror > 0)) continue;
    std::string name;
    ToolpathLayerFileName(n, name);
    TElementRec head[kHeaderRecords]{};
    if (!ReadFileHead(name, head, sizeof head)) continue;
    if (head[9].Op != 155) {
      ShowError(58);
      continue;
    }
    // Sets the marker that the first round looks for on the next run.
    head[9].Y = 1.0f;
    const TToolRec& tool = rows[n].Tool;
    // The whole file goes to VekAR2.TMP; the layer keeps its header only.
    float full = tool.PlungeDepth;
    {
      // The braces end the life of the source and the sinks before the same files are opened
      // again.
      TRecordSource in(name, kRampBlock);
      TRecordSink copy("VekAR2.TMP", false, kRampBlock, false);
      for (;;) {
        const std::vector<TElementRec>& block = in.Next();
        if (block.empty()) break;
        for (const TElementRec& r : block) {
          if (r.Op >= kOpDraw && r.Op <= kOpDraw3D) full = std::max(full, float(r.Z));
          copy.Put(r);
        }
      }
    }
    {
      TRecordSink layer(name, false, kHeaderRecords, false);
      for (const TElementRec& r : head) layer.Put(r);
    }
    bool abort = false;
    // The layer depth of 0 makes a pass count below 1 count as one pass.
    WriteDepthPasses("VekAR2.TMP", name, table.Passes[n], abort, false, tool,
                     table.PlungeAngle[n], 0, mirror, full, 0, table.StepMode[n]);
    // Done before the abort test, so that a layer stopped halfway still has a header that matches
    // the passes it got.
    CompleteBlockHeaders(name);
    if (abort) return;
  }
}

}  // namespace zarn
