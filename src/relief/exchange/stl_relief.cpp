/*
 * Turns an STL file into a new relief and writes relief quads out as binary STL facets. The import
 * converts the file into a facet work file, scales an oversized mesh, lets the user turn it in a
 * dialog and rasterises the turned facets; extents, centre and angles travel through these steps
 * in one TStlImport. The centre must be set before anything is turned, since the box and the
 * raster both rotate about it. The export writes a header with count 0, counts the facets as they
 * are appended and then patches the count in. Two mesh passes reread the recorded quads and close
 * the cracks where large quads meet smaller ones, one by adding facets, the other by moving
 * heights.
 */
#include "relief/exchange/stl_relief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "relief/exchange/dxf_faces.h"
#include "relief/filter/relief_resampling.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/raster/facet_raster.h"
#include "relief/model/raster/raster_gaps.h"
#include "ui/file_previews.h"
#include "ui/number_fields.h"
#include "ui/progress_bar.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr uint16_t kTextUnreadable = 28;
constexpr int16_t kTextLarge = 27;
constexpr int16_t kTextSize = 1119;
constexpr int16_t kTextScaled = 9721;
constexpr int16_t kTextShiftToZero = 9722;
constexpr int16_t kStatusText = 261;
constexpr int16_t kStatusBackground = 274;
constexpr int16_t kQuadColour = 13;
constexpr float kLargestSide = 9999.0f;
constexpr float kScaledSide = 1000.0f;
constexpr int64_t kMostPreviewFacets = 1500000;
constexpr int32_t kEscRhythm = 64;
constexpr size_t kStlHeaderBytes = 80;
constexpr size_t kStlHeaderText = 68;
constexpr uint32_t kBinaryRecord = 50;
constexpr const char* kUnshiftedName = "STL #ZKORR 0.0";


// The name is stored as a length byte followed by at most 63 characters, so a longer one is cut.
// Clearing the field first leaves no tail of a longer previous name.
void SetHeaderName(TReliefHeader& h, const std::string& name) {
  std::memset(h.Name, 0, sizeof h.Name);
  const size_t n = std::min<size_t>(name.size(), 63);
  h.Name[0] = uint8_t(n);
  std::memcpy(h.Name + 1, name.data(), n);
}

std::string FourDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// A binary STL must hold every facet its count promises; a text STL is
// judged by its facets alone.
bool StlWhole(const std::string& name) {
  if (IsTextStl(name)) return true;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  std::FILE* f = found.empty() ? nullptr : std::fopen(found.c_str(), "rb");
  if (f == nullptr) return false;
  uint8_t head[84] = {};
  const bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  if (!read || size < 0) return false;
  uint32_t count = 0;
  std::memcpy(&count, head + 80, 4);
  // The header and count take 84 bytes and each facet 50, so a count of 12 needs at least 684
  // bytes. The sum is formed in 64 bits because a damaged count could overflow 32. Extra bytes
  // behind the facets are accepted.
  return uint64_t(size) >= 84 + uint64_t(count) * kBinaryRecord;
}

// Holds the whole file in memory. A file that cannot be opened gives the same empty list as an
// empty one, and an incomplete record at the end is dropped.
std::vector<TFacetRec> ReadFacetFile(const std::string& name) {
  std::vector<TFacetRec> facets;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(name));
  std::FILE* f = found.empty() ? nullptr : std::fopen(found.c_str(), "rb");
  if (f == nullptr) return facets;
  TFacetRec r{};
  while (std::fread(&r, sizeof r, 1, f) == 1) facets.push_back(r);
  std::fclose(f);
  return facets;
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

void LoadPreviewFacets(TStlImport& s) {
  s.Preview.clear();
  s.PreviewHeld = false;
  const int64_t count = GetFileSize(s.WorkName) / int64_t(kFacetBytes);
  const int32_t stride = PreviewFacetStride(count);
  // Too many facets for a preview: the list stays empty and PreviewHeld false, which tells this
  // case from a loaded preview.
  if (stride == 0) return;
  const std::vector<TFacetRec> all = ReadFacetFile(s.WorkName);
  // Takes the last facet of each group of `stride`: a stride of 3 keeps the indexes 2, 5, 8 and so
  // on, a stride of 1 keeps them all.
  for (size_t i = size_t(stride) - 1; i < all.size(); i += size_t(stride)) s.Preview.push_back(all[i]);
  s.PreviewHeld = true;
}

}  // namespace

