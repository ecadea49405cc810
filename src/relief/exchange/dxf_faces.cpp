/*
 * Turns the 3DFACE entities of a DXF file into a relief, and writes a relief out as such faces. On
 * import the faces first go into a work file as closed outlines of five records while their
 * extents are gathered; the extents propose the size of the new relief, and the outlines are then
 * scanned line by line into its raster, smoothed and merged. PendingErrorCode carries a cancel or
 * failure between these steps, and WorkArea is remembered beforehand so that it can be restored.
 * The export from a file needs just two rows in memory at a time, while the head, tail and quad
 * writers work on the raster of a TFacetExport.
 */
#include "relief/exchange/dxf_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_file_access.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/quiet_lines.h"
#include "relief/model/raster/raster_gaps.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/new_relief.h"
#include "ui/about_box.h"
#include "ui/number_fields.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextWriteError = 8;
constexpr uint16_t kTextUnreadable = 28;
constexpr int16_t kFaceColour = 274;
constexpr int16_t kCommentText = 261;
constexpr int16_t kCommentBackground = 274;
// The buffer grows by five records a face and is tested before a face is added, so it is written
// out at 4995 records, which is 999 faces.
constexpr int32_t kBufferedRecords = 4994;
constexpr int32_t kEscRhythm = 256;
// With a shift of a twentieth of a cell, ten retries lower the line by half a cell at most.
constexpr int32_t kScanRetries = 10;
constexpr uint8_t kViewFacets = 1;
// The four corners and the first one again, which closes the outline.
constexpr size_t kFaceRecords = 5;

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The first run of number characters (with an exponent when one follows)
// as a finite real; false when there is none or it does not parse.
bool ParseDxfReal(const std::string& line, double& value) {
  size_t a = 0;
  while (a < line.size() && !IsNumberChar(line[a])) ++a;
  size_t b = a;
  while (b < line.size() && IsNumberChar(line[b])) ++b;
  // The exponent is taken only when a digit follows it: "1.5E+2" is read whole as 150, while "12E"
  // gives 12.
  if (b < line.size() && (line[b] == 'E' || line[b] == 'e')) {
    size_t e = b + 1;
    if (e < line.size() && (line[e] == '+' || line[e] == '-')) ++e;
    if (e < line.size() && line[e] >= '0' && line[e] <= '9') {
      while (e < line.size() && line[e] >= '0' && line[e] <= '9') ++e;
      b = e;
    }
  }
  if (a == b) return false;
  const std::string run = line.substr(a, b - a);
  char* end = nullptr;
  const double v = std::strtod(run.c_str(), &end);
  // strtod must use up the whole run, so "1-2" is refused. The bound keeps the later cast to float
  // finite.
  if (end != run.c_str() + run.size() || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  value = v;
  return true;
}

bool ParseGroupCode(const std::string& line, int32_t& code) {
  size_t a = 0;
  while (a < line.size() && !IsNumberChar(line[a])) ++a;
  size_t b = a;
  while (b < line.size() && IsNumberChar(line[b])) ++b;
  if (a == b) return false;
  const std::string run = line.substr(a, b - a);
  char* end = nullptr;
  const long v = std::strtol(run.c_str(), &end, 10);
  // A run such as "10.5" is refused because strtol stops at the point. Text around the digits does
  // not matter: "3DFACE" reads as code 3.
  if (end != run.c_str() + run.size() || v < -32768 || v > 32767) return false;
  code = int32_t(v);
  return true;
}

// The lines of the DXF text, leading characters outside '!'..'z' dropped.
class DxfLines {
 public:
  bool Open(const std::string& name) { return in_.Open(name); }
  // False at the end of the file; `line` is empty when nothing was read.
  bool Next(std::string& line) {
    std::string raw;
    if (!in_.Next(raw)) {
      line.clear();
      return false;
    }
    // Two bytes are added for the line end; the sum serves the progress bar.
    bytes_ += int64_t(raw.size()) + 2;
    // DXF writers often pad group codes with blanks; without this the comparison with "0" in
    // ReadDxf3DFaceFile would miss them.
    size_t a = 0;
    while (a < raw.size() && (uint8_t(raw[a]) < 33 || uint8_t(raw[a]) > 122)) ++a;
    line = raw.substr(a);
    return true;
  }
  // The next line with something in it; false at the end of the file.
  bool NextFilled(std::string& line) {
    while (Next(line))
      if (!line.empty()) return true;
    return false;
  }
  int64_t Bytes() const { return bytes_; }

 private:
  QuietLineReader in_;
  int64_t bytes_ = 0;
};

enum class FaceEnd { Stored, Dropped, NewEntity, EndOfFile };

// One 3DFACE in code/value pairs. A code 0 starts the next entity, whose
// name comes back in `next`.
FaceEnd ReadDxf3DFace(DxfLines& lines, TElementRec (&v)[4], std::string& next) {
  // Coordinates that the file leaves out count as 0.
  for (TElementRec& r : v) r = TElementRec{12, 0, 0, 0};
  std::string line;
  for (;;) {
    if (!lines.NextFilled(line)) return FaceEnd::EndOfFile;
    int32_t code = 0;
    // A line that is no group code: the pairs are out of step, so this
    // line alone is passed over.
    if (!ParseGroupCode(line, code)) continue;
    std::string value;
    if (!lines.Next(value)) return FaceEnd::EndOfFile;
    if (code == 0) {
      next = value;
      return FaceEnd::NewEntity;
    }
    if (code == 8) {
      // A face with an empty layer name is given up.
      if (value.empty()) return FaceEnd::Dropped;
      continue;
    }
    // The tens give the axis and the units the corner: code 23 is axis 2, corner 3, and so lands
    // in v[3].Y.
    const int32_t axis = code / 10, vertex = code % 10;
    if (code >= 10 && code <= 33 && vertex <= 3 && axis >= 1 && axis <= 3) {
      if (code >= 10 && code <= 13) v[vertex].Op = code == 10 ? kOpMove : kOpDraw3D;
      double x = 0;
      const bool parsed = ParseDxfReal(value, x);
      // Code 33, the Z of the last corner, is what completes a face. If its value cannot be read
      // it counts as 0, whereas any other unreadable coordinate drops the face.
      if (code == 33) {
        v[3].Z = parsed ? float(x) : 0.0f;
        return FaceEnd::Stored;
      }
      if (!parsed) return FaceEnd::Dropped;
      if (axis == 1)
        v[vertex].X = float(x);
      else if (axis == 2)
        v[vertex].Y = float(x);
      else
        v[vertex].Z = float(x);
    }
    // Any other code: its value has been read with it.
  }
}

void Widen(TBox3DRec& box, const TElementRec& p) {
  // The unary plus hands std::min a copy of the value instead of a reference to the field, which
  // matters if the record is packed.
  box.Min.X = std::min(+box.Min.X, +p.X);
  box.Min.Y = std::min(+box.Min.Y, +p.Y);
  box.Min.Z = std::min(+box.Min.Z, +p.Z);
  box.Max.X = std::max(+box.Max.X, +p.X);
  box.Max.Y = std::max(+box.Max.Y, +p.Y);
  box.Max.Z = std::max(+box.Max.Z, +p.Z);
}

// A missing file gives an empty list, and an incomplete record at the end is left out.
std::vector<TElementRec> ReadPolygonFile(const std::string& workName) {
  std::vector<TElementRec> records;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(workName));
  if (found.empty()) return records;
  std::FILE* f = std::fopen(found.c_str(), "rb");
  if (f == nullptr) return records;
  TElementRec r{};
  while (std::fread(&r, sizeof r, 1, f) == 1) records.push_back(r);
  std::fclose(f);
  return records;
}

