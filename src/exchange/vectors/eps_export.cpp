/*
 * Writes element records as an EPS file in the Illustrator dialect, after asking how curves and
 * painting are to be handled. The dialog stores both choices in the general settings section, and
 * the later steps read them from there, so it has to run first. EpsCurvePass then supplies either
 * the source itself or a scratch file with Bezier curves, and WriteEpsFile passes its records to
 * EpsPathWriter between a fixed header and trailer. The path writer holds moves back until
 * something is drawn, and paints a path only when the next one starts or the data ends.
 */
#include "exchange/vectors/eps_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "exchange/exchange_files.h"
#include "exchange/exchange_settings.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"

namespace zarn {

namespace {

// 72 points to the inch of 25.4 mm.
constexpr double kPointsPerMm = 2.8346456692913385828;
constexpr int16_t kGeneralSection = 0;
constexpr size_t kGeneralSize = 153;
constexpr size_t kPaintByte = 147;
constexpr size_t kCurvesByte = 148;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextTitle = 2799;
constexpr int16_t kTextCurves = 2800;
constexpr int16_t kTextPaint = 2801;
constexpr int16_t kTextLinesOnly = 2802;
constexpr int16_t kTextBezier = 2803;
constexpr const char* kCurveFile = "VekAR2.TMP";
// A single cubic curve follows a short arc closely but a long one poorly, so the sweep is limited
// before ArcsToBeziers runs.
constexpr float kLargestSweep = 0.6108652f;  // 35 degrees
constexpr int32_t kPathPoints = 1001;
constexpr double kThinnestLine = 0.215;

double ToPoints(double mm) {
  // Coordinates that are not finite become 0, and the rest stay within the signed 16-bit range,
  // which is reached at about 11.5 m.
  const double p = std::isfinite(mm) ? mm * kPointsPerMm : 0.0;
  return std::clamp(p, -32768.0, 32767.0);
}

std::string Fixed3(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// The box in whole points, rounded outwards, so that it holds every mark.
std::string BoxNumbers(const TBox3DRec& box) {
  const auto whole = [](double v) { return std::to_string(int64_t(v)); };
  // A box from 1 to 10 mm gives 2 and 29: 2.835 is rounded down and 28.346 up.
  return whole(std::floor(ToPoints(box.Min.X))) + " " + whole(std::floor(ToPoints(box.Min.Y))) + " " +
         whole(std::ceil(ToPoints(box.Max.X))) + " " + whole(std::ceil(ToPoints(box.Max.Y)));
}

// Builds paths from the record stream. The paint operator stands after a path and depends on
// whether it closed, so it can be written only once the path is known to be over.
class EpsPathWriter {
 public:
  EpsPathWriter(TextLineOut& out, uint8_t paint) : out_(out), paint_(paint) {}

  void Take(const TElementRec& r) {
    switch (r.Op) {
      case kOpMove:
        // This must come before the new start is stored, as it compares the last drawn point with
        // the old one. The comparison is exact; a contour that misses its start by any amount
        // counts as open.
        closed_ = lastX_ == moveX_ && lastY_ == moveY_;
        moveX_ = r.X;
        moveY_ = r.Y;
        needMove_ = true;
        break;
      case kOpDraw:
      case kOpDraw3D:
        MoveIfNeeded();
        out_.Line(N(r.X) + " " + N(r.Y) + " L");
        Drawn(r);
        break;
      case 14:
        // The control points of ops 14 and 15 are only kept; op 16 brings the end point and writes
        // the whole curve, so both have to come before it.
        c1x_ = r.X;
        c1y_ = r.Y;
        break;
      case 15:
        c2x_ = r.X;
        c2y_ = r.Y;
        break;
      case 16:
        MoveIfNeeded();
        out_.Line(N(c1x_) + " " + N(c1y_) + " " + N(c2x_) + " " + N(c2y_) + " " + N(r.X) + " " + N(r.Y) + " c");
        Drawn(r);
        break;
      case kOpToolFirst:
        // The width is twice Y: 0.5 gives 1 mm, written as 2.835. Smaller results are raised to
        // the thinnest line.
        out_.Line(Fixed3(std::max(kThinnestLine, ToPoints(2.0 * double(r.Y)))) + " w");
        break;
      default:
        break;
    }
  }

  // No further move follows the last path, so without this call it would stay unpainted.
  void End() {
    closed_ = lastX_ == moveX_ && lastY_ == moveY_;
    EndPath();
  }

 private:
  static std::string N(float v) { return FormatEpsNumber(v); }

  // Ends the previous path before starting the new one. Moves with nothing drawn after them
  // therefore leave no trace, and a draw without an earlier move starts at 0, 0.
  void MoveIfNeeded() {
    if (!needMove_) return;
    EndPath();
    out_.Line(N(moveX_) + " " + N(moveY_) + " m");
    needMove_ = false;
    open_ = true;
    count_ = 0;
  }

  void Drawn(const TElementRec& r) {
    lastX_ = r.X;
    lastY_ = r.Y;
    // Lines and curves count alike, so 1500 of them in one contour go out as 1001 and 499. The
    // path is not ended here: the next draw does that through MoveIfNeeded, or End if nothing
    // follows.
    if (++count_ == kPathPoints) {
      // Long contours go out as several paths, the next one starting here.
      needMove_ = true;
      moveX_ = r.X;
      moveY_ = r.Y;
      closed_ = false;
    }
  }

  void EndPath() {
    if (!open_) return;
    open_ = false;
    // Lower-case operators close the path before painting and upper-case ones leave it open. A
    // paint value other than these two kinds writes no operator.
    if (paint_ == kEpsStroke) out_.Line(closed_ ? "s" : "S");
    else if (paint_ == kEpsFillAndStroke) out_.Line(closed_ ? "b" : "B");
  }

  TextLineOut& out_;
  uint8_t paint_;
  bool needMove_ = true, open_ = false, closed_ = false;
  float moveX_ = 0, moveY_ = 0, lastX_ = 0, lastY_ = 0;
  float c1x_ = 0, c1y_ = 0, c2x_ = 0, c2y_ = 0;
  int32_t count_ = 0;
};

void ReadGeneral(std::vector<uint8_t>& section) {
  // Cleared first, so that bytes the read does not fill are 0.
  section.assign(kGeneralSize, 0);
  ReadSection(kGeneralSection, section.data(), uint16_t(section.size()));
}

}  // namespace

std::string FormatEpsNumber(double mm) { return Fixed3(ToPoints(mm)); }

bool WriteEpsFile(const std::string& source, const std::string& target, uint8_t paintKind) {
  const int32_t total = CountElementRecords(source);
  // An empty source counts as success and leaves the target untouched.
  if (total <= 0) return true;
  TBox3DRec box{};
  GetAnyFileBox3D(source, box);
  // The header comes before the paths and needs the extent, so the box is taken from the source in
  // a separate step.
  const std::string numbers = BoxNumbers(box);
  std::ifstream in(source, std::ios::binary);
  OpenProgressBar(total);
  const bool ok = WriteTextFileSafely(target, 10000, [&](TextLineOut& out) {
    for (const std::string& s :
         {std::string("%!PS-Adobe-2.0"), std::string("%%Creator: Adobe Illustrator compatible"),
          std::string("%%Title:         Vor-nek  EPS-Export aus LG1"), "%%BoundingBox:   " + numbers,
          std::string("%%CreationDate:  0"), std::string("%%DocumentFonts: 0"), std::string("%%ColorUsage:    0"),
          "%%TileBox:       " + numbers, std::string("%%EndComments"), std::string("%%BeginProcSets:"),
          std::string("/Adobe_Streamline_1.0"), std::string("end"), std::string("%%EndProcSet"),
          std::string("%%EndProlog"), std::string("%%BeginSetup"), std::string("%%EndSetup")})
      out.Line(s);
    EpsPathWriter paths(out, paintKind);
    bool first = true;
    int32_t done = 0;
    WalkElementBlocks(in, [&](const TElementRec* block, size_t n) {
      if (first) {
        first = false;
        out.Line("u");
        // Black as stroke colour, in CMYK. The width after it applies until a tool record sets
        // another.
        out.Line("0.000 0.000 0.000 1.000 K");
        out.Line(Fixed3(kThinnestLine) + " w");
      }
      for (size_t i = 0; i < n; ++i) paths.Take(block[i]);
      done += int32_t(n);
      AdvanceProgressBar(done);
      if (out.Failed()) return false;
      // Esc stops the walk, but the last path and the trailer are still written and the result is
      // true, so the file ends properly with fewer paths.
      return !CheckEscAbort();
    });
    if (out.Failed()) return false;
    paths.End();
    out.Line("U");
    out.Line("%%Trailer");
    out.Line("_E end");
    return true;
  });
  if (!ok) ShowError(kTextWriteError);
  return ok;
}

bool EpsExportDialog() {
  std::vector<uint8_t> section;
  ReadGeneral(section);
  TFieldDescArray fields;
  fields[0].Label = GetText(kTextCurves, -29);
  fields[0].Kind = 'A';
  NewChoiceList(fields[0].List);
  // The entries count from 1, like Min and Max, so the value stored is the entry number itself.
  fields[0].List->Entries[1] = GetText(kTextLinesOnly, 8);
  fields[0].List->Entries[2] = GetText(kTextBezier, 8);
  fields[0].Value = section[kCurvesByte];
  fields[0].Min = 1;
  fields[0].Max = 2;
  fields[0].Width = 8;
  fields[1].Label = GetText(kTextPaint, -29);
  fields[1].Kind = 'A';
  NewChoiceList(fields[1].List);
  fields[1].List->Entries[1] = "  Corel5";
  fields[1].List->Entries[2] = "  Corel8";
  fields[1].Value = section[kPaintByte];
  fields[1].Min = 1;
  fields[1].Max = 2;
  fields[1].Width = 8;
  RunFieldDialogPlain(GetText(kTextTitle, -29), fields, uint16_t(2 | kClickOutsideMode));
  // With this answer from the dialog nothing is stored and ExportEps stops.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return false;
  // Read afresh, so that the write back replaces just the two bytes and keeps the section's
  // current content otherwise.
  ReadGeneral(section);
  section[kCurvesByte] = uint8_t(std::clamp(std::nearbyint(fields[0].Value), 0.0f, 255.0f));
  section[kPaintByte] = uint8_t(std::clamp(std::nearbyint(fields[1].Value), 0.0f, 255.0f));
  WriteSection(kGeneralSection, section.data(), uint16_t(section.size()));
  return true;
}

void ExportEps(const std::string& source) {
  if (!EpsExportDialog()) return;
  const std::string chosen = ChooseExchangeFile(kLastExportFolderSection, ".EPS", kFileModeSave);
  if (chosen.empty()) return;
  std::vector<uint8_t> section;
  // Read after the dialog, so the paint kind is the one just chosen.
  ReadGeneral(section);
  WriteEpsFile(EpsCurvePass(source), chosen, section[kPaintByte]);
}

std::string EpsCurvePass(const std::string& source) {
  std::vector<uint8_t> section;
  ReadGeneral(section);
  const float tolerance = ExportArcTolerance();
  // Without the Bezier choice or a tolerance above 0 the source goes out unchanged, and no scratch
  // file is made.
  if (section[kCurvesByte] != kEpsBezierArcs || !(tolerance > 0)) return source;
  NormaliseAndFitArcs(source, kCurveFile, kFitFormArcs, kLargestSweep, tolerance, 10000);
  // Rewrites the fitted scratch file in place; the source is not altered. The returned name must
  // be used before another fitting run replaces its content.
  ArcsToBeziers(kCurveFile);
  return kCurveFile;
}

}  // namespace zarn
