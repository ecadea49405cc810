/*
 * Turns a relief raster into numbered VDA-FS records, one SURF statement for each fitted block.
 * ExportReliefPatches loads the relief, and WritePatchesInto walks it block by block and hands
 * each one to the recursive TPatchRun. That asks TPatchFit for a fit and passes finished patches
 * to TVdaWriter. Patches stay in block coordinates, with Y growing down the rows, until WritePatch
 * moves them into the relief's own. All blocks share one scratch grid, which each evaluation
 * overwrites, and one writer whose counters number lines and surfaces in the order written.
 */
#include "relief/exchange/vda_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/canvas.h"
#include "platform/files.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/about_box.h"
#include "ui/number_fields.h"
#include "ui/relief_bridge.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextWriteError = 8;
constexpr int32_t kLargestBlock = 200;
// One more than kLargestBlock, since 200 cells have 201 grid lines. TPatchFit::Grid is sized and
// indexed with the same 201, so a larger block would run past it.
constexpr int32_t kGridSide = 201;
// Twenty corrections at most: the last round only measures.
constexpr int32_t kFitRounds = 21;
constexpr size_t kStatementWidth = 70;
constexpr size_t kLineText = 71;
constexpr int16_t kPatchColour = 13;
// Bernstein to power basis: row i holds the weights of the four control values in the coefficient
// of t^i. Row 2, for example, gives 3*p0 - 6*p1 + 3*p2 for t^2.
constexpr double kBasis[4][4] = {{1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};

// Rounds up only for a non-negative a and a positive b, which the callers keep: 7 by 2 gives 4.
int32_t CeilDiv(int32_t a, int32_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The thirds are rounded to whole cells so that heights can be read straight from the raster:
// length 10 gives 0, 3, 7, 10. Short lengths repeat a position, as length 2 gives 0, 1, 1, 2.
std::array<int32_t, 4> Offsets(int32_t length) {
  return {0, int32_t(std::nearbyint(double(length) / 3.0)),
          int32_t(std::nearbyint(2.0 * double(length) / 3.0)), length};
}

// The curve through four control values at four positions, its inner
// values moved a quarter of the way towards the interpolating ones, read at
// `count` positions 0, step, 2 step, ... (the first and last are the end
// values).
void SampleCurve(const double (&pos)[4], const double (&val)[4], int32_t samples, double step,
                 int32_t count, std::vector<double>& out) {
  double z[4] = {val[0], val[1], val[2], val[3]};
  // i1 and i2 are the inner Bezier values whose cubic passes through val[1] at t = 1/3 and val[2]
  // at t = 2/3. For 0, 6, 6, 0 both are 9, so z[1] and z[2] become 6.75.
  const double i1 = -5.0 / 6 * val[0] + 3 * val[1] - 1.5 * val[2] + 1.0 / 3 * val[3];
  const double i2 = 1.0 / 3 * val[0] - 1.5 * val[1] + 3 * val[2] - 5.0 / 6 * val[3];
  z[1] += (i1 - z[1]) / 4;
  z[2] += (i2 - z[2]) / 4;
  std::vector<double> xs(size_t(samples) + 1), zs(size_t(samples) + 1);
  for (int32_t s = 0; s <= samples; ++s) {
    const double t = double(s) / samples, u = 1 - t;
    const double b[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
    // Position is a cubic in t as well, because rounded thirds are not evenly spaced. The curve is
    // therefore sampled as (x, z) pairs and read by x afterwards. samples must be above 0, as t
    // divides by it.
    xs[size_t(s)] = b[0] * pos[0] + b[1] * pos[1] + b[2] * pos[2] + b[3] * pos[3];
    zs[size_t(s)] = b[0] * z[0] + b[1] * z[1] + b[2] * z[2] + b[3] * z[3];
  }
  out.assign(size_t(count), 0.0);
  // k is never reset: both the wanted positions and the samples run upwards, so one forward pass
  // finds every segment.
  size_t k = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double x = double(i) * step;
    while (k + 1 < xs.size() && xs[k + 1] < x) ++k;
    if (k + 1 >= xs.size()) {
      out[size_t(i)] = zs.back();
      continue;
    }
    const double span = xs[k + 1] - xs[k];
    // Repeated control positions can give a segment no width; its start height then stands in for
    // a division by zero.
    out[size_t(i)] = span > 0 ? zs[k] + (x - xs[k]) * (zs[k + 1] - zs[k]) / span : zs[k];
  }
  out.front() = val[0];
  out.back() = val[3];
}

}  // namespace

std::string VdaNumber(double value) {
  // Infinity and NaN print without the 'E' that the split below looks for.
  if (!std::isfinite(value)) value = 0;
  char text[40];
  std::snprintf(text, sizeof text, "%.7E", std::fabs(value));
  // "d.dddddddE+xx": the exponent gets four digits.
  std::string s(text);
  const size_t e = s.find('E');
  const int exponent = std::atoi(s.c_str() + e + 1);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(value < 0 ? "-" : " ") + s.substr(0, e) + tail;
}

void TVdaWriter::WriteVdaLine(std::string& text) {
  std::string line = text;
  // Padding only, so callers keep the text within 71 characters; 71 + 1 + 7 + 1 then makes 80
  // columns before CR LF.
  if (line.size() < kLineText) line.resize(kLineText, ' ');
  char number[16];
  std::snprintf(number, sizeof number, "%07d", line_);
  line += " ";
  line += number;
  line += "0\r\n";
  out_.Write(line);
  ++line_;
  text.clear();
}

void TVdaWriter::WriteVdaFsHeader(const std::string& date, const std::string& title,
                                  const std::array<std::string, 5>& sender,
                                  const std::string& name) {
  const std::string stars(70, '*');
  std::vector<std::string> lines;
  if (!sender[0].empty()) {
    // The 12 counts the lines that follow this one, closing stars included, as the 3 does in the
    // short form. Adding or removing a line means changing the number.
    lines = {"VDADAT    = HEADER / 12",
             stars,
             "VDAFS Version      : 2.0",
             "-------- ANGABEN UEBER DEN ABSENDER ----------------------------------",
             "Sendefirma         : " + sender[0]};
    for (int k = 1; k < 5; ++k) lines.push_back("  Adresse          : " + sender[size_t(k)]);
    lines.push_back("Erzeugendes System : " + title);
    lines.push_back("Erzeugungsdatum    : " + date);
    lines.push_back("Sende-Filename     : " + name);
    lines.push_back(stars);
  } else {
    lines = {"VDADAT    = HEADER / 3", stars, "VDAFS Version      : 2.0", stars};
  }
  for (std::string& l : lines) WriteVdaLine(l);
}

void TVdaWriter::WriteVdaFsEnd() {
  std::string text = "VDADAT    = END";
  WriteVdaLine(text);
}

void TVdaWriter::WriteVdaSurf(const TPatch& p) {
  char head[64];
  // name_ goes up with each surface, so no two in a file share a name. 48 coefficients follow, 16
  // for each axis.
  std::snprintf(head, sizeof head, "S%07d  = SURF / 1,1,0.,1.,0.,1.,4,4,", name_);
  ++name_;
  std::string text = head;
  WriteVdaLine(text);
  for (int axis = 0; axis < 3; ++axis) {
    double a[4][4] = {};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
          for (int l = 0; l < 4; ++l) {
            const TElementRec& q = p[size_t(k)][size_t(l)];
            const double v = axis == 0 ? q.X : (axis == 1 ? q.Y : q.Z);
            // Basis times control points times transposed basis: i is the power of the parameter
            // running down the rows, j that of the one running along the columns.
            a[i][j] += kBasis[i][k] * v * kBasis[j][l];
          }
    // The row power i changes fastest, and X is finished before Y and Z begin. A number with its
    // comma takes 17 characters, so four fill 68 of the 70 columns and a fifth starts a new line.
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const bool last = axis == 2 && i == 3 && j == 3;
        const std::string number = VdaNumber(a[i][j]) + (last ? "" : ",");
        if (text.size() + number.size() > kStatementWidth) WriteVdaLine(text);
        text += number;
      }
  }
  if (!text.empty()) WriteVdaLine(text);
}

