/*
 * Turns an STL file into a work file of fixed-size facet records, and that work file into a relief
 * of heights. On the way in, a text or a binary reader feeds every facet to one sink, which drops
 * non-finite ones, grows the bounding box and writes in blocks. On the way out, each facet is
 * turned about a centre and cut by the raster's horizontal grid lines; the two crossings of a line
 * bound a span, whose cells keep the higher height. Esc is polled in both directions, and what was
 * done up to then stays.
 */
#include "relief/model/raster/facet_raster.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "foundation/element_files.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/model/raster/quiet_lines.h"
#include "relief/model/raster/raster_helpers.h"
#include "relief/model/raster/scan_fill.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr size_t kBinaryHeader = 80;
constexpr size_t kBinaryRecord = 50;
constexpr int16_t kBinaryText = 9724, kFacesText = 9723;
// Records read from a binary file at a time.
constexpr size_t kBinaryBlock = 10000;
// Tries 0 to 10: with a step of a twentieth of a cell, the last one lies half a cell below the
// grid line.
constexpr int kEdgeTries = 11;
// Lines and records between two looks at the Esc key: a look pumps the
// window's messages, which would cost more than reading a record.
constexpr uint32_t kEscRhythm = 1024;

std::string WithoutLeadingBlanks(const std::string& s) {
  const size_t at = s.find_first_not_of(" \t");
  return at == std::string::npos ? std::string() : s.substr(at);
}

// The word must be given in upper case, as only the line's characters are raised. It is a prefix
// test: no blank is required behind the word.
bool StartsWithWord(const std::string& line, const char* word) {
  const size_t n = std::strlen(word);
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(line[i])) != word[i]) return false;
  return true;
}

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The next number of the rest of a vertex line; false (value 0) when none
// can be read or it is not a finite float.
bool NextNumber(std::string& rest, float& value) {
  value = 0;
  size_t at = 0;
  while (at < rest.size() && !IsNumberChar(rest[at])) ++at;
  size_t end = at;
  while (end < rest.size() && IsNumberChar(rest[end])) ++end;
  const std::string text = rest.substr(at, end - at);
  // The number goes together with the one character behind it, so " 1.5 2" leaves "2" for the next
  // call. This happens before the checks, so a number that fails is consumed too.
  rest.erase(0, std::min(end + 1, rest.size()));
  if (text.empty()) return false;
  int32_t errorPos = 0;
  const double v = StrToFloatQuiet(text, errorPos);
  // The limit lies just under the largest 32-bit float (about 3.4e38), so the conversion below
  // cannot overflow.
  if (errorPos != 0 || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
  value = float(v);
  return true;
}

// A vertex value that is there but no finite number ("nan", "inf", "1e99",
// a word): the facet is damaged and not taken. A value left out reads as 0.
bool HasForeignValue(const std::string& rest) {
  // Looks at up to three values parted by blanks or tabs and consumes nothing, so the caller can
  // still read the same text with NextNumber. That function skips characters that are not part of
  // a number, and so cannot tell a word from a gap.
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t')) ++at;
    size_t end = at;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    if (end == at) return false;
    int32_t errorPos = 0;
    const double v = StrToFloatQuiet(rest.substr(at, end - at), errorPos);
    if (errorPos != 0 || !std::isfinite(v) || std::fabs(v) > 3.0e38) return true;
    at = end;
  }
  return false;
}

bool FacetIsFinite(const TFacetRec& f) {
  for (const TElementRec& v : f.Vertex)
    if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z)) return false;
  return true;
}