// --- Import ---------------------------------------------------------------------------

int32_t PreviewFacetStride(int64_t count) {
  // The limits are tested from the largest down and each belongs to the finer step: 200000 facets
  // are all held, 200001 give every second one. Whatever the count, no more than 375000 are held.
  if (count > kMostPreviewFacets) return 0;
  if (count > 1000000) return 4;
  if (count > 500000) return 3;
  if (count > 200000) return 2;
  return 1;
}

bool CheckStlSize(TBox3DRec& extents, const std::string& workName) {
  const float dx = extents.Max.X - extents.Min.X, dy = extents.Max.Y - extents.Min.Y;
  const float dz = extents.Max.Z - extents.Min.Z;
  // Must come before the size test: a NaN side fails every comparison and would go on into the
  // scaling with a useless factor.
  if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dz)) return false;
  if (dx <= kLargestSide && dy <= kLargestSide && dz <= kLargestSide) return true;
  // One factor for all three axes keeps the proportions and brings the longest side to 1000: 20000
  // x 5000 x 100 gives 0.05 and becomes 1000 x 250 x 5.
  const float factor = kScaledSide / std::max({dx, dy, dz});
  std::string a, b, c;
  RealToText(8, 0, a, dx);
  RealToText(8, 0, b, dy);
  RealToText(8, 0, c, dz);
  ShowWarning(GetText(kTextLarge, -40) + "\r\n" + GetText(kTextSize, -40) + a + " x " + b +
              " x " + c + "\r\n" + GetText(kTextScaled, -39));
  ScaleElementFile(workName, factor);
  // The extents follow the facets: the turn's centre and the preview cube
  // are taken from them.
  for (TElementRec* corner : {&extents.Min, &extents.Max}) {
    corner->X = corner->X * factor;
    corner->Y = corner->Y * factor;
    corner->Z = corner->Z * factor;
  }
  return true;
}

void PlaceStlImport(TStlImport& s) {
  TElementRec& c = s.Centre;
  c = {0, (s.Extents.Min.X + s.Extents.Max.X) / 2, (s.Extents.Min.Y + s.Extents.Max.Y) / 2,
       (s.Extents.Min.Z + s.Extents.Max.Z) / 2};
  const float hx = (s.Extents.Max.X - s.Extents.Min.X) / 2;
  const float hy = (s.Extents.Max.Y - s.Extents.Min.Y) / 2;
  const float hz = (s.Extents.Max.Z - s.Extents.Min.Z) / 2;
  // The half diagonal is the radius of the sphere about the centre that holds the extents, so no
  // choice of angles carries the box out of the cube. Extents of 60 x 80 x 0 have half sides 30,
  // 40 and 0, a half diagonal of 50 and so m = 52.
  const float m = 1.04f * std::sqrt(hx * hx + hy * hy + hz * hz);
  s.PreviewBox.Min = {1, c.X - m, c.Y - m, c.Z - m};
  s.PreviewBox.Max = {5, c.X + m, c.Y + m, c.Z + m};
}

bool TurnedStlBox(const TStlImport& s, TBox3DRec& box) {
  box.Min = {1, 1000000.0f, 1000000.0f, 1000000.0f};
  box.Max = {5, -1000000.0f, -1000000.0f, -1000000.0f};
  const float a = Radians(s.Angle[0]), b = Radians(s.Angle[1]), c = Radians(s.Angle[2]);
  // Reads the work file and not the preview list, which may hold only every n-th facet and would
  // give too small a box.
  for (const TFacetRec& f : ReadFacetFile(s.WorkName)) {
    for (const TElementRec& v : f.Vertex) {
      float x = v.X, y = v.Y, z = v.Z;
      RotatePoint3D(x, y, z, a, b, c, s.Centre);
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
      // The unary plus yields a plain float value, so std::min binds its reference to a temporary
      // and not to the record's field.
      box.Min.X = std::min(+box.Min.X, x);
      box.Min.Y = std::min(+box.Min.Y, y);
      box.Min.Z = std::min(+box.Min.Z, z);
      box.Max.X = std::max(+box.Max.X, x);
      box.Max.Y = std::max(+box.Max.Y, y);
      box.Max.Z = std::max(+box.Max.Z, z);
    }
  }
  const float hx = (box.Max.X - box.Min.X) / 2, hy = (box.Max.Y - box.Min.Y) / 2;
  const float cx = (box.Max.X + box.Min.X) / 2, cy = (box.Max.Y + box.Min.Y) / 2;
  // Finite vertices can still overflow a float when two of them are added or subtracted, so the
  // derived sizes and centres are tested as well.
  return std::isfinite(hx) && std::isfinite(hy) && std::isfinite(cx) && std::isfinite(cy) &&
         std::isfinite(box.Max.Z - box.Min.Z);
}

