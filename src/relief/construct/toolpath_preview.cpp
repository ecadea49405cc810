/*
 * Shows what a tool path would cut by sweeping the tool's cross-section along its cuts into a
 * raster and subtracting that from a new relief made from a box. The file and 3D entry points both
 * pass through ToolPathPreview, which sets up the relief and has ToolPathToRelief read the path.
 * Separate functions turn facet files into small preview reliefs. The tool path previews work
 * under the current relief's name, so the user's relief has to be set aside before and given back
 * after. Errors travel in PendingErrorCode, and an abort flag stops the path run.
 */
#include "relief/construct/toolpath_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "drawing/element_utils.h"
#include "drawing/machining_records.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_points.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "platform/files.h"
#include "relief/construct/profile_sweeps.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_views.h"
#include "relief/model/profiles/profile_curves.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/relief_raster.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/view_content.h"

namespace zarn {

// May be unset; both callers test it before calling, and nothing is rendered without it.
TRenderReliefHook RenderReliefHook;


namespace {

constexpr uint16_t kTextNoToolData = 508;
constexpr int32_t kReadBlock = 5000;
constexpr uint8_t kCombineCopy = 0;
constexpr uint8_t kCombineSubtract = 5;
constexpr int16_t kReliefSettings3D = 5;
constexpr uint16_t kReliefSettings3DBytes = 2862;

// Copies the bytes because the settings offsets used here, such as 103, are not aligned for a
// float.
float FloatAt(const uint8_t* bytes, size_t at) {
  float v;
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}
void PutFloat(uint8_t* bytes, size_t at, float v) { std::memcpy(bytes + at, &v, sizeof v); }

// The tool's cross-section swept along the cuts.
struct TToolProfile {
  // While this is false no cut can be swept: a flush with more than one record waiting shows error
  // text 508 and aborts.
  bool Present = false;
  float Top = 0;
  std::unique_ptr<TProfileTableRec> Table = std::make_unique<TProfileTableRec>();
};

// Writes the cross-section to the work file and loads it as a profile
// table; the plunge depth becomes the cut depth.
void BuildToolProfileFile(const TToolRec& tool, TToolProfile& profile, float& cutDepth) {
  profile.Present = true;
  const std::vector<TProfilePointRec> points = BuildToolProfile(tool);
  std::vector<TElementRec> records;
  // The first point is a move and the rest are draws, so the file holds the cross-section as one
  // polyline.
  for (size_t i = 0; i < points.size(); ++i)
    records.push_back(TElementRec{i == 0 ? uint8_t(kOpMove) : uint8_t(kOpDraw), points[i].X,
                                  points[i].Y, 0.0f});
  const std::string name = WorkFolder + kToolProfileFile;
  std::ofstream(platform::ResolvePathForCreate(platform::ToHostPath(name)),
                std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(records.data()),
             std::streamsize(records.size() * sizeof(TElementRec)));
  // Later 2D cuts run at this depth, since their own records give none.
  cutDepth = tool.PlungeDepth;
  *profile.Table = TProfileTableRec{};
  LoadProfileTable(name, *profile.Table, 1.0f, 1.0f);
  // The table was reset before loading, so nothing of the previous tool lingers in it. The negated
  // tests also refuse NaN. Clearing Present keeps a refused table out of the sweeps.
  if (!(profile.Table->Length > 0.0f) || !(profile.Table->Step > 0.0f)) {
    PendingErrorCode = 1;
    profile.Present = false;
    return;
  }
  ProfileMaxHeight(*profile.Table, profile.Top);
}

}  // namespace

// Gates only the tool handed in at the start of a run; a tool read from the path's own records is
// judged by whether its profile table loads.
bool ToolDataUsable(const TToolRec& tool) {
  return tool.PlungeDepth >= 0.0f && (tool.TipRadius > 0.0f || tool.BallRadius > 0.0f) &&
         tool.Station > 0;
}

// Builds half the cross-section from the axis outwards: flat tip, ball arc, then straight flank
// out to the shaft radius, with the tip highest. With shaft radius 3, tip radius 1, no ball and a
// flank angle of 45 degrees the points are (0,0), (1,0), (3,-2), which the final shift turns into
// (0,2), (1,2), (3,0). The result is empty without a shaft radius, or when tip, flank and ball are
// all missing.
std::vector<TProfilePointRec> BuildToolProfile(const TToolRec& tool) {
  std::vector<TProfilePointRec> pts;
  const float p = tool.ShaftRadius;
  const float a = tool.FlankAngle, r = tool.BallRadius;
  if (!(p > 0.0f) || (!(tool.TipRadius > 0.0f) && !(a > 0.0f) && !(r > 0.0f))) return pts;
  auto point = [](float x, float y) { return TProfilePointRec{kOpDraw, x, y}; };
  pts.push_back(point(0.0f, 0.0f));
  const float q = std::min(+tool.TipRadius, p);
  if (q > 0.0f) pts.push_back(point(q, 0.0f));
  if (pts.back().X < p && r > 0.0f) {
    // The arc turns through 90 degrees less the flank angle, where its slope equals the flank's
    // and the two join without a kink. It stops earlier if it would pass the shaft radius: with a
    // flank angle of 30 it would turn 60 degrees, but with r = 2 and p - q = 1 it ends at
    // asin(0.5), 30 degrees.
    double c = (90.0 - a) * M_PI / 180.0;
    if ((p - q) / r < 1.0f) c = std::min(c, std::asin(double(p - q) / r));
    std::array<TElementRec, 2048> arc{};
    uint16_t n = 0;
    // ArcStepFactor is shared with other arc drawing, so it is changed for this one arc and put
    // back straight after.
    const int16_t keep = ArcStepFactor;
    ArcStepFactor = 50;
    const TProfilePointRec last = pts.back();
    // From the last point at 90 degrees (the centre r below it), clockwise.
    AppendArcPoints(last.X, last.Y, 0.0f, r, r, float(M_PI / 2), float(-c), arc, n);
    ArcStepFactor = keep;
    for (uint16_t i = 0; i < n; ++i) pts.push_back(point(arc[i].X, arc[i].Y));
  }
  if (p > pts.back().X && a > 0.0f) {
    const TProfilePointRec last = pts.back();
    pts.push_back(point(p, float(last.Y - (p - last.X) / std::tan(a * M_PI / 180.0))));
  }
  // The outermost point is taken as the lowest and moved to height 0, which leaves the tip at the
  // full height of the profile.
  const float lowest = pts.back().Y;
  for (TProfilePointRec& pt : pts) pt.Y -= lowest;
  return pts;
}

// Reads the path in blocks and gathers its cuts as 3D draws in a buffer, which flush sweeps into
// the raster with the profile in force at that moment. The tool record is updated from the path's
// tool records as they pass. On abort the raster may be partly filled, and the caller has to
// discard it.
void ToolPathToRelief(TReliefRaster& raster, TToolRec& tool, const std::string& pathFile,
                      bool& abort, uint8_t movesAsCuts, float zShift, const TBoxRec&,
                      int32_t&) {
  PendingErrorCode = 0;
  abort = false;
  std::vector<TElementRec> buffer;
  buffer.reserve(4096);
  float cutDepth = 0.0f;
  TToolProfile profile;
  if (ToolDataUsable(tool)) BuildToolProfileFile(tool, profile, cutDepth);

  std::ifstream in(platform::FindFileCaseInsensitive(platform::ToHostPath(pathFile)),
                   std::ios::binary);
  const int64_t total = GetFileSize(pathFile) / int64_t(sizeof(TElementRec));
  OpenProgressBar(int32_t(std::clamp<int64_t>(total, 0, INT32_MAX)));
  int32_t done = 0;

  // Sweeps the waiting records and empties the buffer. A single record without a profile is
  // dropped silently, since one point makes no cut.
  auto flush = [&] {
    if (buffer.empty()) return;
    AdvanceProgressBar(done);
    if (profile.Present) {
      SweepProfileAboveZero(std::span<TElementRec>(buffer), int32_t(buffer.size()), profile.Top, *profile.Table,
                            raster);
      if (PendingErrorCode > 0) abort = true;
    } else if (buffer.size() > 1) {
      ShowError(kTextNoToolData);
      abort = true;
    }
    buffer.clear();
  };
  // Only 3D draws are shifted; a move goes in with its own Z. Since 2D cuts are turned into 3D
  // draws first, they are shifted as well.
  auto add = [&](TElementRec r) {
    if (int32_t(buffer.size()) >= kSweepBufferRecords) flush();
    if (r.Op == kOpDraw3D) r.Z += zShift;
    buffer.push_back(r);
  };
  // Esc is looked for at every 1000th cut: each look reads the input queue,
  // which costs far more than a cut.
  int32_t cuts = 0;
  auto escape = [&] {
    if (++cuts % 1000 == 0 && CheckEscAbort()) abort = true;
  };

  std::vector<TElementRec> block(kReadBlock);
  TElementRec prev{};
  bool pathEnded = false;
  while (!abort && !pathEnded && in) {
    in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size() * sizeof(TElementRec)));
    const size_t got = size_t(in.gcount()) / sizeof(TElementRec);
    if (got == 0) break;
    for (size_t i = 0; i < got && !abort; ++i) {
      TElementRec rec = block[i];
      // Counted before the damage check, so that the progress bar still follows the position in
      // the file.
      ++done;
      // A record whose numbers are not finite is damage: it cuts nothing.
      if (!std::isfinite(rec.X) || !std::isfinite(rec.Y) || !std::isfinite(rec.Z)) continue;
      switch (rec.Op) {
        case kOpBlockEnd:
          // The flush has to come before the profile is dropped, because the waiting cuts belong
          // to the tool of this block. Cuts after it need new tool records.
          flush();
          profile.Present = false;
          cutDepth = 0.0f;
          break;
        case kOpDraw:
          // A 2D cut after a move first gets a plunge on the spot. With depth 3, a move to (10,5)
          // and a draw to (20,5) become the move, a 3D draw to (10,5,3) and one to (20,5,3).
          if (prev.Op == kOpMove) {
            // Flushing at a move keeps polylines whole, and waiting for more than 10 records lets
            // short ones share a sweep.
            if (buffer.size() > 10) flush();
            add(prev);
            add(TElementRec{kOpDraw3D, prev.X, prev.Y, cutDepth});
          }
          rec.Op = kOpDraw3D;
          rec.Z = cutDepth;
          add(rec);
          escape();
          break;
        case kOpDraw3D:
          // No plunge is added here: the cut runs from the move's own point to the Z in the
          // record.
          if (prev.Op == kOpMove) {
            if (buffer.size() > 10) flush();
            add(prev);
          }
          add(rec);
          escape();
          break;
        case 13:
        case kOpMove3D:
          // Travel is either swept like a cut or reduced to a plain move, from which the next draw
          // starts a new polyline.
          if (movesAsCuts) {
            rec.Op = kOpDraw3D;
            add(rec);
          } else {
            rec.Op = kOpMove;
          }
          break;
        default:
          // Tool data arrives spread over several records. Record 156 updates the cut depth at
          // once, while the profile is built only at 157, from what the tool holds by then.
          if (rec.Op >= kOpToolFirst && rec.Op <= kOpToolLast) {
            ReadToolFromHeader(rec, tool);
            if (rec.Op == 156) cutDepth = tool.PlungeDepth;
            if (rec.Op == 157) BuildToolProfileFile(tool, profile, cutDepth);
            if (PendingErrorCode > 0) abort = true;
          }
          break;
      }
      // The previous record is the one after the changes above.
      if (rec.Op == kOpMove || rec.Op == kOpDraw || rec.Op == kOpDraw3D || rec.Op == kOpBlockEnd)
        prev = rec;
    }
    // A short read means the end of the file; an incomplete record at the tail was already cut off
    // by the division.
    if (got < block.size()) pathEnded = true;
  }
  // After an abort the waiting cuts are left unswept, as the raster will be thrown away.
  if (!abort) flush();
  ClearProgressBar();
}