// The facets gathered and written in blocks, and the box of their vertices.
class FacetSink {
 public:
  // Only references are kept: the file and the box must outlive the sink. The reserved space holds
  // a full block, so adding facets does not reallocate.
  FacetSink(TFileVar& out, TBox3DRec& box) : out_(out), box_(box) { buffer_.reserve(kFacetBlock); }
  void Add(const TFacetRec& f) {
    // Tested before the box is touched, since one infinite coordinate would stretch it for good.
    if (!FacetIsFinite(f)) return;
    for (const TElementRec& v : f.Vertex) {
      // The unary plus makes a copy: the 39-byte facet leaves no padding in its records, and
      // std::min takes references, which may not bind to packed fields.
      box_.Min.X = std::min(+box_.Min.X, +v.X);
      box_.Min.Y = std::min(+box_.Min.Y, +v.Y);
      box_.Min.Z = std::min(+box_.Min.Z, +v.Z);
      box_.Max.X = std::max(+box_.Max.X, +v.X);
      box_.Max.Y = std::max(+box_.Max.Y, +v.Y);
      box_.Max.Z = std::max(+box_.Max.Z, +v.Z);
    }
    // A full block goes out only when the next facet arrives, so the last block stays in memory
    // until the caller flushes it.
    if (buffer_.size() >= size_t(kFacetBlock)) Flush();
    buffer_.push_back(f);
  }
  void Flush() {
    if (!buffer_.empty() && out_.IsOpen()) {
      uint32_t written = 0;
      BlockWriteQuiet(out_, buffer_.data(), uint32_t(buffer_.size()), written);
    }
    buffer_.clear();
  }

 private:
  TFileVar& out_;
  TBox3DRec& box_;
  std::vector<TFacetRec> buffer_;
};

void ReadTextStl(const std::string& name, FacetSink& sink, std::string& status) {
  QuietLineReader in;
  if (!in.Open(name)) return;
  TFacetRec facet{};
  // The vertex expected next: 0 outside a loop, 1 to 3 inside, 4 once the facet is complete, so
  // that further vertices are ignored until the next OUTER LOOP.
  int v = 0;
  bool damaged = false;
  std::string raw;
  for (uint32_t lines = 1; in.Next(raw); ++lines) {
    const std::string line = WithoutLeadingBlanks(raw);
    bool done = false;
    if (StartsWithWord(line, "VERTEX")) {
      if (v >= 1 && v <= 3) {
        float x = 0, y = 0, z = 0;
        std::string rest = line.substr(6);
        // The mark holds for the rest of the loop, so one bad vertex drops the whole facet; the
        // next OUTER LOOP clears it.
        if (HasForeignValue(rest)) damaged = true;
        // Reading stops at the first value that fails and the others stay 0: "vertex 1 2" gives
        // (1, 2, 0).
        if (NextNumber(rest, x) && NextNumber(rest, y)) NextNumber(rest, z);
        facet.Vertex[v - 1] = TElementRec{kOpDraw3D, x, y, z};
        if (v == 3 && !damaged) sink.Add(facet);
        ++v;
      }
    } else if (StartsWithWord(line, "OUTER LOOP")) {
      v = 1;
      damaged = false;
    } else if (StartsWithWord(line, "ENDLOOP")) {
      v = 0;
    } else if (StartsWithWord(line, "ENDSOLID")) {
      done = true;
    } else if (StartsWithWord(line, "SOLID")) {
      status = "STL - ASCII " + line;
    }
    if (lines % kEscRhythm == 0 && ReliefEscPressed()) {
      ReliefState = 1;
      break;
    }
    if (done) break;
  }
}