bool RasterizeStlFacets(const TStlImport& s, const TBoxRec& areaBefore) {
  // Cleared so that a code left by an earlier step is not taken for a failed raster creation
  // further down.
  PendingErrorCode = 0;
  TBox3DRec box{};
  if (!TurnedStlBox(s, box)) {
    ShowError(kTextUnreadable);
    PendingErrorCode = 1;
    return false;
  }
  const float a = Radians(s.Angle[0]), b = Radians(s.Angle[1]), c = Radians(s.Angle[2]);
  const float hx = (box.Max.X - box.Min.X) / 2, hy = (box.Max.Y - box.Min.Y) / 2;
  const float cx = (box.Max.X + box.Min.X) / 2, cy = (box.Max.Y + box.Min.Y) / 2;
  // The margin is 5 % of the longer half side and goes on all four edges: half sides of 40 and 20
  // give d = 2 and a proposed area of 84 by 44.
  const float d = 0.05f * std::max(hx, hy);
  TFacetImport import(areaBefore);
  const TBoxRec proposed{{0, cx - (hx + d), cy - (hy + d)}, {0, cx + (hx + d), cy + (hy + d)}};
  float range = box.Max.Z - box.Min.Z;
  float lowest = box.Min.Z;
  // A cancelled size form is no import: the relief and its name stay.
  if (!AskReliefOrShowAreaAgain(range, lowest, proposed, areaBefore)) return false;
  TReliefRaster raster;
  int32_t copyFlag = 0;
  ReliefRasterCreate(raster, copyFlag);
  // Uses the same centre and angles as TurnedStlBox, so the facets match the box from which the
  // size form got its proposal.
  if (PendingErrorCode == 0) RasterizeFacetFile(s.WorkName, raster, s.Centre, true, a, b, c);
  const bool merged = import.Merge(raster);
  if (merged) {
    // The header is read back, given its name and written again, so the other fields keep what the
    // current relief holds.
    TReliefHeader h{};
    ReadCurrentReliefHeader(h);
    SetHeaderName(h, kUnshiftedName);
    WriteReliefFileHeader(CurrentReliefName(), h);
  }
  // The rasterising's bar goes with it, before the relief is shown.
  ClearProgressBar();
  ReliefFileRoutines().RedrawDrawing(ReliefDrawingLayerFile, kViewRelief);
  return merged;
}

void ShiftStlReliefToZero() {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (AskYesNo(GetText(kTextShiftToZero, -39))) {
    // The top as a length above the relief's own zero, from the height in counts and the size of
    // one count. The stored heights are not touched; the shift is made through ZOffset alone.
    const double top = double(h.MaxHeight) * h.HeightStep;
    // Must come before ZOffset is overwritten, since the name records how far the relief moves.
    // With a top of 50 and an offset of 3 the name ends in 53.0000 and the offset becomes -50,
    // which puts the top at 0.
    SetHeaderName(h, "STL #ZKORR " + FourDecimals(top + h.ZOffset));
    h.ZOffset = float(-top);
    EnableZWarning();
  } else {
    SetHeaderName(h, kUnshiftedName);
  }
  WriteReliefFileHeader(CurrentReliefName(), h);
}