// Whole faces: an op-11 record and the four behind it.
template <typename Visit>
void ForEachFace(const std::vector<TElementRec>& records, Visit visit) {
  size_t i = 0;
  while (i < records.size()) {
    // Records that do not start a face are passed over one at a time until the next move-to, so a
    // stray record does not put the following faces out of step.
    if (records[i].Op != kOpMove) {
      ++i;
      continue;
    }
    if (i + kFaceRecords > records.size()) break;
    // The second argument is the index just behind the face, which ScanFacePolygons uses as its
    // progress.
    visit(&records[i], i + kFaceRecords);
    i += kFaceRecords;
  }
}

void DrawFacetPolygons(const std::string& workName) {
  ReliefSetColor(platform::kRop2CopyPen, kFaceColour);
  ForEachFace(ReadPolygonFile(workName), [](const TElementRec* p, size_t) {
    ReliefMoveTo(p[0].X, p[0].Y);
    for (size_t k = 1; k < kFaceRecords; ++k) ReliefLineTo(p[k].X, p[k].Y);
  });
}

// The crossings of a face outline with the line at y, lowered by the shift
// while the line touches a vertex or crosses an odd number of times.
int FaceCrossings(const TElementRec* p, float y, double shift, std::vector<std::pair<double, double>>& out) {
  for (int tries = 0; tries <= kScanRetries; ++tries) {
    // With cells of 0.2 the shift is 0.01, so a line at 5 is tried at 5.00, 4.99 and so on down to
    // 4.90.
    const float line = float(double(y) - tries * shift);
    out.clear();
    bool touch = false;
    for (size_t k = 0; k + 1 < kFaceRecords; ++k) {
      const TElementRec& a = p[k];
      const TElementRec& b = p[k + 1];
      // The four start points cover all the corners, because the fifth record repeats the first.
      if (a.Y == line) touch = true;
      // A horizontal edge has no single crossing and would divide by zero. A line lying on it has
      // already been marked as a touch.
      if (b.Y == a.Y) continue;
      const double t = (double(line) - a.Y) / (double(b.Y) - a.Y);
      // The height is interpolated along the edge together with X. From (0, 0) at height 0 to (10,
      // 10) at height 5, a line at 4 gives t = 0.4, X = 4 and height 2.
      if (t >= 0 && t < 1)
        out.emplace_back(a.X + t * (double(b.X) - a.X), a.Z + t * (double(b.Z) - a.Z));
    }
    if (!touch && out.size() % 2 == 0) return int(out.size());
  }
  // No usable line was found in eleven tries; the caller skips the face on this scan line.
  out.clear();
  return 0;
}

}  // namespace