void ReadBinaryStl(const std::string& name, FacetSink& sink, std::string& status) {
  TFileVar in;
  Assign(in, name);
  ResetFileQuiet(in, 1, 0);
  if (!in.IsOpen()) return;
  uint8_t head[kBinaryHeader + 4] = {};
  uint32_t got = 0;
  BlockReadQuiet(in, head, uint32_t(sizeof head), got);
  // A header cut short reads as zeros where it ends.
  const uint32_t stored = LoadUInt32LE(head + kBinaryHeader);
  const char* text = reinterpret_cast<const char*>(head);
  // Set before the length check, so that even a file with a short header gets a status. The header
  // text need not end in a zero byte, hence the bounded length.
  status = "STL - " + GetText(kBinaryText, -20) + " " + std::to_string(stored) + " " +
           GetText(kFacesText, -20) + " " +
           std::string(text, strnlen(text, kBinaryHeader));
  if (got < sizeof head) {
    CloseFileQuiet(in);
    return;
  }
  // The stored count does not limit the reading: whole records are read
  // while the file holds them.
  std::vector<uint8_t> block(kBinaryBlock * kBinaryRecord);
  bool aborted = false;
  uint32_t records = 0;
  while (!aborted) {
    BlockReadQuiet(in, block.data(), uint32_t(block.size()), got);
    // A cut record at the end is dropped: 120 bytes give two records. The block is a multiple of
    // the record size, so no record straddles two full blocks.
    const size_t whole = got / kBinaryRecord;
    for (size_t i = 0; i < whole; ++i) {
      const uint8_t* r = block.data() + i * kBinaryRecord;
      TFacetRec f{};
      for (int k = 0; k < 3; ++k) {
        // The first 12 bytes of a record are the normal, which is not used; the vertices start at
        // bytes 12, 24 and 36, and the last two bytes are skipped.
        const uint8_t* p = r + 12 + 12 * k;
        f.Vertex[k] = {kOpDraw3D, LoadFloatLE(p), LoadFloatLE(p + 4), LoadFloatLE(p + 8)};
      }
      sink.Add(f);
      if (++records % kEscRhythm == 0 && ReliefEscPressed()) {
        ReliefState = 1;
        aborted = true;
        break;
      }
    }
    if (got < block.size()) break;
  }
  CloseFileQuiet(in);
}

// The crossings of the closed triangle (four points) with the line at y:
// at most two, retried a twentieth of a cell lower while the line touches
// a vertex or crosses an odd number of times.
int TriangleCrossings(const TElementRec (&p)[4], float line, double retry, double (&x)[2],
                      double (&z)[2]) {
  for (int tries = 0; tries < kEdgeTries; ++tries) {
    // 32-bit positions, as the vertices they are compared with.
    const float y = float(double(line) - tries * retry);
    int count = 0;
    // The first point is tested here and the others as edge ends below. Once two crossings are
    // found, all three vertices have been tested.
    bool hit = p[0].Y == y;
    for (int e = 0; e < 3 && !hit && count < 2; ++e) {
      const TElementRec& a = p[e];
      const TElementRec& b = p[e + 1];
      if (b.Y == y) hit = true;
      const double dy = double(b.Y) - a.Y;
      // A level edge has no single crossing, and its zero height difference must not be divided
      // by.
      if (dy == 0) continue;
      const double t = (double(y) - a.Y) / dy;
      // For an edge from Y 0 to Y 4 and a line at 1, t is 0.25; with X running from 0 to 8 the
      // crossing lies at 2.
      if (t >= 0 && t < 1) {
        x[count] = a.X + t * (double(b.X) - a.X);
        z[count] = a.Z + t * (double(b.Z) - a.Z);
        ++count;
      }
    }
    // A line that misses the triangle ends here with 0 and is not retried.
    if (!hit && count % 2 == 0) return count;
  }
  return 0;
}

void RasterizeTriangle(TReliefRaster& raster, const TElementRec (&p)[4], const TBoxRec& box,
                       bool showProgress) {
  double top = 0, bottom = 0;
  ScanRangeY(top, bottom, raster, box);
  const double cellY = raster.Header.CellY;
  // Written as a negation so that a NaN cell size is refused too; an infinite range would never
  // end the loop below.
  if (!(cellY > 0) || !std::isfinite(top) || !std::isfinite(bottom)) return;
  const double lines = std::floor((top - bottom) / cellY);
  // Both ends count: from 10 down to 7.5 with cells of 1, the lines are 10, 9 and 8. A range with
  // its top below its bottom gives none.
  for (double i = 0; i <= lines; ++i) {
    const float y = float(top - i * cellY);
    double x[2], z[2];
    if (TriangleCrossings(p, y, cellY / 20, x, z) < 2) continue;
    // The row follows the grid line itself, even when the crossings were taken a little lower.
    SelectActiveRasterRow(raster, y);
    const int32_t screenRow = showProgress ? WorldToScreenY(y) : -1;
    if (x[0] <= x[1])
      RasterizeSpan(raster, screenRow, z[1], z[0], x[1], x[0]);
    else
      RasterizeSpan(raster, screenRow, z[0], z[1], x[0], x[1]);
  }
}