// Positions are relative to (c0, r0) and heights leave out ZOffset; WritePatch adds both. c1 and
// r1 are themselves read, so they must be valid indexes.
void TPatchFit::InitPatchFromRaster(TPatch& p, int32_t c0, int32_t r0, int32_t c1,
                                    int32_t r1) const {
  const TReliefHeader& h = Raster.Header;
  const auto cols = Offsets(c1 - c0), rows = Offsets(r1 - r0);
  for (size_t k = 0; k < 4; ++k)
    for (size_t i = 0; i < 4; ++i)
      p[k][i] = TElementRec{10, h.CellX * float(cols[i]), h.CellY * float(rows[k]),
                            h.HeightStep * float(Raster.Rows[size_t(r0 + rows[k])][size_t(c0 + cols[i])])};
}

// Works in two passes: the four control rows are sampled along X into grid rows 0 to 3, then each
// grid column is sampled along Y through those four values.
void TPatchFit::EvaluatePatch(const TPatch& p, int32_t w, int32_t n) {
  const TReliefHeader& h = Raster.Header;
  std::vector<double> values;
  for (size_t k = 0; k < 4; ++k) {
    const double pos[4] = {p[k][0].X, p[k][1].X, p[k][2].X, p[k][3].X};
    const double val[4] = {p[k][0].Z, p[k][1].Z, p[k][2].Z, p[k][3].Z};
    SampleCurve(pos, val, 2 * w, h.CellX, w + 1, values);
    for (int32_t i = 0; i <= w; ++i) Grid[k * kGridSide + size_t(i)] = float(values[size_t(i)]);
  }
  for (int32_t i = 0; i <= w; ++i) {
    const double pos[4] = {p[0][0].Y, p[1][0].Y, p[2][0].Y, p[3][0].Y};
    // Copied out first, because the loop below overwrites grid rows 1 to 3. Row 0 already holds
    // its final values, so j starts at 1.
    const double val[4] = {E(0, i), E(1, i), E(2, i), E(3, i)};
    SampleCurve(pos, val, 2 * n, h.CellY, n + 1, values);
    for (int32_t j = 1; j <= n; ++j) Grid[size_t(j) * kGridSide + size_t(i)] = float(values[size_t(j)]);
  }
}