// Type 2 and unknown types give factor 1.
float PreviewResolutionFactor(int16_t type) {
  switch (type) {
    case 0: return 0.25f;
    case 1: return 0.5f;
    case 3: return 2.0f;
    case 4: return 3.0f;
    case 5: return 4.0f;
    default: return 1.0f;
  }
}

// On success the preview stands as the current relief and the user's relief stays set aside, so
// the caller must give it back. On abort this has already been done here.
void ToolPathPreview(int16_t resolutionType, const TElementRec (&box)[2], TToolRec& tool,
                     bool& abort, int16_t redraw, float zShift, const std::string& pathFile) {
  const float factor = PreviewResolutionFactor(resolutionType);
  // The user's relief waits in RELAR0.BAK; a caller that moved it elsewhere
  // already has no current relief, and then RELAR0.BAK stays as it is.
  const bool hadRelief = FileExists(CurrentReliefName());
  // Held (by the parking, or here with no relief before) until the preview
  // is dropped here or, once it stands, until the caller gives the user's
  // relief back.
  if (hadRelief)
    SaveReliefBackup();
  else
    HoldAside(std::string(), CurrentReliefName());
  // Any abort drops the preview and gives the user's relief back as it was
  // (header included).
  auto dropPreview = [&] {
    if (hadRelief) {
      RestoreReliefBackup();
    } else {
      DeleteFileIfExists(CurrentReliefName());
      ReleaseHeldAside(std::string(), CurrentReliefName());
    }
  };
  NewReliefFromBox(box, factor);
  // The new relief is judged by its file, so a failure to create it ends here before a raster is
  // opened on it.
  if (!ReliefFileHasData(CurrentReliefName())) {
    abort = true;
    dropPreview();
    return;
  }
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  int32_t row = 0;
  const TBoxRec box2D{{kOpBoxMin, box[0].X, box[0].Y}, {kOpBoxMax, box[1].X, box[1].Y}};
  if (PendingErrorCode == 0)
    ToolPathToRelief(raster, tool, pathFile, abort, 1, zShift, box2D, row);
  else
    abort = true;
  if (!abort) {
    // Without an object copy: a preview is no relief object.
    ReliefRasterFinish(raster, -1, kCombineSubtract);
    if (redraw > 0) RedrawDrawing(CurrentReliefName(), kViewRelief);
    return;
  }
  // The raster is given up without being finished, so none of its cells are merged before the old
  // relief returns.
  FreeRaster(raster);
  dropPreview();
}