// One turn in the plane (u, v), in 32-bit polar form.
void TurnInPlane(float& u, float& v, float a) {
  const float r = std::sqrt(u * u + v * v);
  float phi;
  // A zero u is handled apart to avoid the division. atan covers only the right half plane, so
  // half a turn is added for negative u: (-1, 1) gives -45 + 180 = 135 degrees.
  if (u == 0.0f)
    phi = v > 0.0f ? std::numbers::pi_v<float> / 2 : -std::numbers::pi_v<float> / 2;
  else
    phi = std::atan(v / u) + (u < 0.0f ? std::numbers::pi_v<float> : 0.0f);
  u = r * std::cos(phi + a);
  v = r * std::sin(phi + a);
}

}  // namespace

bool IsTextStl(const std::string& stlName) {
  QuietLineReader in;
  if (!in.Open(stlName)) return false;
  std::string first, second;
  in.Next(first);
  in.Next(second);
  // Both lines are needed, since the free text of a binary header may itself begin with "solid". A
  // file that cannot be opened counts as binary.
  return StartsWithWord(WithoutLeadingBlanks(first), "SOLID") &&
         StartsWithWord(WithoutLeadingBlanks(second), "FACET NORMAL");
}

void ConvertStlFile(const std::string& stlName, const std::string& facetName, TBox3DRec& box,
                    int32_t maxLength, std::string& status) {
  ReliefState = 0;
  status.clear();
  InitBox3D(box);
  // The height range starts inverted so that vertices pull both ends in; without any facet it
  // stays inverted.
  box.Min.Z = 1000000.0f;
  box.Max.Z = -1000000.0f;
  TFileVar out;
  Assign(out, facetName);
  RewriteFileQuiet(out, kFacetBytes);
  FacetSink sink(out, box);
  if (IsTextStl(stlName))
    ReadTextStl(stlName, sink, status);
  else
    ReadBinaryStl(stlName, sink, status);
  // Writes the last, partly filled block, so it must come before the file is closed.
  sink.Flush();
  if (out.IsOpen()) CloseFileQuiet(out);
  // A negative length means no limit.
  if (maxLength >= 0 && status.size() > size_t(maxLength)) status.resize(size_t(maxLength));
}

void RasterizeFacetFile(const std::string& facetName, TReliefRaster& raster,
                        const TElementRec& centre, bool showProgress, float angleXY,
                        float angleYZ, float angleXZ) {
  TFileVar in;
  Assign(in, facetName);
  ResetFileQuiet(in, kFacetBytes, 0);
  if (!in.IsOpen()) return;
  if (showProgress) ReliefProgressStart(int32_t(std::clamp<int64_t>(unchecked::FileSize(in), 0, INT32_MAX)));
  std::vector<TFacetRec> block(static_cast<size_t>(kFacetReadBlock));
  int32_t done = 0;
  uint32_t got = 0;
  do {
    BlockReadQuiet(in, block.data(), uint32_t(kFacetReadBlock), got);
    for (uint32_t i = 0; i < got; ++i) {
      TElementRec p[4];
      TBoxRec box{{kOpBoxMin, 0, kEmptyBoxLow}, {kOpBoxMax, 0, kEmptyBoxHigh}};
      bool finite = true;
      for (int k = 0; k < 3; ++k) {
        float x = block[i].Vertex[k].X, y = block[i].Vertex[k].Y, z = block[i].Vertex[k].Z;
        // The turn works on local copies, so the box and the crossings see the turned points.
        RotatePoint3D(x, y, z, angleXY, angleYZ, angleXZ, centre);
        p[k] = TElementRec{kOpDraw3D, x, y, z};
        // Tested again after the turn, because 32-bit squares in it can overflow even for finite
        // input.
        finite = finite && std::isfinite(p[k].X) && std::isfinite(p[k].Y) && std::isfinite(p[k].Z);
        box.Min.Y = std::min(+box.Min.Y, +p[k].Y);
        box.Max.Y = std::max(+box.Max.Y, +p[k].Y);
      }
      // The first point repeated closes the outline, so that edge e always runs from p[e] to p[e +
      // 1].
      p[3] = p[0];
      if (showProgress) ReliefProgressStep(++done);
      if (finite) RasterizeTriangle(raster, p, box, showProgress);
    }
  } while (got == uint32_t(kFacetReadBlock) && !ReliefEscPressed());
  CloseFileQuiet(in);
}