std::string FacetWorkFileName() { return WorkFolder + "VekAR2.TMP"; }

// --- Reading ------------------------------------------------------------------------------

void ReadDxf3DFaceFile(const std::string& name, const std::string& workName,
                       TBox3DRec& extents) {
  // The work file is opened before the source is looked at, so an unusable source leaves it
  // without faces and the extents as the caller set them.
  std::FILE* work = OpenExportFile(workName, "wb");
  const int64_t size = GetFileSize(name);
  DxfLines lines;
  if (work == nullptr) return;
  if (size < 2 || !lines.Open(name)) {
    std::fclose(work);
    return;
  }
  std::vector<TElementRec> buffer;
  auto flush = [&] {
    if (!buffer.empty() && std::fwrite(buffer.data(), sizeof(TElementRec), buffer.size(), work) !=
                               buffer.size())
      ReliefState = kExportWriteFailed;
    buffer.clear();
  };
  ReliefProgressStart(int32_t(std::min<int64_t>(size, INT32_MAX)));
  std::string line, entity;
  for (int64_t n = 1;; ++n) {
    if (n % kEscRhythm == 0) {
      ReliefProgressStep(int32_t(std::min<int64_t>(lines.Bytes(), INT32_MAX)));
      // Esc ends the reading, but the faces found so far are still written below.
      if (ReliefEscPressed()) break;
    }
    if (!lines.Next(line)) break;
    if (line.empty()) continue;
    if (line == "999") {
      if (lines.Next(line) && !line.empty()) {
        ClearStatusLine();
        WriteStatusLine(1, line, kCommentBackground, kCommentText);
      }
      continue;
    }
    // Outside a face the text is searched line by line for a "0"; the line after it is the entity
    // name.
    if (line != "0") continue;
    if (!lines.Next(entity)) break;
    bool atEnd = false;
    // A face that ends at the next entity hands its name back here.
    while (entity == "3DFACE") {
      TElementRec v[4];
      std::string next;
      const FaceEnd end = ReadDxf3DFace(lines, v, next);
      if (end == FaceEnd::Stored) {
        if (int32_t(buffer.size()) > kBufferedRecords) flush();
        for (TElementRec& p : v) {
          Widen(extents, p);
          buffer.push_back(p);
        }
        buffer.push_back(v[0]);
        // The operations are set again here because ForEachFace finds a face by its move-to. A
        // face without a code 10 would still carry op 12 at its first corner and be passed over.
        buffer[buffer.size() - 5].Op = kOpMove;
        buffer.back().Op = kOpDraw3D;
        entity.clear();
      } else if (end == FaceEnd::NewEntity) {
        // The 0 and the name have already been read, so the name must go round again or a
        // following face would be lost. Any other name ends the loop and reaches the EOF and
        // SECTION tests below.
        entity = next;
      } else if (end == FaceEnd::EndOfFile) {
        atEnd = true;
        entity.clear();
      } else {
        entity.clear();
      }
    }
    if (atEnd || entity == "EOF") break;
    // Skips the pair that names the section. The name is not examined, so faces are taken from
    // whichever section they stand in.
    if (entity == "SECTION") {
      lines.Next(line);
      lines.Next(line);
    }
  }
  flush();
  std::fclose(work);
}