// A file under 14 bytes is ignored and leaves abort at the caller's value. Otherwise the box comes
// from the path itself, and keepBox 0 widens it to take in the work area.
void ToolPathFilePreview(const std::string& pathFile, uint8_t keepBox, int16_t resolutionType,
                         bool& abort) {
  if (GetFileSize(pathFile) < 14) return;
  abort = false;
  TBox3DRec fileBox{};
  GetFileBox3D(pathFile, true, fileBox);
  // Lifts a path that goes below zero so that its lowest point lies at 0: a minimum Z of -4 gives
  // a shift of 4.
  const float zShift = fileBox.Min.Z < 0.0f ? -fileBox.Min.Z : 0.0f;
  TToolRec tool{};
  GetToolRec(tool, int16_t(CurrentTool));
  TElementRec box[2] = {fileBox.Min, fileBox.Max};
  // 2D cuts take their depth from the tool and not from the file's Z, so the box must reach at
  // least the plunge depth.
  box[1].Z = std::max(+box[1].Z, +tool.PlungeDepth);
  if (keepBox == 0) {
    box[0].X = std::min(+box[0].X, +WorkArea.Min.X);
    box[0].Y = std::min(+box[0].Y, +WorkArea.Min.Y);
    box[1].X = std::max(+box[1].X, +WorkArea.Max.X);
    box[1].Y = std::max(+box[1].Y, +WorkArea.Max.Y);
  }
  // Each side must be at least 0.1; the negated form also turns away NaN.
  if (!(box[1].X - box[0].X >= 0.1f) || !(box[1].Y - box[0].Y >= 0.1f)) {
    abort = true;
    return;
  }
  ToolPathPreview(resolutionType, box, tool, abort, 1, zShift, pathFile);
}

