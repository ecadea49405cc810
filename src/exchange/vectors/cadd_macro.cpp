/*
 * Writes drawings as macro text and reads such text back, as move and draw records. Export keeps
 * the pen position while it walks the source and gives each drawn record a complete LI command on
 * two lines, with a YC line when the layer changes. Import reads a command, fetches its further
 * points from the following lines and hands them to McrReader, which breaks circles and arcs into
 * short lines. The new records are shown at once but reach the target only in one append at the
 * end.
 */
#include "exchange/vectors/cadd_macro.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "exchange/exchange_files.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/element_display.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kExportColour = 13;
constexpr size_t kOutBuffer = 5000;
constexpr size_t kLineLength = 255;
// Raising the first point of a three-point arc by 0.001 only ends when its
// Y changes; far from 0 it never would, so the raising is bounded.
constexpr int kMaxRaises = 1000;

std::string PointText(double x, double y) { return FormatShortNumber(x) + ", " + FormatShortNumber(y) + ";"; }

// Reads the values of one macro line in turn.
class ValueScanner {
 public:
  // The scanner keeps a reference, so the line must outlive it. For a command line, start behind
  // the two command characters: the digit in C2 or A3 would otherwise be read as the first value.
  explicit ValueScanner(const std::string& line, size_t from) : line_(line), pos_(from) {}
  // False (value 0) when no number follows or it cannot be read.
  bool Next(double& value) {
    value = 0;
    auto numeric = [](char c) { return std::isdigit(uint8_t(c)) || c == '+' || c == '-' || c == '.'; };
    while (pos_ < line_.size() && !numeric(line_[pos_])) ++pos_;
    // At most 39 characters go into one number; what is left of a longer run is read as the next
    // value.
    std::string text;
    while (pos_ < line_.size() && numeric(line_[pos_]) && text.size() < 39) text += line_[pos_++];
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
  }

 private:
  const std::string& line_;
  size_t pos_;
};

// Collects the records of one macro. lastX_ and lastY_ hold the end of the latest shape, so a line
// or arc that starts exactly there continues the contour without a new move.
class McrReader {
 public:
  explicit McrReader(std::vector<TElementRec>& out) : out_(out) {}

  void Add(uint8_t op, double x, double y) {
    const TElementRec r{op, float(x), float(y), 0.0f};
    DrawElementRecord(r);
    out_.push_back(r);
  }

  // The points of an arc about C from angle a through the sweep w.
  void ArcPoints(double cx, double cy, double r, double a, double w, bool move) {
    // ArcStepFactor is the number of steps per radian. It takes the sign of the sweep, so that k /
    // s below runs in the direction of the arc.
    double s = std::fabs(double(ArcStepFactor));
    if (w < 0) s = -s;
    auto at = [&](double t) { return std::pair{cx + r * std::cos(t), cy + r * std::sin(t)}; };
    if (move) {
      const auto [x, y] = at(a);
      Add(kOpMove, x, y);
    }
    // With a factor of 10 and a half turn, s * w is 31.4 and n is 31: 30 points stand 0.1 radian
    // apart, and the end point follows separately. A factor of 0 takes the other branch, so
    // nothing is divided by it.
    if (std::fabs(s * w) > 2) {
      const long n = std::lround(std::fabs(s * w));
      for (long k = 1; k < n; ++k) {
        const auto [x, y] = at(a + double(k) / s);
        Add(kOpDraw, x, y);
      }
    } else {
      // A short arc gets just its middle point, which still keeps it from collapsing into its
      // chord.
      const auto [x, y] = at(a + w / 2);
      Add(kOpDraw, x, y);
    }
    // The end is computed from the full sweep, not from the steps, so rounding n leaves no gap
    // there.
    const auto [x, y] = at(a + w);
    Add(kOpDraw, x, y);
  }

  void Line(double x1, double y1, double x2, double y2) {
    if (x1 != lastX_ || y1 != lastY_) Add(kOpMove, x1, y1);
    Add(kOpDraw, x2, y2);
    SetLast(x2, y2);
  }

  // A move and a draw to the same place: a line of no length stands for the point.
  void Point(double x, double y) {
    Add(kOpMove, x, y);
    Add(kOpDraw, x, y);
    SetLast(x, y);
  }