bool ImportStlRelief(const std::string& given) {
  // Kept because the dialog fits the view to the preview cube; the exits after the dialog need the
  // user's own work area back.
  const TBoxRec remembered = WorkArea;
  std::string name = given;
  if (name.empty()) name = ChooseExchangeFile(kImportFolderSection, ".STL", 0);
  if (name.empty()) return false;
  PendingErrorCode = 0;
  TStlImport s;
  s.WorkName = FacetWorkFileName();
  std::string status;
  ConvertStlFile(name, s.WorkName, s.Extents, 255, status);
  // The outcome of the conversion is picked up from the relief state. Code 1 is an Esc and leaves
  // without a message, any other code but 0 ends in the error text.
  PendingErrorCode = int32_t(GetReliefState());
  if (PendingErrorCode == 0) {
    ClearStatusLine();
    WriteStatusLine(0, status, kStatusBackground, kStatusText);
  }
  // A damaged file is said so plainly (an Esc while reading is no damage);
  // the relief is not touched.
  const bool sized = PendingErrorCode == 0 && CheckStlSize(s.Extents, s.WorkName);
  // Written as negated comparisons so that a NaN extent counts as empty too. Z is not tested: a
  // flat mesh without thickness is accepted.
  const bool empty = !(s.Extents.Min.X < s.Extents.Max.X) || !(s.Extents.Min.Y < s.Extents.Max.Y);
  if (PendingErrorCode == 1) return false;
  // StlWhole stands last because it opens the file again, which is needed only when everything
  // else has passed.
  if (PendingErrorCode != 0 || !sized || empty || !StlWhole(name)) {
    ShowError(kTextUnreadable);
    return false;
  }
  // Needs the extents as CheckStlSize left them, so that the centre fits the possibly scaled work
  // file.
  PlaceStlImport(s);
  LoadPreviewFacets(s);
  uint8_t exit = 0;
  RunStlPlacementDialog(exit, s);
  s.Preview.clear();
  if (exit == 3) {
    ShowWorkAreaAgain(remembered);
    return false;
  }
  // Turned coordinates that are no numbers are refused like extents that
  // are none, before anything of the relief goes.
  TBox3DRec turned{};
  if (!TurnedStlBox(s, turned)) {
    ShowError(kTextUnreadable);
    ShowWorkAreaAgain(remembered);
    return false;
  }
  // The object files of the old relief go with it, once the new relief of
  // the size dialog is in place: a cancelled dialog keeps both.
  return RasterizeStlFacets(s, remembered);
}

// --- Export records -------------------------------------------------------------------

void WriteStlHeader(TFacetExport& out, const std::string& text) {
  // At most 68 characters of the text are used and the rest of the 80 bytes stays zero. The four
  // bytes behind them are the count 0, which PatchStlCount replaces once the number of facets is
  // known.
  char head[kStlHeaderBytes + 4] = {};
  std::memcpy(head, text.data(), std::min(text.size(), kStlHeaderText));
  out.Write(head, sizeof head);
}

void PatchStlCount(TFacetExport& out) {
  if (out.Out == nullptr) return;
  const uint32_t count = uint32_t(out.FaceCount);
  // Overwrites the four bytes behind the header and then returns to the end, so that a later write
  // would not land on the first facet. A failure of any step marks the export as failed.
  if (std::fflush(out.Out) != 0 || std::fseek(out.Out, long(kStlHeaderBytes), SEEK_SET) != 0 ||
      std::fwrite(&count, 4, 1, out.Out) != 1 || std::fseek(out.Out, 0, SEEK_END) != 0) {
    out.Failed = true;
    ReliefState = kExportWriteFailed;
  }
}

void WriteStlFacet(TFacetExport& out, const float (&v)[3][3]) {
  const double ux = double(v[1][0]) - v[0][0], uy = double(v[1][1]) - v[0][1];
  const double uz = double(v[1][2]) - v[0][2];
  const double wx = double(v[2][0]) - v[0][0], wy = double(v[2][1]) - v[0][1];
  const double wz = double(v[2][2]) - v[0][2];
  double n[3] = {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A degenerate facet has a cross product of length 0, and dividing by it would store NaN; it
  // gets the normal 0, 0, 0. The vertices (0,0,0), (1,0,0), (0,1,0) give (0, 0, 1).
  for (double& k : n) k = length > 0 && std::isfinite(length) ? k / length : 0.0;
  float record[12];
  for (int k = 0; k < 3; ++k) record[k] = float(n[k]);
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < 3; ++k) record[3 + 3 * p + k] = v[p][k];
  // The twelve floats fill 48 bytes; the last two are the attribute and stay zero.
  uint8_t bytes[kBinaryRecord] = {};
  std::memcpy(bytes, record, sizeof record);
  out.Write(bytes, sizeof bytes);
  ++out.FaceCount;
}

