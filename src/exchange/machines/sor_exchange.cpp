/*
 * Imports SOR programs into layer files and exports element files as SOR programs. On import the
 * reader runs the program into a work file, whose moves and draws are then shared out among the
 * layers; one code is passed through both steps and decides what is shown at the end. On export
 * the options are asked first, then a single SorWriter gets the records in order, either all
 * through Flat or all through Spatial. The writer remembers the last position and record kind, and
 * from these decides when a contour start, a depth change or a short step needs a line.
 */
#include "exchange/machines/sor_exchange.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/import_postprocess.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_settings.h"
#include "exchange/machines/sor_reader.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Used both for the result of an import and for the arc-fitted copy of an export, so each run
// overwrites the other's.
constexpr const char* kResultFile = "VekAR2.TMP";
constexpr size_t kLayerBlock = 1000;
constexpr size_t kOutBuffer = 5000;
// The factor is a 16-bit value and takes up this byte and the next.
constexpr uint16_t kDepthFactorByte = 4;

constexpr int16_t kTextTitle = 555;
constexpr int16_t kTextFrame = 556;
constexpr int16_t kTextFactor = 99;
constexpr int16_t kTextUnknown = 284;
constexpr int16_t kTextWriteError = 8;
constexpr int16_t kTextUnreadable = 28;
constexpr int16_t kTextCallsTooDeep = 5500;
constexpr int16_t kTextOutOfRange = 5505;
constexpr int16_t kTextLoopError = 9813;
constexpr int16_t kTextTooManyPrograms = 9814;
constexpr int16_t kTextNoMain = 9815;
constexpr int16_t kTextNoNumber = 9816;
constexpr int16_t kTextNumberUnreadable = 9817;
constexpr int16_t kTextRoundingFailed = 9818;

bool IsDraw(uint8_t op) { return op == kOpDraw || op == kOpDraw3D; }

double Thousandths(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }

std::string AngleText(double degrees) {
  const std::string t = FormatShortNumber(degrees);
  // Compared after formatting, so an angle that is rounded to 360 in the text also becomes 0.
  return t == "360" ? "0" : t;
}

// The reader's failures as the import shows them.
void ShowReaderFailure(int16_t code) {
  switch (code) {
    case kSorNestedProgram: ShowError(kTextLoopError); break;
    case kSorTooManyPrograms: ShowError(kTextTooManyPrograms); break;
    case kSorNoMain: ShowError(kTextNoMain); break;
    case kSorWriteFailed: ShowError(kTextWriteError); break;
    case kSorNumberMissing: ShowError(kTextNoNumber); break;
    case kSorNumberUnreadable: ShowError(kTextNumberUnreadable); break;
    case kSorRoundingFailed: ShowError(kTextRoundingFailed); break;
    case kSorCallsTooDeep: ShowError(kTextCallsTooDeep); break;
    case kSorFileUnreadable: ShowError(kTextUnreadable); break;
    case kSorNotFinite: ShowError(kTextOutOfRange); break;
    // Success shows nothing; ImportSorFile relies on this, as it also comes here when the import
    // went through without unknown words.
    default: break;
  }
}

// The program text written line by line.
class SorWriter {
 public:
  SorWriter(TextLineOut& out, int16_t factor) : out_(out), factor_(factor) {}

  void Line(const std::string& s) { out_.Line(s); }
  void Point(const char* keyword, double x, double y) {
    Line(std::string(keyword) + " " + FormatShortNumber(x) + " " + FormatShortNumber(y));
  }
  void Depth(double x, double y, double z) {
    Line("D3A " + FormatShortNumber(x) + " " + FormatShortNumber(y) + " " + FormatShortNumber(z));
  }
  void Tool(long n) {
    // tool_ starts at 0 and numbers begin at 1, so the first tool is written in any case and later
    // repeats are left out.
    if (n < 1) n = 1;
    if (n == tool_) return;
    tool_ = n;
    Line("WZ " + std::to_string(n));
  }

