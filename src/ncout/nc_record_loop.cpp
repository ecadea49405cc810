/*
 * Turns the stored toolpath into NC output and draws it on the screen in the same pass.
 * WriteToolpathRecords first lets FitArcsForOutput swap the path for one with fitted arcs, then
 * hands the records in file order to Record, which branches on their Op. Outside dialects 39 and
 * 108 a plain move-to is just stored and left pending until a cut needs the approach, and an arc
 * record waits for the next cut, which supplies its end. Feed, depth, clearance and tool records
 * change the shared writer state, so they must stand before the cuts they apply to.
 */
#include "ncout/nc_record_loop.h"

#include <cmath>
#include <algorithm>
#include <cstring>

#include "drawing/element_utils.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "geometry/arc_fitting.h"
#include "geometry/basic_geometry.h"
#include "geometry/vector_services.h"
#include "ncout/nc_approach.h"
#include "ncout/nc_arcs.h"
#include "ncout/nc_feed_moves.h"
#include "ncout/nc_header_lines.h"
#include "ncout/nc_motion.h"
#include "ncout/nc_move_words.h"
#include "ncout/nc_numbers.h"
#include "ncout/nc_output.h"
#include "platform/canvas.h"
#include "ui/progress_bar.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr int16_t kPathColour = 13;
constexpr size_t kArcToleranceOffset = 27;
constexpr float kSweepBostomatic = 1.5630f;
constexpr float kSweepFullTurn = 6.2832f;
constexpr float kLargestArcRadius = 10000.0f;
constexpr size_t kToolNameMax = 40;
constexpr size_t kNamePieceMax = 10;

// Reads the first 31 bytes of section 0 and takes the float at offset 27, copied bytewise because
// that offset is not aligned. The buffer starts zeroed, so bytes that are not filled give 0, which
// switches arc fitting off.
float ArcTolerance() {
  uint8_t head[kArcToleranceOffset + sizeof(float)] = {};
  ReadSection(0, head, uint16_t(sizeof head));
  float t = 0;
  std::memcpy(&t, head + kArcToleranceOffset, sizeof t);
  return t;
}

bool Is25Or113(int32_t d) { return d == 25 || d == 113; }

// The name characters of an op-152/153 record: a short string in the 12
// data bytes, of which characters 1 to 10 count.
std::string NamePiece(const TElementRec& r) {
  uint8_t data[12];
  std::memcpy(data, &r.X, sizeof data);
  // The first byte is the length. Capping it at 10 keeps a damaged length from reading beyond the
  // 12 bytes.
  const size_t length = std::min<size_t>({data[0], sizeof data - 1, kNamePieceMax});
  return std::string(reinterpret_cast<const char*>(data + 1), length);
}

// NaN and infinities become 0, and the clamp keeps the value inside int32_t, where an out-of-range
// conversion would be undefined.
int32_t RoundToInt(float v) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::nearbyint(std::clamp(double(v), -2.0e9, 2.0e9)));
}

// Packed record fields are never bound to references: copies are rounded
// and shifted, then stored back.
void RoundXY(TElementRec& r, const TNcWriterState& nc) {
  float x = r.X, y = r.Y;
  RoundToGrid(nc, x);
  RoundToGrid(nc, y);
  // The head offset is added after rounding, so the grid applies to the path's own coordinates.
  if (nc.NcDialect == 25 || nc.NcDialect == 113) ApplyMultiCamOffset(x, y, nc);
  r.X = x;
  r.Y = y;
}

void ShiftHead(TElementRec& r, const TNcWriterState& nc) {
  float x = r.X, y = r.Y;
  ApplyMultiCamOffset(x, y, nc);
  r.X = x;
  r.Y = y;
}

void KuhlmannZ(TElementRec& r, const TNcWriterState& nc) {
  float z = r.Z;
  ApplyKuhlmannZOffset(z, nc);
  r.Z = z;
}

struct Loop {
  TNcWriterState& nc;
  // Set by an op-19 record and cleared by the next cut, whether or not the arc could be written.
  bool arcPending = false;
  TElementRec arcRecord{};
};