  void Circle(double x1, double y1, double x2, double y2) {
    // The two points are the ends of a diameter: (0, 0) and (10, 0) give centre (5, 0) and radius
    // 5. The outline starts at angle 0, here (10, 0), whichever point came first.
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double r = std::hypot(x2 - x1, y2 - y1) / 2;
    if (!std::isfinite(r)) return;
    ArcPoints(cx, cy, r, 0, 2 * kPi, true);
    // The next line is compared with where the pen stands: the circle's end.
    SetLast(double(out_.back().X), double(out_.back().Y));
  }

  void Arc(double x1, double y1, double x2, double y2, double x3, double y3) {
    // Both slopes below divide by a difference in Y from the first point, so neither may be 0.
    for (int i = 0; (y2 - y1 == 0 || y3 - y1 == 0); ++i) {
      if (i == kMaxRaises) return;
      y1 += 0.001;
    }
    // Inverse slopes of the two chords from the first point. Equal values mean the three points
    // lie on one line and have no circle; the arc is then left out and the pen position stays.
    const double m1 = (x2 - x1) / (y2 - y1), m2 = (x3 - x1) / (y3 - y1);
    if (m1 == m2 || !std::isfinite(m1) || !std::isfinite(m2)) return;
    // The centre is where the perpendicular bisectors of the two chords meet. For (5, 0), (3, 4),
    // (0, 5) the inverse slopes are -0.5 and -1, which gives centre (0, 0) and radius 5.
    const double cx = ((y3 - y1) / 2 + ((x3 - x1) / 2 + x1) * m2 - (y2 - y1) / 2 - ((x2 - x1) / 2 + x1) * m1) /
                      (m2 - m1);
    const double cy = ((x2 - x1) / 2 + x1) * m1 + (y2 - y1) / 2 + y1 - m1 * cx;
    const double r = std::hypot(x1 - cx, y1 - cy);
    if (!std::isfinite(cx) || !std::isfinite(cy) || !(r > 0) || !std::isfinite(r)) return;
    // The exact arc cosine: an argument guard that shifts it near 0 and pi
    // would start the arc beside its point by up to r / 316.
    auto angle = [&](double px, double py) {
      // Rounding can push the quotient just past 1, where acos has no result, hence the clamp.
      // acos covers only the upper half circle, so points below the centre are mirrored.
      double a = std::acos(std::clamp((px - cx) / r, -1.0, 1.0));
      if (py < cy) a = 2 * kPi - a;
      return a;
    };
    const double a1 = angle(x1, y1), a3 = angle(x3, y3);
    // The sign of the area spanned by the three points gives the direction. In the example above
    // it is 10, so the arc runs counterclockwise.
    const bool ccw = x1 * y2 + (y1 - y2) * x3 - (x1 - x2) * y3 - y1 * x2 > 0;
    // A full turn is added or taken away to force the right sign, then removed if the sweep
    // exceeds one turn. From 0 to 90 degrees counterclockwise gives 450, then 90.
    double w = ccw ? a3 - a1 + 2 * kPi : a3 - a1 - 2 * kPi;
    if (w > 2 * kPi) w -= 2 * kPi;
    if (w < -2 * kPi) w += 2 * kPi;
    ArcPoints(cx, cy, r, a1, w, x1 != lastX_ || y1 != lastY_);
    // The point as read, not the computed end: a following line that repeats the same numbers must
    // compare equal.
    SetLast(x3, y3);
  }

 private:
  void SetLast(double x, double y) {
    lastX_ = x;
    lastY_ = y;
  }
  std::vector<TElementRec>& out_;
  double lastX_ = 0, lastY_ = 0;
};

}  // namespace