  // The "OB" line of an arc record and the end it leaves the pen at; false
  // when its sweep rounds to nothing.
  bool Arc(const TElementRec& r, TElementRec& last) {
    if (std::nearbyint(double(r.Z) * 1000.0) == 0) return false;
    double radius = Thousandths(r.X);
    // The end point below uses the limited radius, so last matches the arc as written.
    if (radius > 9999.999) radius = 9999.999;
    const double a = double(r.Y), s = double(r.Z);
    Line("OB " + AngleText(a * 180.0 / kPi) + " " + AngleText(s * 180.0 / kPi) + " " +
         FormatShortNumber(radius));
    // The centre lies at the pen minus radius times the start direction; adding the end direction
    // gives the new pen. From (10, 0) with radius 10, start 0 and a quarter turn, X changes by -10
    // and Y by +10, giving (0, 10).
    last.X = float(double(last.X) + radius * (std::cos(a + s) - std::cos(a)));
    last.Y = float(double(last.Y) + radius * (std::sin(a + s) - std::sin(a)));
    return true;
  }

  // Takes the whole list and an index because a draw on the spot of its move depends on the record
  // after it.
  void Flat(const std::vector<TElementRec>& all, size_t i) {
    const TElementRec r = Rounded(all[i]);
    if (r.Op == kOpMove) {
      // A move is only remembered and gets its line when something is drawn from it, so of several
      // moves in a row the last one counts and a trailing move leaves nothing.
      last_ = r;
    } else if (IsDraw(r.Op)) {
      if (last_.Op == kOpMove) {
        if (SameVertex(r, last_)) {
          const bool drawFollows =
              i + 1 < all.size() && (IsDraw(all[i + 1].Op) || all[i + 1].Op == kOpArc);
          // A draw that goes nowhere is a single point, written as PIK, unless a draw or arc
          // continues from it; then it is just the start of that contour.
          Point(drawFollows ? "M" : "PIK", r.X, r.Y);
        } else {
          Point("M", last_.X, last_.Y);
          Point("D", r.X, r.Y);
        }
      } else {
        // last_ stays at the last written point, so a run of very short steps is written once it
        // has gone 0.002 from there.
        if (VertexDistance(r, last_) < 0.002f) return;
        Point("D", r.X, r.Y);
      }
      last_ = r;
    } else if (r.Op == kOpArc) {
      // Tested before the start point is written; otherwise an arc that Arc drops would leave a
      // lone M line behind.
      if (std::nearbyint(double(r.Z) * 1000.0) == 0) return;
      if (last_.Op == kOpMove) Point("M", last_.X, last_.Y);
      Arc(r, last_);
      last_.Op = kOpArc;
    } else if (r.Op == kOpLayer && factor_ != 0) {
      // Layer numbers start at 0 and tools at 1, so layer 0 becomes tool 1. A factor of 0 leaves
      // the tool lines out.
      Tool(NearestLong(r.X) + 1);
    }
  }

  void Spatial(const TElementRec& in) {
    const TElementRec r = Rounded(in);
    const double f = factor_;
    switch (r.Op) {
      case kOpDraw:
        // A flat draw has no depth of its own, so after a move or a 3D draw the depth from record
        // 156 is set first. With plunge 2, clearance 3 and factor -1 this gives -5.
        if (last_.Op == kOpMove || last_.Op == kOpDraw3D) Depth(last_.X, last_.Y, (plunge_ + clear_) * f);
        if (VertexDistance(r, last_) >= 0.002f) Point("D", r.X, r.Y);
        last_ = r;
        break;
      case kOpMove:
        // The tool goes back to 0 at the old position before the move is written. Before the first
        // move there is nothing to raise.
        if (lift_) Depth(last_.X, last_.Y, 0);
        Point("M", r.X, r.Y);
        lift_ = true;
        last_ = r;
        break;
      case kOpDraw3D:
        // A D3A line has X and Y as well, so a change of depth is written as one line at the
        // target; at equal depth a plain D line is enough.
        if (last_.Op == kOpMove || last_.Z != r.Z) Depth(r.X, r.Y, (double(r.Z) + clear_) * f);
        else if (VertexDistance(r, last_) >= 0.002f) Point("D", r.X, r.Y);
        last_ = r;
        break;
      case kOpArc:
        if (last_.Op == kOpMove) Depth(last_.X, last_.Y, (plunge_ + clear_) * f);
        Arc(r, last_);
        last_.Op = kOpArc;
        break;
      case 156:
        plunge_ = in.Y;
        clear_ = in.Z;
        break;
      case 157:
        if (lift_) Depth(last_.X, last_.Y, 0);
        Tool(NearestLong(in.Z));
        // The tool was just raised for the change, so the next move must not raise it again.
        lift_ = false;
        break;
      default: break;
    }
  }