// Cuts at NcPlungeDepth; the Z of the record itself is not used for the straight feed. The record
// comes by value because it is shifted and rounded on the way.
void Cut2D(Loop& loop, TElementRec r) {
  TNcWriterState& nc = loop.nc;
  const int32_t d = nc.NcDialect;
  // Kept before the shifts, so the screen shows the path as stored.
  const float drawX = r.X, drawY = r.Y;
  ApplyDialect55YOffset(r, nc);
  bool approached = false;
  if (loop.arcPending) {
    loop.arcPending = false;
    WriteApproach(nc, nc.NcPlungeDepth);
    // Remembers that the approach is out, so a refused arc falling through to the straight feed
    // does not write it twice.
    approached = true;
    if (ArcIsWritable(nc, r, loop.arcRecord)) {
      nc.NcFeedKind = 0;
      WriteArc(nc, r, nc.NcFeedXY, loop.arcRecord);
      return;
    }
  }
  // A plain cut, or a damaged arc as a straight feed to its end.
  LineToWorld(drawX, drawY);
  RoundXY(r, nc);
  // The tool already stands there at depth and no move is waiting, so a feed would be empty. Exact
  // comparison works because the cut was rounded above.
  if (!nc.NcRapidPending && r.X == nc.NcLastPos.X && r.Y == nc.NcLastPos.Y &&
      nc.NcLastPos.Z == nc.NcPlungeDepth)
    return;
  if (d == 78 && nc.NcRapidPending && IsSameRoundedXY(r, nc.NcPendingMove, nc)) {
    // A cut straight below the move-to is a drilling plunge.
    WriteApproach(nc, nc.NcPlungeDepth);
    IncludeFile(nc, "Zyklus.PGM");
    return;
  }
  if (!approached) WriteApproach(nc, nc.NcPlungeDepth);
  r.Z = nc.NcPlungeDepth;
  // Repeats the test after the approach, which may itself have brought the last position to this
  // point.
  if (d == 12 && r.X == nc.NcLastPos.X && r.Y == nc.NcLastPos.Y && r.Z == nc.NcLastPos.Z) return;
  AddPathLength(nc, r);
  nc.NcFeedKind = 0;
  FeedMoveToPoint(nc, r, nc.NcOp131Rec, nc.NcFeedXY);
  CheckToolLife(nc);
}

void Cut3D(Loop& loop, TElementRec r) {
  TNcWriterState& nc = loop.nc;
  const int32_t d = nc.NcDialect;
  const float drawX = r.X, drawY = r.Y;
  if (d == 5) KuhlmannZ(r, nc);
  ApplyDialect55YOffset(r, nc);
  bool arcWritten = false;
  // Dialects 39 and 108 do not try the arc; the flag is still cleared below, and the cut goes out
  // straight.
  if (loop.arcPending && d != 39 && d != 108) {
    WriteApproach(nc, nc.NcLastPos.Z);
    if (ArcIsWritable(nc, r, loop.arcRecord)) {
      nc.NcFeedKind = 0;
      WriteArc(nc, r, nc.NcFeedXY, loop.arcRecord);
      arcWritten = true;
    }
  }
  loop.arcPending = false;
  if (arcWritten) {
    nc.NcIn3DSequence = true;
    return;
  }
  // A plain cut, or a damaged arc as a straight feed to its end.
  LineToWorld(drawX, drawY);
  // These two dialects get the point without grid rounding or depth offset.
  if (d == 39 || d == 108) {
    nc.NcFeedKind = 0;
    FeedMoveToPoint(nc, r, nc.NcOp131Rec, nc.NcFeedXY);
    CheckToolLife(nc);
  } else {
    RoundXY(r, nc);
    r.Z = r.Z + nc.NcDepthOffset;
    if (nc.NcRapidPending) WriteApproach(nc, nc.NcZBase);
    AddPathLength(nc, r);
    const bool same = r.X == nc.NcLastPos.X && r.Y == nc.NcLastPos.Y && r.Z == nc.NcLastPos.Z;
    // Skips a point only if no rapid is pending, all three coordinates are unchanged and Z differs
    // from the depth offset. With offset 0, a repeated point at Z 2 is dropped but one at Z 0 is
    // still written.
    if (!(!nc.NcRapidPending && same && r.Z != nc.NcDepthOffset)) {
      // A steep descent runs at the plunge feed and is marked with feed kind 1; everything else
      // uses the XY feed.
      if (IsSteepPlunge(r, nc.NcLastPos)) {
        nc.NcFeedKind = 1;
        FeedMoveToPoint(nc, r, nc.NcOp131Rec, nc.NcPlungeFeed);
      } else {
        nc.NcFeedKind = 0;
        FeedMoveToPoint(nc, r, nc.NcOp131Rec, nc.NcFeedXY);
      }
    }
    CheckToolLife(nc);
  }
  nc.NcIn3DSequence = true;
}