void ToolPathPreview3D(const std::string& pathFile, bool show, float topZ) {
  if (!FileExists(pathFile) || GetFileSize(pathFile) < int64_t(sizeof(TElementRec)) ||
      !HasToolRecords(pathFile))
    return;
  std::array<uint8_t, kReliefSettings3DBytes> s{};
  ReadSection(kReliefSettings3D, s.data(), kReliefSettings3DBytes);
  // These values are patched into the stored 3D settings by byte offset, and the section is
  // written back after the render, so they stay in the settings.
  PutFloat(s.data(), 95, 30.0f);
  PutFloat(s.data(), 99, -30.0f);
  PutFloat(s.data(), 107, 0.0f);
  PutFloat(s.data(), 111, 0.0f);
  s[117] = 2;
  s[118] = 3;
  s[119] = 4;
  const int16_t zero = 0, type = 2;
  std::memcpy(s.data() + 127, &zero, 2);
  std::memcpy(s.data() + 129, &type, 2);
  const float h = FloatAt(s.data(), 103);
  // The view offsets use the same 30 and -30 degrees as stored above: h = 100 gives viewX = -50
  // and viewY = 50.
  const float viewX = float(-h * std::sin(30.0 * M_PI / 180.0));
  const float viewY = float(-h * std::sin(-30.0 * M_PI / 180.0));

  // The overlays are switched off for the preview. There is no return between here and the end, so
  // the saved flags are put back whether or not the preview was aborted.
  const uint8_t switches[2] = {ReliefOverlayFlags[0], ReliefOverlayFlags[1]};
  ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 0;
  const bool hadRelief = FileExists(CurrentReliefName());
  // The user's relief goes to the spare, not to RELAR0.BAK. ToolPathPreview then finds no current
  // relief and takes its branch that leaves RELAR0.BAK alone.
  if (hadRelief)
    SaveReliefSpare();
  else
    HoldAside(std::string(), CurrentReliefName());

  TElementRec box[2] = {{kOpBoxMin, WorkArea.Min.X, WorkArea.Min.Y, 0.0f},
                        {kOpBoxMax, WorkArea.Max.X, WorkArea.Max.Y, topZ}};
  TToolRec tool{};
  bool abort = false;
  ToolPathPreview(type, box, tool, abort, 1, 0.0f, pathFile);
  // The preview's own hold: the spare's hold below puts it all back.
  if (!abort) ReleaseHeldAside(std::string(), CurrentReliefName());
  if (!abort && show) {
    TReliefSettings view = ReliefSettings();
    const uint8_t oldMode = view[6];
    view[6] = 1;
    WriteReliefSettings(view);
    // The render reads its own source name, so the one-step backup (an
    // older undo copy) is left alone.
    if (MoveReliefToRenderSource()) {
      if (RenderReliefHook)
        RenderReliefHook(s[119], s[117], s[118], 145, {0, viewX, viewY, h}, 0.0, 0.0);
      RestoreRenderSource();
    }
    // The settings are read afresh and only this one byte is put back, so other changes made
    // during the render are kept.
    view = ReliefSettings();
    view[6] = oldMode;
    WriteReliefSettings(view);
  }
  WriteSection(kReliefSettings3D, s.data(), kReliefSettings3DBytes);
  // The preview relief goes; the user's relief comes back from RELAR00.BAK.
  // (Putting RELAR0.BAK back after that would replace the user's relief by
  // an older backup, so it is not done.)
  if (hadRelief) {
    RestoreReliefSpare();
  } else {
    DeleteFileIfExists(CurrentReliefName());
    ReleaseHeldAside(std::string(), CurrentReliefName());
  }
  ReliefOverlayFlags[0] = switches[0];
  ReliefOverlayFlags[1] = switches[1];
}