  // Contours are otherwise raised by the move or tool change that follows them, so records that
  // end in a draw need this call after the last one.
  void FinishSpatial() {
    if (lift_ && IsDraw(last_.Op)) Depth(last_.X, last_.Y, 0);
  }

 private:
  static constexpr uint8_t kOpArc = 13;
  // Points go to thousandths; an arc keeps its angles.
  static TElementRec Rounded(TElementRec r) {
    if (r.Op == kOpMove || IsDraw(r.Op)) {
      r.X = float(Thousandths(r.X));
      r.Y = float(Thousandths(r.Y));
    }
    return r;
  }
  static long NearestLong(float v) {
    // A value that is not finite counts as 0, and the clamp keeps the result within a 32-bit long.
    const double d = std::isfinite(v) ? std::nearbyint(double(v)) : 0.0;
    return long(std::clamp(d, -1e9, 1e9));
  }
  TextLineOut& out_;
  int16_t factor_;
  // Starts as a move to the origin, so a 2D file that begins with a draw elsewhere gets an M line
  // at 0 0 first.
  TElementRec last_{kOpMove, 0, 0, 0};
  long tool_ = 0;
  bool lift_ = false;
  float plunge_ = 0, clear_ = 0;
};

}  // namespace

void AppendSorResult(const std::string& sourceFileName, const std::string& layerFileName,
                     int16_t& code) {
  const std::vector<TElementRec> source = LoadRecordList(sourceFileName);
  std::string target = layerFileName;
  std::vector<TElementRec> block;
  SetColorMode(platform::kRop2CopyPen, CurrentLayerColour());
  auto flush = [&] {
    // code is set on failure and not touched on success, so an error from an early block survives
    // the later ones.
    if (!block.empty() && !AppendRecordsSafely(target, block)) code = kSorWriteFailed;
    block.clear();
  };
  for (const TElementRec& r : source) {
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) {
      if (block.size() >= kLayerBlock) flush();
      block.push_back(r);
      DrawElementRecord(r);
    } else if (r.Op == kOpLayer) {
      // The collected records belong to the old layer and must be written before target changes.
      flush();
      const int16_t layer = ReduceLayerNumber(r.X);
      LayerFileName(layer, target);
      SetColorMode(platform::kRop2CopyPen, LayerColour(layer));
    }
  }
  // Writes the last block, which is usually not full.
  flush();
}

void ImportSorFile(const std::string& sorFileName) {
  std::string unknown;
  int16_t code = 0;
  const std::string result = WorkFolder + kResultFile;
  ReadSorProgram(sorFileName, result, unknown, code, 255);
  if (code == kSorOk) {
    std::string layer;
    CurrentLayerFileName(layer);
    AppendSorResult(result, layer, code);
  }
  // code is tested again because AppendSorResult may have changed it to a write failure.
  if (code == kSorOk && !unknown.empty()) {
    WriteTextCell(1, 2, GetText(kTextUnknown, -39), false, 0, 15);
    // Shows at most four rows of 64 characters; anything beyond 256 is left out.
    for (int16_t row = 0; row < 4 && size_t(row) * 64 < unknown.size(); ++row)
      WriteTextCell(1, int16_t(3 + row), unknown.substr(size_t(row) * 64, 64), false, 0, 15);
  } else {
    ShowReaderFailure(code);
  }
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

void ImportSorProgram() {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, "", kFileModeOpen, 20);
  if (chosen.empty()) return;
  ClearStatusLine();
  ImportSorFile(chosen);
}

bool HasDepthRecords(const std::string& elementFileName) {
  for (const TElementRec& r : LoadRecordList(elementFileName)) {
    // A draw at 0 or below does not count either, so such a file is exported in the 2D form unless
    // it has tool records.
    if (IsDraw(r.Op) && r.Z > 0.0f && r.Z != 1.0f) return true;
    if (r.Op >= kOpToolFirst && r.Op <= kOpToolLast) return true;
  }
  return false;
}