void RasterizeSpan(TReliefRaster& raster, int32_t screenRow, double rightHeight,
                   double leftHeight, double rightX, double leftX) {
  const TReliefHeader& h = raster.Header;
  // The smaller of the two column counts bounds every index written below.
  const int32_t columns = std::min<int32_t>(int32_t(h.Columns), raster.CellColumns);
  // Both ends as fractional column positions; the left end must not lie right of the right one.
  const double e = (leftX - h.OriginX) / h.CellX;
  const double g = (rightX - h.OriginX) / h.CellX;
  int32_t f = RoundCellIndex(e), l = RoundCellIndex(g);
  if (f >= columns || l < 0) return;
  f = std::max(f, 0);
  l = std::min(l, columns - 1);
  if (f == l) {
    KeepHigherCellWithRange(leftHeight, f, raster);
    return;
  }
  // The cell's own position lies outside the span here, so it takes the height of the end instead
  // of one extrapolated past the triangle. An end clamped to the raster's edge does not come this
  // way and is interpolated.
  if (e > f) {
    KeepHigherCellWithRange(leftHeight, f, raster);
    if (f >= l) return;
    ++f;
  }
  if (l > g) {
    KeepHigherCellWithRange(rightHeight, l, raster);
    if (f >= l) return;
    --l;
  }
  const double width = rightX - leftX;
  const double slope = width != 0 ? (rightHeight - leftHeight) / width : 0.0;
  // With origin 0, cells of 1, and a span from 2.3 (height 10) to 5.6 (height 16.6), the slope is
  // 2. If the ends round to 2 and 6, those cells take the end heights, and cells 3, 4 and 5 get
  // 11.4, 13.4 and 15.4.
  const double first = leftHeight + ((h.OriginX + double(f) * h.CellX) - leftX) * slope;
  const double increment = slope * h.CellX;
  for (int32_t c = f; c <= l; ++c) KeepHigherCellWithRange(first + (c - f) * increment, c, raster);
  if (screenRow >= 0) DrawRasterSpan(&raster.Header, f, l, screenRow);
}

void RotatePoint3D(float& x, float& y, float& z, float angleXY, float angleYZ, float angleXZ,
                   const TElementRec& centre) {
  // Returning early keeps the point bit for bit; a trip through polar form would round it.
  if (angleXY == 0 && angleYZ == 0 && angleXZ == 0) return;
  float u = x - centre.X, v = y - centre.Y, w = z - centre.Z;
  // Each turn works on the result of the one before, so their order matters.
  if (angleXY != 0) TurnInPlane(u, v, angleXY);
  if (angleYZ != 0) TurnInPlane(v, w, angleYZ);
  if (angleXZ != 0) TurnInPlane(u, w, angleXZ);
  x = u + centre.X;
  y = v + centre.Y;
  z = w + centre.Z;
}

void RotatePointTwoPlanes(float& x, float& y, float& z, float angleXY, float angleYZ,
                          const TElementRec& centre) {
  if (angleXY == 0 && angleYZ == 0) return;
  float u = x - centre.X, v = y - centre.Y, w = z - centre.Z;
  // Unlike in RotatePoint3D, a turn by 0 is still carried out when the other angle is not 0, with
  // its rounding.
  TurnInPlane(u, v, angleXY);
  TurnInPlane(v, w, angleYZ);
  x = u + centre.X;
  y = v + centre.Y;
  z = w + centre.Z;
}

}  // namespace zarn