// Measures the surface against the raster and moves the inner control heights until it fits. On
// false, p keeps the heights of the last correction, and SubdividePatches may still write them.
bool TPatchFit::FitPatch(TPatch& p, int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
  const int32_t w = c1 - c0, n = r1 - r0;
  // A block under four cells both ways is accepted unmeasured.
  if (w < 4 && n < 4) return true;
  const double step = Raster.Header.HeightStep;
  for (int32_t round = 1; round <= kFitRounds; ++round) {
    EvaluatePatch(p, w, n);
    // The largest signed deviation in each of eight zones, one for each movable control point:
    // four row bands by two column halves.
    double kept[4][2] = {};
    for (int32_t j = 0; j <= n; ++j) {
      // With n = 12 the bands are rows 0-1, 2-5, 6-9 and 10-12.
      const int band = j < std::max(n / 6, 1) ? 0 : (j < n / 2 ? 1 : (j < 5 * n / 6 ? 2 : 3));
      // The two outer columns are left out: they depend only on control columns 0 and 3, which no
      // correction moves.
      for (int32_t i = 1; i <= w - 1; ++i) {
        const double d = E(j, i) - step * Raster.Rows[size_t(r0 + j)][size_t(c0 + i)];
        double& k = kept[band][i < w / 2 ? 0 : 1];
        if (std::fabs(d) > std::fabs(k)) k = d;
      }
    }
    bool fits = true;
    for (auto& band : kept)
      for (double d : band)
        if (std::fabs(d) > Tolerance) fits = false;
    if (fits) return true;
    if (round == kFitRounds) break;
    for (size_t k = 0; k < 4; ++k) {
      // A positive deviation means the surface lies too high, so 0.4 lowers the point by 0.2.
      // Taking half damps the step, as neighbouring control points act on the same cells.
      p[k][1].Z = float(p[k][1].Z - kept[k][0] / 2);
      p[k][2].Z = float(p[k][2].Z - kept[k][1] / 2);
    }
  }
  return false;
}

namespace {

struct TPatchRun {
  TFacetExport& Out;
  TVdaWriter& Writer;
  TPatchFit& Fit;
  int32_t Count = 0;