// Builds the whole relief in memory and writes it in one go, to target or, when that is empty,
// under the current relief name.
void FacetPreviewRelief(const std::string& facetFile, const TBox3DRec& box,
                        const TElementRec& centre, int32_t columns, int32_t rows, float angleX,
                        float angleY, float angleZ, const std::string& target) {
  PendingErrorCode = 0;
  const std::string name = target.empty() ? CurrentReliefName() : target;
  const double d = double(box.Max.Z) - box.Min.Z;
  const double width = double(box.Max.X) - box.Min.X, height = double(box.Max.Y) - box.Min.Y;
  if (columns < 1 || rows < 1 || columns > 65534 || rows > 65535 || !(width > 0) ||
      !(height > 0) || !std::isfinite(width) || !std::isfinite(height) || !std::isfinite(d) ||
      d < 0) {
    PendingErrorCode = 1;
    return;
  }
  const float step = HeightStepForRange(float(d));
  // Heights count from the middle of the box, with one count below the lowest marking empty cells.
  // With d = 10 and a step of 0.01, half is 500 and the empty value -501. The cap of 32765 keeps
  // -half - 1 within 16 bits.
  const int16_t half = int16_t(std::clamp(std::trunc(d / 2.0 / step), 0.0, 32765.0));
  TReliefRaster raster;
  FillReliefHeader(raster.Header, uint16_t(rows), columns, int16_t(-half - 1), half,
                   float(width / columns), float(height / rows), step, box.Min.X, box.Min.Y,
                   float(d / 2.0 + box.Min.Z), "STL");
  if (!AllocRasterRows(raster)) {
    PendingErrorCode = 1;
    return;
  }
  FillRaster(raster, int16_t(-half - 1));
  constexpr float kRad = float(M_PI / 180.0);
  RasterizeFacetFile(facetFile, raster, centre, false, angleX * kRad, angleY * kRad,
                     angleZ * kRad);
  // Set again after rasterizing so that the header's minimum is the value of the empty cells.
  raster.Header.MinHeight = int16_t(-half - 1);
  // The rows in file order, top row first, written whole before the name
  // is taken.
  std::vector<uint8_t> bytes(sizeof(TReliefHeader));
  std::memcpy(bytes.data(), &raster.Header, sizeof(TReliefHeader));
  for (int32_t r = rows - 1; r >= 0; --r) {
    const uint8_t* cells = reinterpret_cast<const uint8_t*>(raster.Rows[size_t(r)].get());
    bytes.insert(bytes.end(), cells, cells + size_t(columns) * sizeof(int16_t));
  }
  const bool written = platform::WriteThroughTemporary(
      platform::ResolvePathForCreate(platform::ToHostPath(name)),
      [&](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return bool(out.flush());
      });
  if (!written) PendingErrorCode = 1;
  // Only a preview that became the current relief gets an object copy; one written to a named
  // target does not.
  if (written && target.empty()) SaveObjectCopy(raster);
  FreeRaster(raster);
}