void AskReliefForBox(float& heightRange, float& lowestZ, const TBoxRec& proposed) {
  int16_t a = 0, b = 0;
  NewReliefDialogOver(proposed, heightRange, 0, 0, lowestZ, 1, 0.0f, 0.0f, a, b);
}

void ShowWorkAreaAgain(const TBoxRec& remembered) {
  WorkArea = remembered;
  FitViewToBox(WorkArea);
  ReliefFileRoutines().RedrawDrawing(ReliefDrawingLayerFile, kViewRelief);
}

bool AskReliefOrShowAreaAgain(float& heightRange, float& lowestZ, const TBoxRec& proposed,
                              const TBoxRec& areaBefore) {
  AskReliefForBox(heightRange, lowestZ, proposed);
  if (PendingErrorCode != 1) return true;
  // A cancelled form is no import: the work area the import proposed goes.
  ShowWorkAreaAgain(areaBefore);
  // Set again after the redraw, so that the caller finds the cancel whatever the view calls did to
  // the code.
  PendingErrorCode = 1;
  return false;
}

// Gaps are filled before the median, so that it smooths closed rows. The median does nothing while
// an error is pending.
bool MergeFacetRaster(TReliefRaster& raster) {
  FillRowGaps(raster, 3);
  FillSingleGapsBetweenRows(raster);
  MedianFilter3Raster(raster);
  const bool merge = PendingErrorCode == 0 && !raster.Rows.empty();
  // ReliefRasterFinish stands first so that it runs even when there is nothing to merge. The error
  // code is tested again because finishing can fail too.
  return ReliefRasterFinish(raster, -1, 0) && merge && PendingErrorCode == 0;
}

bool TFacetImport::Merge(TReliefRaster& raster) {
  if (MergeFacetRaster(raster)) {
    replaced_.Keep();
    return true;
  }
  // The old relief and its work area are restored only if the new relief had already taken their
  // place.
  if (replaced_.Replaced()) {
    PutBackKeptRelief();
    ShowWorkAreaAgain(areaBefore_);
  }
  return false;
}