void WriteStlQuadFacets(TFacetExport& out, float x0, float y0, float x1, float y1, float z00,
                        float z01, float z10, float z11) {
  // In the height names the first digit stands for y and the second for x, so z01 lies at (x1,
  // y0). Both facets share the diagonal from P00 to P11 and wind the same way; their normals point
  // up when x1 > x0 and y1 < y0.
  const float first[3][3] = {{x0, y0, z00}, {x1, y1, z11}, {x1, y0, z01}};
  const float second[3][3] = {{x0, y0, z00}, {x0, y1, z10}, {x1, y1, z11}};
  WriteStlFacet(out, first);
  WriteStlFacet(out, second);
}

void WriteStlFanFacet(TFacetExport& out, const int32_t (&a)[3], const int32_t (&b)[3],
                      const int32_t (&c)[3]) {
  float v[3][3];
  const int32_t* p[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    v[k][0] = float(out.X(p[k][0]));
    v[k][1] = float(out.Y(p[k][1]));
    v[k][2] = float(out.Z(p[k][2]));
  }
  WriteStlFacet(out, v);
  if (out.Draw) {
    ReliefSetColor(platform::kRop2CopyPen, kQuadColour);
    ReliefMoveTo(v[0][0], v[0][1]);
    ReliefLineTo(v[1][0], v[1][1]);
    ReliefLineTo(v[2][0], v[2][1]);
    ReliefLineTo(v[0][0], v[0][1]);
  }
}

namespace {

template <typename Rec>
std::vector<Rec> ReadQuadRecords(TFacetExport& out) {
  std::vector<Rec> quads;
  // The flush brings buffered records into the file before they are read back, and is checked here
  // because rewind reports no error. Without a record file, or after a failed flush, the list is
  // empty and the mesh passes write no facets.
  if (out.Records == nullptr || std::fflush(out.Records) != 0) return quads;
  std::rewind(out.Records);
  Rec r{};
  while (std::fread(&r, sizeof r, 1, out.Records) == 1) quads.push_back(r);
  return quads;
}

using TGridPoint = std::array<int32_t, 3>;  // column, row, count

void Fan(TFacetExport& out, const TGridPoint& a, const TGridPoint& b, const TGridPoint& c) {
  const int32_t pa[3] = {a[0], a[1], a[2]}, pb[3] = {b[0], b[1], b[2]}, pc[3] = {c[0], c[1], c[2]};
  WriteStlFanFacet(out, pa, pb, pc);
}

}  // namespace