void MoveTo(Loop& loop, TElementRec r) {
  TNcWriterState& nc = loop.nc;
  const int32_t d = nc.NcDialect;
  MoveToWorld(r.X, r.Y);
  if (Is25Or113(d)) ShiftHead(r, nc);
  if (d == 55) ApplyDialect55YOffset(r, nc);
  nc.NcPendingMove = r;
  // Takes over the latest op-131 values, and must do so before AngleWords reads them below.
  nc.NcPrevMove = nc.NcOp131Rec;
  if (d == 39 || d == 108) {
    const std::string words = MoveWords(nc, nc.NcPendingMove);
    WriteToolChange(nc, words + AngleWords(nc, nc.NcPrevMove));
  } else {
    // The move travels at clearance height, whatever Z the record had. The flag makes the next cut
    // write the approach.
    nc.NcPendingMove.Z = -nc.NcClearance;
    nc.NcRapidPending = true;
  }
  nc.NcZBase = nc.NcDepthOffset;
}

void MoveTo3D(Loop& loop, TElementRec r) {
  TNcWriterState& nc = loop.nc;
  const int32_t d = nc.NcDialect;
  // Op 0 means that no move has been stored yet; an approach written below needs a position to go
  // to.
  if (nc.NcPendingMove.Op == 0) nc.NcPendingMove = r;
  MoveToWorld(r.X, r.Y);
  if (d == 5) KuhlmannZ(r, nc);
  if (Is25Or113(d)) ShiftHead(r, nc);
  if (d == 55) ApplyDialect55YOffset(r, nc);
  // An earlier move still waiting must go out before the next line replaces it.
  if (nc.NcRapidPending) WriteApproach(nc, nc.NcPendingMove.Z);
  nc.NcPendingMove = r;
  nc.NcPrevMove = nc.NcOp131Rec;
  WriteToolChange(nc, MoveWords(nc, nc.NcPendingMove));
  nc.NcZBase = nc.NcDepthOffset;
}