void ScanFacePolygons(const std::string& workName, TReliefRaster& raster) {
  const std::vector<TElementRec> records = ReadPolygonFile(workName);
  ReliefProgressStart(int32_t(std::min<size_t>(records.size(), INT32_MAX)));
  const double cellY = raster.Header.CellY;
  const double shift = cellY / 20.0;
  // Written as a negation so that it also stops a cell size that is not a number. The line count
  // below divides by it.
  if (!(cellY > 0)) return;
  std::vector<std::pair<double, double>> crossings;
  int32_t faces = 0;
  bool stop = false;
  ForEachFace(records, [&](const TElementRec* p, size_t done) {
    if (stop) return;
    if (++faces % kEscRhythm == 0) {
      ReliefProgressStep(int32_t(std::min<size_t>(done, INT32_MAX)));
      if (ReliefEscPressed()) {
        stop = true;
        return;
      }
    }
    TPointBoxRec box{{1, p[0].X, p[0].Y}, {5, p[0].X, p[0].Y}};
    for (size_t k = 1; k < kFaceRecords; ++k) {
      box.Min.X = std::min(+box.Min.X, +p[k].X);
      box.Min.Y = std::min(+box.Min.Y, +p[k].Y);
      box.Max.X = std::max(+box.Max.X, +p[k].X);
      box.Max.Y = std::max(+box.Max.Y, +p[k].Y);
    }
    double top = 0, bottom = 0;
    ScanLineRange(top, bottom, raster, box);
    if (!std::isfinite(top) || !std::isfinite(bottom)) return;
    const double lines = std::floor((top - bottom) / cellY);
    // Each line is computed from the top, so rounding does not add up. With top 10, bottom 9 and
    // cells of 0.25 there are five lines, from 10 down to 9. A face that would need ten million
    // lines or more is skipped altogether.
    for (double i = 0; i <= lines && lines < 1e7; ++i) {
      const float y = float(top - i * cellY);
      if (FaceCrossings(p, y, shift, crossings) < 2) continue;
      // Sorted by X, the crossings pair up as entry and exit of the outline. Four edges give at
      // most four crossings, hence two spans at most.
      std::sort(crossings.begin(), crossings.end());
      int32_t row = 0;
      RasterRowAt(raster, row, y);
      const int32_t screenRow = WorldToScreenY(y);
      for (size_t k = 0; k + 1 < crossings.size() && k < 4; k += 2)
        RasterizeSpan(raster, screenRow, crossings[k + 1].second, crossings[k].second,
                      crossings[k + 1].first, crossings[k].first);
    }
  });
}