// Splits each quad along the diagonal A-D and cuts both halves into fans that use the neighbours'
// corners lying on the quad's edges, so no corner is left in the middle of a facet edge. Each quad
// is compared with every other one, so the time grows with the square of their number.
void WriteConnectedMesh(TFacetExport& out) {
  const std::vector<TConnectedQuadRec> quads = ReadQuadRecords<TConnectedQuadRec>(out);
  ReliefProgressStart(int32_t(std::min<size_t>(quads.size(), INT32_MAX)));
  // The edge points of one quad; the lists grow as a quad's edge needs.
  std::vector<TGridPoint> along, across;
  for (size_t i = 0; i < quads.size(); ++i) {
    const TConnectedQuadRec& q = quads[i];
    const TGridPoint A{q.C0, q.R0, q.H00}, B{q.C1, q.R0, q.H01};
    const TGridPoint C{q.C0, q.R1, q.H10}, D{q.C1, q.R1, q.H11};
    // Lower-left half A, C, D: the corners of the quads below and left.
    along.clear();
    across.clear();
    for (size_t j = 0; j < quads.size(); ++j) {
      if (j == i) continue;
      const TConnectedQuadRec& o = quads[j];
      // The strict comparisons leave out the ends of the edge, which are the quad's own corners
      // and are already in the fan.
      if (o.R0 == q.R1 && o.C0 > q.C0 && o.C0 < q.C1) along.push_back({o.C0, o.R0, o.H00});
      if (o.C1 == q.C0 && o.R0 > q.R0 && o.R0 < q.R1) across.push_back({o.C1, o.R0, o.H01});
    }
    // A fan needs its points in order along each edge.
    std::sort(along.begin(), along.end());
    // Points on the left edge share one column, so they are ordered by row. The plain sort above
    // compares the column first, which is the right order along the bottom edge.
    std::sort(across.begin(), across.end(),
              [](const TGridPoint& l, const TGridPoint& r) { return l[1] < r[1]; });
    along.push_back(D);
    // Fans the bottom edge from A. The list holds at least D, so the size minus 1 cannot wrap, and
    // D alone gives no facet here. For a quad from (0,0) to (4,4) with a neighbour's corner at
    // column 2 this writes A, (2,4), D, and the closing call below adds A, C, (2,4).
    for (size_t m = along.size() - 1; m-- > 0;) Fan(out, A, along[m], along[m + 1]);
    // The bottom point nearest to C, or D when the edge has none. The left edge is fanned from it,
    // downwards from A.
    TGridPoint d = along.front();
    TGridPoint a = A;
    if (!across.empty()) {
      Fan(out, across[0], d, A);
      for (size_t w = 1; w < across.size(); ++w) Fan(out, across[w], d, across[w - 1]);
      a = across.back();
    }
    // Closes the half at corner C. With no neighbour corners on either edge this is the whole half
    // A, C, D.
    Fan(out, a, C, d);
    // Upper-right half D, A, B: the corners of the quads above and right.
    along.clear();
    across.clear();
    for (size_t j = 0; j < quads.size(); ++j) {
      if (j == i) continue;
      const TConnectedQuadRec& o = quads[j];
      if (o.R1 == q.R0 && o.C0 > q.C0 && o.C0 < q.C1) along.push_back({o.C0, o.R1, o.H10});
      if (o.C0 == q.C1 && o.R0 > q.R0 && o.R0 < q.R1) across.push_back({o.C0, o.R0, o.H00});
    }
    std::sort(along.begin(), along.end());
    std::sort(across.begin(), across.end(),
              [](const TGridPoint& l, const TGridPoint& r) { return l[1] < r[1]; });
    // The mirrored scheme: the top edge is fanned from D, then `a` moves to the top point nearest
    // to B and the right edge is fanned from there. Without extra points the last call writes the
    // whole half D, B, A.
    a = A;
    if (!along.empty()) {
      Fan(out, D, along[0], A);
      for (size_t w = 1; w < along.size(); ++w) Fan(out, D, along[w], along[w - 1]);
      a = along.back();
    }
    across.push_back(D);
    for (size_t l = across.size() - 1; l-- > 0;) Fan(out, across[l + 1], across[l], a);
    d = across.front();
    Fan(out, d, B, a);
    if (out.Callback) out.Callback(out.FaceCount);
    if (i % kEscRhythm == 0) {
      ReliefProgressStep(int32_t(std::min<size_t>(i + 1, INT32_MAX)));
      // An Esc ends the pass with the facets written so far left in the output.
      if (ReliefEscPressed()) break;
    }
  }
}