void Record(Loop& loop, const TElementRec& r) {
  TNcWriterState& nc = loop.nc;
  switch (r.Op) {
    case 10: Cut2D(loop, r); break;
    case 11: MoveTo(loop, r); break;
    case 12: Cut3D(loop, r); break;
    case 19: {
      TElementRec arc = r;
      // Gets the same Y shift as the cut that will end the arc, so both stay in the same
      // coordinates.
      ApplyDialect55YOffset(arc, nc);
      loop.arcRecord = arc;
      loop.arcPending = true;
      break;
    }
    case 27: MoveTo3D(loop, r); break;
    case 28:
      MoveToWorld(r.X, r.Y);
      nc.NcPendingMove = r;
      nc.NcPendingMove.Z = -nc.NcClearance;
      nc.NcPrevMove = nc.NcOp131Rec;
      // Unlike MoveTo, this stores the position without leaving a rapid pending.
      nc.NcRapidPending = false;
      nc.NcZBase = nc.NcDepthOffset;
      break;
    case 128: {
      const int32_t x = RoundToInt(r.X);
      // X of -1 or 999 just cancels the pending rapid; for other values Y picks the file to
      // include.
      if (x == -1 || x == 999) {
        nc.NcRapidPending = false;
      } else {
        const int32_t y = RoundToInt(r.Y);
        if (y == 1) {
          IncludeFile(nc, "ErgaenzStart.TXT");
          // After the included lines the old X and Y no longer hold, so the next cut must not be
          // taken for one already reached.
          nc.NcLastPos.X = nc.NcLastPos.Y = kNcPositionNotSet;
        } else if (y == 2) {
          IncludeFile(nc, "ErgaenzEnde.TXT");
        }
      }
      break;
    }
    case 130: IncludeDialect55File(false, nc); break;
    case 131:
      nc.NcOp131Rec.X = r.X;
      nc.NcOp131Rec.Y = r.Y;
      nc.NcOp131Rec.Z = r.Z;
      if (nc.NcDialect == 108 && std::fabs(r.Z) > 0.01f) nc.NcCAxisWarning = true;
      break;
    case 132:
      // Lifts to the safe height before the rotary index is written. With a height of 20 the line
      // says 20 and the stored Z becomes -20.
      NcLineWrite(nc, "G0 Z" + NcNumberFormat(nc, nc.NcSetup.ClearanceZ));
      nc.NcLastPos.Z = nc.NcPendingMove.Z = -nc.NcSetup.ClearanceZ;
      WriteRotaryIndex(nc, r);
      break;
    case 134: {
      MoveToWorld(r.X, r.Y);
      TElementRec p = r;
      ApplyDialect55YOffset(p, nc);
      nc.NcPendingMove.X = p.X;
      nc.NcPendingMove.Y = p.Y;
      nc.NcRapidPending = false;
      WriteToolChange(nc, MoveWords(nc, nc.NcPendingMove));
      nc.NcZBase = nc.NcDepthOffset;
      IncludeDialect55File(true, nc);
      break;
    }
    case 150: nc.NcCompRequested = nc.NcDialect12Answer && (r.Y > 0 || r.Z > 0); break;
    case 152: nc.NcToolName = NamePiece(r); break;
    // Pieces add up to 40 characters: one op-152 and three full op-153 records of 10 each.
    case 153: nc.NcToolName = (nc.NcToolName + NamePiece(r)).substr(0, kToolNameMax); break;
    case 155:
      // A negative value leaves the plunge feed as it was; zero is accepted.
      if (r.Z >= 0) nc.NcPlungeFeed = r.Z;
      break;
    case 156:
      nc.NcFeedXY = r.X;
      nc.NcPlungeDepth = r.Y;
      // Must be reset before NcZBase copies it below.
      nc.NcDepthOffset = 0;
      nc.NcClearance = r.Z;
      ApplyKuhlmannZOffset(nc.NcPlungeDepth, nc);
      nc.NcZBase = nc.NcDepthOffset;
      break;
    case 157:
      nc.NcBlockSpindle = r.X;
      // A limit of 1 or less is replaced by a value so large that it works as no limit.
      nc.NcToolLifeLimit = r.Y > 1 ? double(r.Y) : 1.0e9;
      nc.NcToolNumber = RoundToInt(r.Z);
      ++nc.NcBlockIndex;
      break;
    default: break;
  }
}

}  // namespace

// Dialect 5 only. The result stops at zero: depth 3 with offset 1 gives 2, with offset 5 it gives
// 0.
void ApplyKuhlmannZOffset(float& depth, const TNcWriterState& nc) {
  if (nc.NcDialect != 5) return;
  depth -= nc.NcKuhlmannZOffset;
  if (depth < 0) depth = 0;
}

// The number above 1000 is a bit mask and the first matching row wins: 1004 adds 64 to Y, 1032
// adds 32 to X and 128 to Y, and 1006 takes bit 2 and adds 32 to Y. The dialect is not tested
// here; callers do that.
void ApplyMultiCamOffset(float& x, float& y, const TNcWriterState& nc) {
  if (nc.NcToolNumber <= 1000) return;
  const uint16_t c = uint16_t(nc.NcToolNumber - 1000);
  static constexpr struct {
    uint16_t bit;
    float dx, dy;
  } kHeads[] = {{1, 0, 0},     {2, 0, 32},     {4, 0, 64},    {8, 0, 96},    {16, 0, 128},
                {32, 32, 128}, {64, 64, 128}, {128, 96, 128}, {256, 128, 128}};
  for (const auto& head : kHeads) {
    if (c & head.bit) {
      x += head.dx;
      y += head.dy;
      return;
    }
  }
}