  // Takes the patch by value, since it shifts the points into relief coordinates before writing
  // them.
  void WritePatch(TPatch p, int32_t c0, int32_t r0) {
    const TReliefHeader& h = Fit.Raster.Header;
    for (auto& row : p)
      for (TElementRec& q : row) {
        q.X = float(double(c0) * h.CellX + q.X + h.OriginX);
        // Row 0 is the top of the relief but Y grows upwards: with 100 rows, a block at r0 = 0
        // starts at 99 * CellY and runs down.
        q.Y = float(double(h.Rows - r0 - 1) * h.CellY - q.Y + h.OriginY);
        q.Z = q.Z + h.ZOffset;
      }
    ++Count;
    Writer.WriteVdaSurf(p);
    ReliefSetColor(platform::kRop2CopyPen, kPatchColour);
    ReliefMoveTo(p[0][0].X, p[0][0].Y);
    ReliefLineTo(p[0][3].X, p[0][3].Y);
    ReliefLineTo(p[3][3].X, p[3][3].Y);
    ReliefLineTo(p[3][0].X, p[3][0].Y);
    ReliefLineTo(p[0][0].X, p[0][0].Y);
  }

  // Success writes the patch at once, so the caller must not cover that area again; failure writes
  // nothing.
  bool Try(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    TPatch p;
    Fit.InitPatchFromRaster(p, c0, r0, c1, r1);
    if (!Fit.FitPatch(p, c0, r0, c1, r1)) return false;
    WritePatch(p, c0, r0);
    return true;
  }

  void SubdividePatches(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
    // Callers may pass a block that overhangs the relief. c1 and r1 are grid lines shared with the
    // next block, so neighbouring patches meet there.
    c1 = std::min<int32_t>(c1, Fit.Raster.Header.Columns - 1);
    r1 = std::min<int32_t>(r1, Fit.Raster.Header.Rows - 1);
    // A block without width or height would be a degenerate patch.
    if (c1 <= c0 || r1 <= r0) return;
    TPatch p;
    Fit.InitPatchFromRaster(p, c0, r0, c1, r1);
    if (Fit.FitPatch(p, c0, r0, c1, r1)) {
      WritePatch(p, c0, r0);
      return;
    }
    // The first half gets the odd cell: 0 to 7 splits at 4.
    const int32_t w2 = CeilDiv(c1 - c0, 2), h2 = CeilDiv(r1 - r0, 2);
    const int32_t cm = c0 + w2, rm = r0 + h2;
    // A half under 3 means at most four cells that way, which is not split further. If neither way
    // can be split, the patch goes out as last corrected, though it missed the tolerance.
    if (w2 < 3 && h2 < 3) {
      WritePatch(p, c0, r0);
    } else if (w2 < 3) {
      SubdividePatches(c0, r0, c1, rm);
      SubdividePatches(c0, rm, c1, r1);
    } else if (h2 < 3) {
      SubdividePatches(c0, r0, cm, r1);
      SubdividePatches(cm, r0, c1, r1);
    } else if (Try(c0, r0, c1, rm)) {
      if (!Try(c0, rm, c1, r1)) {
        SubdividePatches(c0, rm, cm, r1);
        SubdividePatches(cm, rm, c1, r1);
      }
    } else if (Try(c0, r0, cm, r1)) {
      if (!Try(cm, r0, c1, r1)) {
        SubdividePatches(cm, r0, c1, rm);
        SubdividePatches(cm, rm, c1, r1);
      }
    } else if (Try(c0, rm, c1, r1)) {
      // The top half has already failed above, so it is quartered without another try; the same
      // holds for the left half in the next branch.
      SubdividePatches(c0, r0, cm, rm);
      SubdividePatches(cm, r0, c1, rm);
    } else if (Try(cm, r0, c1, r1)) {
      SubdividePatches(c0, r0, cm, rm);
      SubdividePatches(c0, rm, cm, r1);
    } else {
      SubdividePatches(c0, r0, cm, rm);
      SubdividePatches(cm, r0, c1, rm);
      SubdividePatches(c0, rm, cm, r1);
      SubdividePatches(cm, rm, c1, r1);
    }
  }
};

bool WritePatchesInto(const TReliefRaster& raster, const std::string& temporary,
                      int32_t divisions, const std::function<void(int32_t)>& callback,
                      const std::string& date, const std::string& title,
                      const std::array<std::string, 5>& sender, float tolerance) {
  TFacetExport out;
  out.Raster = &raster;
  out.Out = OpenExportFile(temporary, "wb");
  if (out.Out == nullptr) {
    ReliefState = kExportWriteFailed;
    return false;
  }
  TVdaWriter writer(out);
  const TReliefHeader& h = raster.Header;
  writer.WriteVdaFsHeader(date, title, sender, ReliefHeaderName(h));
  if (divisions < 1) divisions = 1;
  const int32_t columns = std::min<int32_t>(h.Columns, raster.CellColumns);
  const int32_t rows = std::min<int32_t>(h.Rows, raster.RowCount());
  // The size cap can give more blocks than asked for: 1000 columns in 4 divisions would be 250
  // wide, so 200 is used and five blocks result.
  const int32_t bw = std::min(CeilDiv(columns, divisions), kLargestBlock);
  const int32_t bh = std::min(CeilDiv(rows, divisions), kLargestBlock);
  TPatchFit fit{raster};
  fit.Tolerance = std::isfinite(tolerance) ? tolerance : 0.0;
  TPatchRun run{out, writer, fit};
  const int64_t cells = int64_t(rows) * columns;
  // Keeps the progress total within 32 bits: 3,000,000,000 cells give a scale of 2 and a total of
  // 1,500,000,000.
  const int64_t scale = cells / INT32_MAX + 1;
  ReliefProgressStart(int32_t(cells / scale));
  bool stop = false;
  int64_t done = 0;
  for (int32_t r = 0; r < rows && !stop; r += bh) {
    for (int32_t c = 0; c < columns && !stop; c += bw) {
      run.SubdividePatches(c, r, c + bw, r + bh);
      if (callback) callback(run.Count);
      // Counts a full block even where it overhangs the edge, hence the cap below and the exact
      // figure set after each row of blocks.
      done += int64_t(bw) * bh;
      ReliefProgressStep(int32_t(std::min(done, cells) / scale));
      // Esc takes effect between blocks. The END statement is still written, and the shortened
      // file counts as a success.
      if (ReliefEscPressed()) stop = true;
    }
    done = std::min<int64_t>(int64_t(r + bh) * columns, cells);
  }
  writer.WriteVdaFsEnd();
  // Closing flushes buffered output, so a write error may show only here.
  if (std::fclose(out.Out) != 0) {
    ReliefState = kExportWriteFailed;
    return false;
  }
  return !out.Failed;
}

}  // namespace