int32_t WriteClosedMesh(TFacetExport& out, int32_t maxRounds) {
  std::vector<TClosedQuadRec> quads = ReadQuadRecords<TClosedQuadRec>(out);
  ReliefProgressStart(int32_t(std::min<size_t>(quads.size(), INT32_MAX)));
  // Takes the bounds in either order, since Y may run up or down along an edge. The ends are
  // excluded, so corners that two quads share are not moved.
  auto inside = [](float v, float a, float b) { return v > std::min(a, b) && v < std::max(a, b); };
  // Compares after rounding to float. Against the unrounded double a corner could count as moved
  // in every round, and the loop would run on to its limit.
  auto set = [](float& z, double value, bool& moved) {
    const float f = float(value);
    if (f != z) {
      z = f;
      moved = true;
    }
  };
  // The quads by the position of each of their edges, so that a quad meets
  // only the neighbours whose edge lies on one of its own (every other pair
  // changes nothing).
  using TEdgeIndex = std::unordered_map<uint32_t, std::vector<uint32_t>>;
  auto key = [](float v) {
    const float f = v + 0.0f;  // -0 and 0 are one position
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    return bits;
  };
  // Built once and valid through all rounds, because only heights are changed and never the edge
  // positions used as keys. Edges meet only when their positions are equal as floats.
  TEdgeIndex byTop, byBottom, byLeft, byRight;
  for (uint32_t j = 0; j < quads.size(); ++j) {
    byTop[key(quads[j].Y0)].push_back(j);
    byBottom[key(quads[j].Y1)].push_back(j);
    byLeft[key(quads[j].X0)].push_back(j);
    byRight[key(quads[j].X1)].push_back(j);
  }
  // Static, because `at` returns a reference that must outlive the call.
  static const std::vector<uint32_t> kNone;
  auto at = [&](const TEdgeIndex& index, float v) -> const std::vector<uint32_t>& {
    const auto it = index.find(key(v));
    return it == index.end() ? kNone : it->second;
  };
  // A corner takes its height from a longer edge, which may itself move in
  // a later round: the rounds go on until nothing moves.
  int32_t rounds = 0;
  bool moved = true;
  // A limit of 0 or less still gives one round.
  while (moved && rounds < std::max(1, maxRounds)) {
    moved = false;
    ++rounds;
    for (size_t i = 0; i < quads.size(); ++i) {
      // Copied afresh in every round, because quads handled earlier may have moved its corners in
      // the meantime.
      const TClosedQuadRec q = quads[i];
      const double dx = double(q.X1) - q.X0, dy = double(q.Y1) - q.Y0;
      // Bottom edges of the quads above on this top edge.
      for (uint32_t j : at(byBottom, q.Y0)) {
        if (j == i) continue;
        TClosedQuadRec& o = quads[j];
        // Linear interpolation along the edge: from X 0 to 4 with heights 10 and 18, a corner at X
        // 1 is set to 12. The division cannot meet dx = 0, since a corner lies strictly between
        // the ends only when they differ.
        if (inside(o.X0, q.X0, q.X1)) set(o.Z10, q.Z00 + (double(o.X0) - q.X0) * (double(q.Z01) - q.Z00) / dx, moved);
        if (inside(o.X1, q.X0, q.X1)) set(o.Z11, q.Z00 + (double(o.X1) - q.X0) * (double(q.Z01) - q.Z00) / dx, moved);
      }
      // Left edges of the quads to the right.
      for (uint32_t j : at(byLeft, q.X1)) {
        if (j == i) continue;
        TClosedQuadRec& o = quads[j];
        if (inside(o.Y0, q.Y1, q.Y0)) set(o.Z00, q.Z01 + (double(o.Y0) - q.Y0) * (double(q.Z11) - q.Z01) / dy, moved);
        if (inside(o.Y1, q.Y1, q.Y0)) set(o.Z10, q.Z01 + (double(o.Y1) - q.Y0) * (double(q.Z11) - q.Z01) / dy, moved);
      }
      // Top edges of the quads below.
      for (uint32_t j : at(byTop, q.Y1)) {
        if (j == i) continue;
        TClosedQuadRec& o = quads[j];
        if (inside(o.X0, q.X0, q.X1)) set(o.Z00, q.Z10 + (double(o.X0) - q.X0) * (double(q.Z11) - q.Z10) / dx, moved);
        if (inside(o.X1, q.X0, q.X1)) set(o.Z01, q.Z10 + (double(o.X1) - q.X0) * (double(q.Z11) - q.Z10) / dx, moved);
      }
      // Right edges of the quads to the left.
      for (uint32_t j : at(byRight, q.X0)) {
        if (j == i) continue;
        TClosedQuadRec& o = quads[j];
        if (inside(o.Y0, q.Y1, q.Y0)) set(o.Z01, q.Z00 + (double(o.Y0) - q.Y0) * (double(q.Z10) - q.Z00) / dy, moved);
        if (inside(o.Y1, q.Y1, q.Y0)) set(o.Z11, q.Z00 + (double(o.Y1) - q.Y0) * (double(q.Z10) - q.Z00) / dy, moved);
      }
      if (i % kEscRhythm == 0) {
        ReliefProgressStep(int32_t(std::min<size_t>(i + 1, INT32_MAX)));
        // An Esc here leaves before the writing loop, so this pass adds no facet at all.
        if (ReliefEscPressed()) return rounds;
      }
    }
  }
  // Written only after the rounds, because until then a later quad may still move a corner of an
  // earlier one.
  for (const TClosedQuadRec& q : quads) {
    WriteStlQuadFacets(out, q.X0, q.Y0, q.X1, q.Y1, q.Z00, q.Z01, q.Z10, q.Z11);
    if (out.Draw) {
      ReliefSetColor(platform::kRop2CopyPen, kQuadColour);
      ReliefMoveTo(q.X0, q.Y0);
      ReliefLineTo(q.X1, q.Y0);
      ReliefLineTo(q.X1, q.Y1);
      ReliefLineTo(q.X0, q.Y1);
      ReliefLineTo(q.X0, q.Y0);
      // The diagonal, drawn where WriteStlQuadFacets splits the quad.
      ReliefLineTo(q.X1, q.Y1);
    }
  }
  if (out.Callback) out.Callback(out.FaceCount);
  return rounds;
}

}  // namespace zarn