bool WriteMcrFile(const std::string& target, const std::string& source) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  OpenProgressBar(int32_t(std::min<std::streamoff>(size / std::streamoff(sizeof(TElementRec)), INT32_MAX)));
  SetColor(kExportColour);
  const bool ok = WriteTextFileSafely(target, kOutBuffer, [&](TextLineOut& out) {
    for (const char* s : {"UN,M;", "OD,--,RB,--,MO,OR,--,TS,J,L,!;", "YC,  0;", "LC, 15;", "LT,  0;", "LW,  0;"})
      out.Line(s);
    // Matches the "YC,  0;" of the preamble, so a layer line is needed only when the layer
    // changes.
    int layer = 0;
    float lastX = 0, lastY = 0;
    int32_t done = 0;
    WalkElementBlocks(in, [&](const TElementRec* block, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        const TElementRec& r = block[i];
        if (r.Op == kOpDraw || r.Op == kOpDraw3D) {
          // Each segment states its own start, so a move needs no output and only updates the pen
          // position.
          out.Line("LI, " + PointText(lastX, lastY));
          out.Line("    " + PointText(r.X, r.Y));
          DrawElementRecord(TElementRec{kOpMove, lastX, lastY, 0});
          DrawElementRecord(TElementRec{kOpDraw, r.X, r.Y, 0});
          lastX = r.X;
          lastY = r.Y;
        } else if (r.Op == kOpMove) {
          lastX = r.X;
          lastY = r.Y;
        } else if (r.Op == kOpLayer) {
          // Rounded and held to 0 to 199: 3.6 becomes layer 4 and 250 becomes 199. A value that is
          // not finite counts as 0.
          const double x = std::isfinite(r.X) ? std::nearbyint(double(r.X)) : 0.0;
          const int n199 = int(std::clamp(x, 0.0, 199.0));
          if (n199 != layer) {
            out.Line("YC,  " + std::to_string(n199) + ";");
            layer = n199;
          }
        }
      }
      done += int32_t(n);
      AdvanceProgressBar(done);
      if (out.Failed()) return false;
      // Esc ends only the walk. The closing commands still follow and the function returns true,
      // leaving a shorter but complete macro.
      return !CheckEscAbort();
    });
    if (out.Failed()) return false;
    for (const char* s : {"PU;", "RB,++;", "OD,++;", "OR,--;", "TS,J,L,!;", "UN,M;"}) out.Line(s);
    return true;
  });
  if (!ok) ShowError(kTextWriteError);
  return ok;
}

void ExportCaddMacro(const std::string& source) {
  if (CountElementRecords(source) < 2) return;
  const std::string chosen = ChooseExchangeFile(kLastExportFolderSection, ".MCR", kFileModeSave);
  if (chosen.empty()) return;
  WriteMcrFile(chosen, source);
}

void ReadMcrFile(const std::string& macro, const std::string& target) {
  HideCursor();
  std::ifstream in(macro, std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // The bar counts bytes here, not records as in the export, because the number of commands is not
  // known beforehand.
  OpenProgressBar(int32_t(std::min<std::streamoff>(size, INT32_MAX)));
  SetColor(CurrentLayerColour());
  std::vector<TElementRec> records;
  McrReader reader(records);
  CrLfLineReader lines(in, kLineLength);
  std::string line, second, third;
  bool stop = false;
  while (!stop && lines.Next(line)) {
    AdvanceProgressBar(int32_t(std::min<int64_t>(lines.Position(), INT32_MAX)));
    std::string command = line.substr(0, 2);
    for (char& c : command) c = char(std::toupper(uint8_t(c)));
    // A second or third point stands on the following line.
    auto values = [&](const std::string& text, size_t from, double& x, double& y) {
      ValueScanner scan(text, from);
      const bool a = scan.Next(x);
      const bool b = a && scan.Next(y);
      if (!a || !b) stop = true;
    };
    auto nextLine = [&](std::string& text) {
      // second and third keep their text between commands, so at the end of the file they are
      // emptied; otherwise old points would be read again.
      if (!lines.Next(text)) text.clear();
    };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    if (command == "LI" || command == "C2" || command == "A3") {
      values(line, 2, x1, y1);
      nextLine(second);
      values(second, 0, x2, y2);
      if (command == "A3") {
        nextLine(third);
        values(third, 0, x3, y3);
      }
      if (command == "LI") reader.Line(x1, y1, x2, y2);
      else if (command == "C2") reader.Circle(x1, y1, x2, y2);
      else reader.Arc(x1, y1, x2, y2, x3, y3);
    } else if (command == "PO") {
      values(line, 2, x1, y1);
      reader.Point(x1, y1);
    }
  }
  AppendRecordsSafely(target, records);
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

void ImportCaddMacro(const std::string& target) {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".MCR", kFileModeOpen);
  if (chosen.empty()) return;
  ReadMcrFile(chosen, target);
}

}  // namespace zarn