// For 5, 9 and 2 the inner results are 5 and 2, and the larger of them, 5, is the median.
int16_t MedianOfThree(int16_t a, int16_t b, int16_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Smooths the raster in place, first along each row and then across the rows. The first and last
// rows get only the pass along the row, and the first and last cell of a row keep their values.
// Nothing happens with fewer than three columns.
void MedianFilter3Raster(TReliefRaster& raster) {
  if (PendingErrorCode > 0 || raster.Rows.empty()) return;
  const int32_t columns = std::min<int32_t>(raster.Header.Columns, raster.CellColumns);
  const int32_t rows = int32_t(raster.Rows.size());
  // The smaller of the two column counts keeps the access within both.
  if (columns < 3) return;
  std::vector<int16_t> copy(static_cast<size_t>(columns));
  auto rowMedian = [&](int32_t r) {
    int16_t* row = raster.Rows[size_t(r)].get();
    // The median reads from this copy, because the left neighbour in the row itself has already
    // been replaced.
    std::copy_n(row, columns, copy.begin());
    for (int32_t c = 1; c <= columns - 2; ++c)
      row[c] = MedianOfThree(copy[size_t(c - 1)], copy[size_t(c)], copy[size_t(c + 1)]);
  };
  rowMedian(0);
  if (rows > 1) rowMedian(rows - 1);
  for (int32_t r = 1; r <= rows - 2; ++r) {
    int16_t* row = raster.Rows[size_t(r)].get();
    // Rows must be taken in ascending order: the row before is already smoothed, while the row
    // ahead is still raw unless it is the last one, which was done above.
    const int16_t* done = raster.Rows[size_t(r - 1)].get();
    const int16_t* ahead = raster.Rows[size_t(r + 1)].get();
    std::copy_n(row, columns, copy.begin());
    for (int32_t c = 1; c <= columns - 2; ++c) {
      const int16_t m = MedianOfThree(copy[size_t(c - 1)], copy[size_t(c)], copy[size_t(c + 1)]);
      // With 2, 50, 3 in the row, 4 before and 5 ahead, the row median is 3 and the result 4, so
      // the spike of 50 is gone.
      row[c] = MedianOfThree(done[c], m, ahead[c]);
    }
  }
}

bool RasterizeFacePolygons(const std::string& workName, const TBox3DRec& extents,
                           const TBoxRec& areaBefore) {
  // An error left from an earlier command would otherwise suppress the scan and the merge.
  PendingErrorCode = 0;
  TFacetImport import(areaBefore);
  const TBoxRec proposed{{0, extents.Min.X, extents.Min.Y}, {0, extents.Max.X, extents.Max.Y}};
  // Corners between -2 and 6 propose a range of 8 above a lowest Z of -2.
  float range = extents.Max.Z - extents.Min.Z;
  float lowest = extents.Min.Z;
  if (!AskReliefOrShowAreaAgain(range, lowest, proposed, areaBefore)) return false;
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  // After a failed creation the scan is skipped, but Merge still runs, since it finishes the
  // raster and restores the old relief.
  if (PendingErrorCode == 0) ScanFacePolygons(workName, raster);
  const bool merged = import.Merge(raster);
  ReliefFileRoutines().RedrawDrawing(ReliefDrawingLayerFile, kViewRelief);
  return merged;
}

bool ImportDxf3DFaceRelief(const std::string& name) {
  if (name.empty()) return false;
  // Copied before anything below can change the work area; it is needed to undo a cancelled or
  // failed import.
  const TBoxRec remembered = WorkArea;
  const std::string work = FacetWorkFileName();
  TBox3DRec extents{};
  InitBox3D(extents);
  // The Z limits start the wrong way round, so that the first corner sets both.
  extents.Min.Z = 1000000.0f;
  extents.Max.Z = -1000000.0f;
  ReliefState = 0;
  ReadDxf3DFaceFile(name, work, extents);
  // Faces without any extent in X or in Y, such as one upright wall along an axis, also count as
  // empty, because no raster can be laid over them.
  const bool empty = !(extents.Min.X < extents.Max.X) || !(extents.Min.Y < extents.Max.Y);
  if (!empty) {
    const TBoxRec view{{0, extents.Min.X, extents.Min.Y}, {0, extents.Max.X, extents.Max.Y}};
    ReliefFileRoutines().SetViewAndRedraw(ReliefDrawingLayerFile, view, kViewFacets);
    DrawFacetPolygons(work);
  }
  if (empty) {
    // Nothing usable in the file: said plainly, the relief untouched.
    ShowError(kTextUnreadable);
    return false;
  }
  // The object files of the old relief go with it, once the new relief of
  // the size dialog is in place: a cancelled dialog keeps both.
  return RasterizeFacePolygons(work, extents, remembered);
}

bool ImportDxf3DFaceCommand() {
  const std::string name = ChooseExchangeFile(kImportFolderSection, ".DXF", 0);
  if (name.empty()) return false;
  return ImportDxf3DFaceRelief(name);
}

// --- Writing ------------------------------------------------------------------------------

std::string DxfReal(double value) {
  char text[64];
  // Four decimals, so 1.5 becomes "1.5000". A value in float range fits the buffer, and snprintf
  // cuts anything longer.
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string DxfSizeLine(const TReliefHeader& h) {
  // The size counts whole cells: 200 columns of 0.5 give 100.0000mm, although the faces reach only
  // from the first point to the last.
  return std::to_string(h.Columns) + "Pkte. x " + std::to_string(h.Rows) + "Pkte. / " +
         DxfReal(double(h.Columns) * h.CellX) + "mm x " + DxfReal(double(h.Rows) * h.CellY) + "mm";
}

// A group with an empty code is left out together with its value.
void WriteDxfGroup(TFacetExport& out, const std::string& code, const std::string& value) {
  if (code.empty()) return;
  out.Write(code + "\r\n" + value + "\r\n");
}

void WriteDxfHead(TFacetExport& out) {
  const TReliefHeader& h = out.Raster->Header;
  WriteDxfGroup(out, "999", ReliefHeaderName(h));
  WriteDxfGroup(out, "999", DxfSizeLine(h));
  WriteDxfGroup(out, "0", "SECTION");
  WriteDxfGroup(out, "2", "ENTITIES");
}

void WriteDxfTail(TFacetExport& out) {
  WriteDxfGroup(out, "0", "ENDSEC");
  WriteDxfGroup(out, "0", "EOF");
}

namespace {

void WriteFaceGroups(TFacetExport& out, const double (&p)[4][3]) {
  std::string text = "0\r\n3DFACE\r\n8\r\nRelief\r\n";
  for (int k = 0; k < 4; ++k)
    for (int a = 0; a < 3; ++a)
      text += std::to_string(10 * (a + 1) + k) + "\r\n" + DxfReal(p[k][a]) + "\r\n";
  out.Write(text);
}

}  // namespace

void WriteDxfQuadFace(TFacetExport& out, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  const double x0 = float(out.X(c0)), x1 = float(out.X(c1));
  const double y0 = float(out.Y(r0)), y1 = float(out.Y(r1));
  // The corners run round the quad; taking them row by row would make the outline cross itself.
  const double p[4][3] = {{x0, y0, float(out.Z(out.H(r0, c0)))},
                          {x1, y0, float(out.Z(out.H(r0, c1)))},
                          {x1, y1, float(out.Z(out.H(r1, c1)))},
                          {x0, y1, float(out.Z(out.H(r1, c0)))}};
  WriteFaceGroups(out, p);
  ++out.FaceCount;
}

namespace {

bool WriteReliefDxfInto(const std::string& reliefName, const std::string& temporary) {
  TFacetExport out;
  out.Out = OpenExportFile(temporary, "wb");
  if (out.Out == nullptr) return false;
  TFileVar in;
  TReliefHeader h{};
  const bool opened = OpenByteFile(in, reliefName, 0);
  if (opened && ReadExactly(in, &h, sizeof h)) {
    std::string title, version, date;
    GetTitleLine(title);
    GetVersionLine(version);
    GetDateTimeText(date);
    // The tag holds its length in byte 0. The limit of 8 keeps a damaged length from reading past
    // the text.
    const std::string tag(reinterpret_cast<const char*>(h.Tag + 1), std::min<size_t>(h.Tag[0], 8));
    WriteDxfGroup(out, "999", title + " / " + version);
    WriteDxfGroup(out, "999", "\"" + tag + "\" / " + ReliefHeaderName(h) + " / " + date);
    WriteDxfGroup(out, "999", DxfSizeLine(h));
    WriteDxfGroup(out, "0", "SECTION");
    WriteDxfGroup(out, "2", "ENTITIES");
    // Checked before the counts set the buffer sizes and the read lengths.
    CheckReliefHeader(h);
    const int32_t columns = h.Columns, rows = h.Rows;
    std::vector<int16_t> upper(static_cast<size_t>(columns)), lower(static_cast<size_t>(columns));
    ReliefProgressStart(rows);
    bool whole = ReadExactly(in, upper.data(), uint32_t(columns) * 2);
    // The loop ends at the first row that cannot be read whole, so n stored rows give n - 1 strips
    // of faces.
    for (int32_t k = 0; whole && !out.Failed; ++k) {
      if (!ReadExactly(in, lower.data(), uint32_t(columns) * 2)) break;
      // Stored row k lies at (rows - 1 - k) cells above the origin.
      const double yUpper = double(rows - 1 - k) * h.CellY + h.OriginY;
      const double yLower = yUpper - h.CellY;
      for (int32_t i = 0; i + 1 < columns; ++i) {
        const double xLeft = double(i) * h.CellX + h.OriginX, xRight = xLeft + h.CellX;
        // A stored 200 with a height step of 0.01 and an offset of 1 gives a Z of 3.
        auto z = [&](int16_t v) { return double(v) * h.HeightStep + h.ZOffset; };
        const double p[4][3] = {{xLeft, yLower, z(lower[size_t(i)])},
                                {xLeft, yUpper, z(upper[size_t(i)])},
                                {xRight, yUpper, z(upper[size_t(i + 1)])},
                                {xRight, yLower, z(lower[size_t(i + 1)])}};
        WriteFaceGroups(out, p);
      }
      ReliefProgressStep(k + 1);
      if (ReliefEscPressed()) break;
      // The lower row becomes the upper edge of the next strip, so each row is read once.
      upper.swap(lower);
    }
  }
  if (opened) Close(in);
  WriteDxfTail(out);
  // Buffered data may fail to reach the disk only at the close, so its result counts as well.
  const bool closed = std::fclose(out.Out) == 0;
  return closed && !out.Failed;
}

}  // namespace

bool WriteReliefDxfFaces(const std::string& reliefName, const std::string& dxfName) {
  const bool written = platform::WriteThroughTemporary(dxfName, [&](const std::string& temporary) {
    return WriteReliefDxfInto(reliefName, temporary);
  });
  // Cleared whether or not the writing succeeded.
  ClearProgressBar();
  return written;
}

void ExportReliefDxfCommand() {
  const std::string name = ChooseExchangeFile(kExportFolderSection, ".DXF", 1);
  if (name.empty()) return;
  if (!WriteReliefDxfFaces(CurrentReliefName(), name)) ShowError(kTextWriteError);
}

}  // namespace zarn