bool WriteSorProgram(const std::string& elementFileName, const std::string& sorFileName,
                     bool frameOption, int16_t depthFactor, bool depthMode) {
  std::string source = elementFileName;
  const float tolerance = ExportArcTolerance();
  if (tolerance > 0.0f) {
    source = WorkFolder + kResultFile;
    NormaliseAndFitArcs(elementFileName, source, 0, float(2 * kPi), tolerance, 10000.0f);
    if (frameOption) MergeFullCircles(source, tolerance);
  }
  const std::vector<TElementRec> all = LoadRecordList(source);
  // A factor of 0 sends a machining file through Flat, which then writes no depths and no tool
  // changes.
  const bool spatial = depthMode && depthFactor != 0;
  OpenProgressBar(int32_t(std::min<size_t>(all.size(), INT32_MAX)));
  // Tells a write error from a stop by Esc: both make the callback return false, but only the
  // error gets a message.
  bool failed = false;
  const bool ok = WriteTextFileSafely(sorFileName, kOutBuffer, [&](TextLineOut& out) {
    SorWriter w(out, depthFactor);
    w.Line("PR MAIN");
    if (frameOption) w.Line("RE");
    for (size_t i = 0; i < all.size(); ++i) {
      if (spatial) w.Spatial(all[i]);
      else w.Flat(all, i);
      AdvanceProgressBar(int32_t(std::min<size_t>(i + 1, INT32_MAX)));
      if (CheckEscAbort()) return false;
    }
    if (spatial) w.FinishSpatial();
    if (frameOption) w.Line("RA");
    w.Line("END");
    failed = out.Failed();
    return !failed;
  });
  if (failed) ShowError(kTextWriteError);
  return ok;
}

bool AskSorExportOptions(bool depthMode, bool& frameOption, int16_t& depthFactor) {
  uint8_t recent[kRecentSettingsSize];
  // The whole section is read and later written back, so the settings beside the factor keep their
  // values.
  ReadSection(kRecentSettingsSection, recent, sizeof recent);
  int16_t factor = 0;
  std::memcpy(&factor, recent + kDepthFactorByte, sizeof factor);
  TFieldDescArray fields;
  size_t n = 0;
  // The frame question exists only in the 2D case and then sits in fields[0]; the factor is the
  // last field used in both cases, at n - 1.
  if (!depthMode) {
    TFieldDescRec& frame = fields[n++];
    frame.Label = GetText(kTextFrame, -39);
    frame.Kind = 'B';
    frame.Width = 5;
    frame.Value = 1.0f;
    frame.Max = 1.0f;
    frame.Min = 0.0f;
  }
  TFieldDescRec& f = fields[n++];
  f.Label = GetText(kTextFactor, -39);
  f.Kind = 'I';
  f.Width = 8;
  f.Decimals = 0;
  f.Value = float(factor);
  f.Max = 1.0f;
  f.Min = -1.0f;
  RunFieldDialogPlain(GetText(kTextTitle, -39), fields, uint16_t(n));
  // The dialog reports a cancel through the Decimals of the last record in the array. Leaving here
  // keeps the stored factor and the caller's variables unchanged.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return false;
  const float chosen = fields[n - 1].Value;
  // A value that is not finite becomes 0; others are rounded and limited, so 0.7 gives 1 and -3
  // gives -1.
  factor = int16_t(std::clamp(std::isfinite(chosen) ? std::nearbyint(double(chosen)) : 0.0, -1.0, 1.0));
  std::memcpy(recent + kDepthFactorByte, &factor, sizeof factor);
  WriteSection(kRecentSettingsSection, recent, sizeof recent);
  depthFactor = factor;
  frameOption = !depthMode && fields[0].Value != 0.0f;
  return true;
}

void ExportSorProgram(const std::string& elementFileName) {
  if (CountElementRecords(elementFileName) < 1) return;
  const std::string target = ChooseExchangeFile(kLastExportFolderSection, ".SOR", kFileModeSave, 0);
  if (target.empty()) return;
  // This one answer decides both which questions are asked and whether the 3D form is written.
  const bool depth = HasDepthRecords(elementFileName);
  bool frame = false;
  int16_t factor = 0;
  if (!AskSorExportOptions(depth, frame, factor)) return;
  WriteSorProgram(elementFileName, target, frame, factor, depth);
}

}  // namespace zarn