bool WriteReliefPatches(const TReliefRaster& raster, const std::string& outName,
                        int32_t divisions, const std::function<void(int32_t)>& callback,
                        const std::string& date, const std::string& title,
                        const std::array<std::string, 5>& sender, uint8_t, float tolerance) {
  // Refused before any file is opened.
  if (raster.Rows.empty()) return false;
  return platform::WriteThroughTemporary(outName, [&](const std::string& temporary) {
    return WritePatchesInto(raster, temporary, divisions, callback, date, title, sender,
                            tolerance);
  });
}

void ExportReliefPatches(const std::string& reliefName, const std::string& outName,
                         int32_t divisions, bool, uint8_t kind, float tolerance) {
  if (!ReliefFileHasData(reliefName)) {
    ShowError(kTextNoData);
    return;
  }
  TReliefRaster raster;
  // Every relief with cells, however small (LoadRasterFile wants 128 of them).
  LoadReliefRaster(reliefName, raster);
  ClearStatusLine();
  // No setting holds a sender's firm and address: the short header.
  const std::array<std::string, 5> sender{};
  std::string title, date;
  GetTitleLine(title);
  GetDateTimeText(date);
  // Cleared first, because the run sets it only when opening or closing the file fails.
  ReliefState = 0;
  const bool written = WriteReliefPatches(raster, outName, divisions,
                                          ShowFaceCount, date, title,
                                          sender, kind, tolerance);
  FreeRaster(raster);
  ResetStatusLine();
  if (!written) ShowError(kTextWriteError);
}

}  // namespace zarn