void ApplyDialect55YOffset(TElementRec& record, const TNcWriterState& nc) {
  if (nc.NcDialect == 55 && nc.NcSetup.SkipRotaryOffsetLine == 1)
    record.Y = record.Y - nc.NcLineYOffset;
}

void IncludeDialect55File(bool start, TNcWriterState& nc) {
  if (nc.NcDialect == 55 && nc.NcSetup.SkipRotaryOffsetLine == 1)
    IncludeFile(nc, start ? "ErgaenzStart.DIN" : "ErgaenzEnde.DIN");
}

// Rounds just the second record, so the first must already be rounded, as Cut2D does with RoundXY.
bool IsSameRoundedXY(const TElementRec& record, const TElementRec& other,
                     const TNcWriterState& nc) {
  float x = other.X, y = other.Y;
  RoundToGrid(nc, x);
  RoundToGrid(nc, y);
  return x == record.X && y == record.Y;
}

// Each early return leaves NcPathFileName alone, and the path is then written without fitting. On
// success the name points to the arc file from then on.
void FitArcsForOutput(TNcWriterState& nc) {
  const int32_t d = nc.NcDialect;
  if (nc.NcCylinderMode || d == 100 || d == 102) return;
  if (const TDialectParamRec* params = RunningDialectParams(nc))
    if (params->RotaryLocked == 1) return;
  const float tolerance = ArcTolerance();
  // Written as a negation so that NaN is refused along with zero and negative values.
  if (!(tolerance > 0)) return;
  const float sweep = d == 4 ? kSweepBostomatic : kSweepFullTurn;
  AllocRecordBuffer(1, 0);
  // The snapping rewrites its file: never the path file the caller gave.
  // No arcs are fitted into a part of the path: without a whole copy the
  // path goes out as it is, its file error left pending for the report.
  if (nc.NcPathFileName != kNcPathScratchFile &&
      !CopyFileBytes(nc.NcPathFileName, kNcPathScratchFile, false))
    return;
  const float step = (d == 25 || d == 26 || d == 45 || d == 81 || d == 113) ? 0.0001f : 0.001f;
  SnapVectorFileToGrid(kNcPathScratchFile, 1, step);
  FitArcs(kNcPathScratchFile, kNcArcScratchFile, kFitFormCentres, sweep, tolerance,
          kLargestArcRadius);
  nc.NcPathFileName = kNcArcScratchFile;
  AllocRecordBuffer(1, 1);
}

void WriteToolpathRecords(TNcWriterState& nc) {
  FitArcsForOutput(nc);
  AllocRecordBuffer(1, 1);
  int16_t handle = 0;
  OpenElementFile(nc.NcPathFileName, 1, handle, 0);
  // Without an open file no records are written and no progress bar is opened.
  if (handle == 0) return;
  OpenProgressBar(int32_t(FileSize(ElementFiles[handle])));

  Loop loop{nc};
  // The first cut thus writes an approach even when no move-to came before it.
  nc.NcRapidPending = true;
  nc.NcIn3DSequence = false;
  nc.NcZBase = nc.NcDepthOffset;
  // Op 157 counts up, so the first tool block gets index 0.
  nc.NcBlockIndex = -1;
  int32_t total = 0;
  uint16_t count = 0;
  do {
    count = 0;
    ReadElementRecords(handle, kElementBlock, count);
    if (count > 0) {
      total += count;
      AdvanceProgressBar(total);
      SetColorMode(platform::kRop2CopyPen, kPathColour);
      // A write failure stops within the block; a user abort is looked at once per block.
      for (uint16_t i = 0; i < count && !nc.NcWriteFailed; ++i) Record(loop, ElementBuffer[i]);
    }
    // A short block ends the file. If the records fill the last block exactly, one more read
    // returns 0 and ends the loop.
    if (CheckUserAbort(nc)) nc.NcAborted = true;
  } while (count == kElementBlock && !nc.NcAborted && !nc.NcWriteFailed);
  CloseFile(handle);
}

}  // namespace zarn