void FacetPreviewHook(const TBox3DRec& box, const std::string& facetFile,
                      const std::string& target) {
  const float cx = (box.Min.X + box.Max.X) / 2.0f, cy = (box.Min.Y + box.Max.Y) / 2.0f;
  // Half the longer side plus 8 percent, used both ways so that the cells are square: a box of 100
  // x 40 gives 54, a square of side 108.
  const float half = std::max(box.Max.X - box.Min.X, box.Max.Y - box.Min.Y) / 2.0f * 1.08f;
  TBox3DRec square = box;
  square.Min.X = cx - half;
  square.Max.X = cx + half;
  square.Min.Y = cy - half;
  square.Max.Y = cy + half;
  const TElementRec centre{kOpDraw3D, cx, cy, (box.Min.Z + box.Max.Z) / 2.0f};
  FacetPreviewRelief(facetFile, square, centre, 186, 186, 0.0f, 0.0f, 0.0f, target);
}

void ShowRelief3D() {
  TReliefSettings view = ReliefSettings();
  const uint8_t oldMode = view[6];
  view[6] = 1;
  WriteReliefSettings(view);
  if (MoveReliefToRenderSource() && RenderReliefHook)
    RenderReliefHook(4, 2, 3, -1, {0, -4999.0f, 4999.0f, 9999.0f}, 0.0, 0.0);
  view = ReliefSettings();
  view[6] = oldMode;
  WriteReliefSettings(view);
}

}  // namespace zarn
