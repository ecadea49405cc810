/*
 * Converts the path operations of one PDF page into packed move and draw records, shows them while
 * they arrive and later appends them to an element file. PdfImportRun opens the result file and a
 * source; the source feeds a PdfConverter, whose Add applies the matrix and buffers points, and
 * whose Flush turns them into millimetres, widens PdfDataBox, draws and writes them. The view has
 * to be fitted before parsing starts, because Flush already draws through PdfViewState.
 * ReadPdfResult reads the closed file back. Boxes, log, view and error code are globals that
 * outlast a run.
 */
#include "exchange/pdf/pdf_import.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "exchange/ncimport/nc_text_input.h"
#include "exchange/pdf/pdf_window.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/error_report.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/texts.h"
#include "fonts/text_lists.h"
#include "platform/backends.h"
#include "ui/element_display.h"
#include "ui/help_viewer.h"
#include "ui/info_panel.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

std::string PdfModuleFolder;
int32_t PdfPageCount = 1;
int32_t PdfCurrentPage = 1;
// Upper limits in pixels for the preview picture; the driver picks the resolution at which the
// page fits both.
int32_t PdfPreviewWidth = 300;
int32_t PdfPreviewHeight = 300;
// After a run this can be larger than the page, because paths outside it widen the box.
TPdfMmBox PdfPageBox;
// Holds X1 > X2 as long as no point has been flushed; test for that before using its size.
TPdfMmBox PdfDataBox;
std::string PdfConversionLog;
std::string PdfHelpText;
int32_t PdfModuleError = 0;
TPdfView PdfViewState;
std::function<void(int32_t, int32_t)> PdfFitCallback;
std::function<std::unique_ptr<IPdfSource>()> PdfSourceFactory = [] { return NewQpdfSource(); };

namespace {

constexpr uint32_t kNavy = 0x800000;  // 0x00BBGGRR
constexpr uint32_t kWhite = 0xFFFFFF;
// Upper limit of the converter's buffer; a longer path is written in several blocks.
constexpr size_t kBufferRecords = 5000;
// Pixels kept free in each direction, 4 on either side of the fitted box.
constexpr int32_t kMargin = 8;

bool RenderWithPdftoppm(const std::string& source, int page, int dpi, const std::string& picture) {
  std::string prefix = picture;
  const size_t dot = prefix.rfind('.');
  // pdftoppm adds the extension itself, so it gets the name without one. A dot followed by a slash
  // belongs to a folder name and stays.
  if (dot != std::string::npos && prefix.find('/', dot) == std::string::npos) prefix.resize(dot);
  // The old picture goes first, so that the FileExists test below can only find one made by this
  // call.
  std::remove(picture.c_str());
  const int32_t rc = RunAndWait({"pdftoppm", "-f", std::to_string(page), "-l", std::to_string(page), "-r",
                                 std::to_string(std::clamp(dpi, 1, 2400)), "-singlefile", "-jpeg", source, prefix},
                                true);
  return rc == 0 && FileExists(picture);
}

std::string Mm3(double v) {
  char text[64];
  // A value that is not finite is logged as 0.000.
  std::snprintf(text, sizeof text, "%.3f", std::isfinite(v) ? v : 0.0);
  return text;
}

void Log(const std::string& line) { PdfConversionLog += line + "\r\n"; }

// The box starts inside out, so the first point sets all four sides through min and max, and an
// untouched box is recognised by X1 > X2.
void ResetDataBox() { PdfDataBox = TPdfMmBox{100000, 100000, -100000, -100000}; }

// Drawing stays inside the paint box.
class PaintBoxClip {
 public:
  PaintBoxClip() {
    const TPdfView& v = PdfViewState;
    SetViewPort(v.ScreenX + v.Left, v.ScreenY + v.Top, v.ScreenX + v.Right, v.ScreenY + v.Bottom);
  }
  ~PaintBoxClip() { SetFullViewPort(); }
};

// The point of a record in the paint box.
void DrawPdfRecord(const TPdfVectorRec& r) {
  const TPdfView& v = PdfViewState;
  const double px = std::nearbyint((double(r.X) - v.OriginX) * v.Scale);
  const double py = std::nearbyint((double(r.Y) - v.OriginY) * v.Scale);
  // The limit keeps both conversions to int32_t in range; a point beyond it is not drawn but is
  // still in the result file.
  if (!std::isfinite(px) || !std::isfinite(py) || std::fabs(px) > 1e6 || std::fabs(py) > 1e6) return;
  // Paint-box pixels: the callers draw inside PaintBoxClip, whose origin is
  // the paint box's corner.
  const int32_t x = int32_t(px) + v.Left;
  // PDF Y grows upwards and screen Y downwards, hence the subtraction.
  const int32_t y = v.YOrigin - int32_t(py);
  if (r.Op == 10 || r.Op == 12) LineToXY(x, y);
  else MoveToXY(x, y);
}

// The pen colour is remembered here because Flush and DrawPdfResultFile set it again before they
// draw.
uint32_t gPen = kNavy;

}  // namespace

std::function<bool(const std::string&, int, int, const std::string&)> PdfPreviewRenderer = RenderWithPdftoppm;

// --- The handlers ---------------------------------------------------------------

void PdfConverter::SaveGraphicsState() {
  if (depth_ >= kPdfStackDepth) {
    ReportPdfError(GetText(kTextPdfStackFull, -39));
    return;
  }
  stack_[++depth_] = matrix_;
}

// A restore without a save is reported and leaves the matrix as it is.
void PdfConverter::RestoreGraphicsState() {
  if (depth_ <= 0) {
    ReportPdfError(GetText(kTextPdfStackEmpty, -39));
    return;
  }
  matrix_ = stack_[depth_--];
}

// The new matrix acts on a point before the old one. With a scale of 2 in force and a shift by 10
// in m, e becomes 10 * 2 = 20, so x = 1 lands at 2 + 20 = 22, which is (1 + 10) * 2.
void PdfConverter::MultiplyMatrix(const TPdfMatrix& m) {
  const TPdfMatrix& c = matrix_;
  matrix_ = TPdfMatrix{m.a * c.a + m.b * c.c, m.a * c.b + m.b * c.d, m.c * c.a + m.d * c.c,
                       m.c * c.b + m.d * c.d, m.e * c.a + m.f * c.c + c.e, m.e * c.b + m.f * c.d + c.f};
}

void PdfConverter::MoveTo(double x, double y) {
  Add(11, x, y);
  // Current point and path start are kept untransformed; the matrix is applied only in Add.
  cx_ = sx_ = x;
  cy_ = sy_ = y;
}

void PdfConverter::LineTo(double x, double y) {
  Add(10, x, y);
  cx_ = x;
  cy_ = y;
}

// Evaluates the cubic at t = 0.1 to 1.0 and draws to each point. The start is not written, as the
// pen already stands there. At t = 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x values 0, 0,
// 10, 10 give 5; at t = 1 only the end point counts.
void PdfConverter::Curve(double x1, double y1, double x2, double y2, double x3, double y3) {
  const double x0 = cx_, y0 = cy_;
  for (int i = 1; i <= kPdfSplineSegments; ++i) {
    const double t = double(i) / kPdfSplineSegments, s = 1 - t;
    const double a = s * s * s, b = 3 * t * s * s, c = 3 * t * t * s, d = t * t * t;
    Add(10, a * x0 + b * x1 + c * x2 + d * x3, a * y0 + b * y1 + c * y2 + d * y3);
  }
  cx_ = x3;
  cy_ = y3;
}

void PdfConverter::BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Curve(x1, y1, x2, y2, x3, y3);
}

// The current point doubles as the first control point.
void PdfConverter::BezierFromCurrent(double x2, double y2, double x3, double y3) {
  Curve(cx_, cy_, x2, y2, x3, y3);
}

// The end point doubles as the second control point.
void PdfConverter::BezierToEnd(double x1, double y1, double x3, double y3) { Curve(x1, y1, x3, y3, x3, y3); }

// Only these codes draw the line back to the path's start; any other code adds no record.
void PdfConverter::ClosePath(int code) {
  if ((code >= 3 && code <= 7) || code == 11) Add(10, sx_, sy_);
}

// Each corner passes through the matrix on its own, so a rotated or skewed matrix gives a
// correctly turned outline. The last draw closes it without a ClosePath call.
void PdfConverter::Rectangle(double x, double y, double w, double h) {
  Add(11, x, y);
  Add(10, x + w, y);
  Add(10, x + w, y + h);
  Add(10, x, y + h);
  Add(10, x, y);
  cx_ = x;
  cy_ = y;
}

// Drops what is still buffered, at most the path since its last move, so it is neither drawn nor
// written nor counted in PdfDataBox.
void PdfConverter::ClipPath() { buffer_.clear(); }

void PdfConverter::Error(const std::string& message) { ReportPdfError(message); }

void PdfConverter::Add(uint16_t op, double x, double y) {
  // A move first flushes what came before, so the buffer never reaches back past the latest move.
  if (op == 11 && !buffer_.empty()) Flush();
  const float fx = float(x), fy = float(y);
  const TPdfMatrix& m = matrix_;
  const float tx = float(m.a * fx + m.c * fy + m.e), ty = float(m.b * fx + m.d * fy + m.f);
  // A point that no float holds (a damaged matrix or coordinate) is left out.
  if (!std::isfinite(tx) || !std::isfinite(ty)) return;
  buffer_.push_back(TPdfVectorRec{op, tx, ty, 0});
  if (buffer_.size() >= kBufferRecords) Flush();
}

// Buffered records are in points and become millimetres here, so each may pass through only once;
// clearing the buffer at the end ensures that, even when writing failed.
void PdfConverter::Flush() {
  PaintBoxClip clip;
  SetPenRGB(gPen);
  for (TPdfVectorRec& r : buffer_) {
    const float x = r.X * kPdfPointsToMm, y = r.Y * kPdfPointsToMm;
    r.X = x;
    r.Y = y;
    PdfDataBox.X1 = std::min(PdfDataBox.X1, x);
    PdfDataBox.Y1 = std::min(PdfDataBox.Y1, y);
    PdfDataBox.X2 = std::max(PdfDataBox.X2, x);
    PdfDataBox.Y2 = std::max(PdfDataBox.Y2, y);
    DrawPdfRecord(r);
  }
  // A missing result file counts as a failed write as soon as there are records; drawing and the
  // data box are already done by then.
  if (!buffer_.empty() &&
      (!result_ || std::fwrite(buffer_.data(), sizeof(TPdfVectorRec), buffer_.size(), result_) != buffer_.size())) {
    PdfModuleError = 1011;
    AppendPdfLogLine(kPdfLogNumber, "\" -> pdfImport.BlockWrL(ergp.vns)");
  }
  // DrawPdfResultFile opens the file by name while this handle is still open, so the records must
  // have left the stream's buffer.
  if (result_) std::fflush(result_);
  buffer_.clear();
}

// --- Module routines -----------------------------------------------------------------

namespace {

// Label i of the conversion log, followed by the blank before its value.
std::string LogLabel(int i) { return GetText(int16_t(kTextPdfLogFirst + i), -39) + " "; }

}  // namespace

std::string PdfVersionLine(int version) {
  if (version <= 0) return {};
  // Two-digit versions are split, 17 to "1.7" and 20 to "2.0"; a single digit is taken as the
  // minor number after "1.".
  const std::string text = version > 9 ? std::to_string(version / 10) + "." + std::to_string(version % 10)
                                       : "1." + std::to_string(version);
  return LogLabel(14) + "PDF-" + text;
}

void ReportPdfError(const std::string& text) {
  Log(text);
  ShowErrorText(text);
}

// The log call runs with PdfModuleError at 0 and the former value is put back, so a code set just
// before, such as 1011 in Flush, survives the logging.
void AppendPdfLogLine(uint16_t number, const std::string& text) {
  const int32_t saved = PdfModuleError;
  PdfModuleError = 0;
  AppendLogLine(number, text);
  PdfModuleError = saved;
}

// An existing file of that name is cut to zero length; a failure to open it passes silently.
void CreateEmptyPdfFile(const std::string& name) {
  if (std::FILE* f = std::fopen(name.c_str(), "wb")) std::fclose(f);
}

void SetPdfPen(uint32_t rgb) {
  gPen = rgb;
  SetPenRGB(rgb);
}

void ClearPdfView() {
  const TPdfView& v = PdfViewState;
  FillBarRGB(v.ScreenX + v.Left, v.ScreenY + v.Top, v.ScreenX + v.Right, v.ScreenY + v.Bottom, kWhite);
}

// Scales the box into the available room and clears the view, so the caller has to draw the
// records again afterwards.
void FitPdfView(const TPdfMmBox& box) {
  TPdfView& v = PdfViewState;
  v.YOrigin = 0;
  const int32_t w = v.AreaWidth > 0 ? v.AreaWidth : v.Right - v.Left;
  const int32_t h = v.AreaHeight > 0 ? v.AreaHeight : v.Bottom - v.Top;
  bool fitted = false;
  // More than 9 pixels keeps h - kMargin positive, and with it the scale.
  if (w > 9 && h > 9) {
    // e is the box height at which its width would fill the room, so the larger of e and the real
    // height decides. A 400 x 100 mm box in 600 x 300 pixels gives e = 200 and a scale of 292 /
    // 200 = 1.46; the drawing is then 592 x 154 pixels.
    const double e = (double(box.X2) - box.X1) * h / w;
    const double m = std::max(e, double(box.Y2) - box.Y1);
    if (m > 0.001 && std::isfinite(m)) {
      v.Scale = (h - kMargin) / m;
      // Moves the box's lower-left corner 4 pixels in from the edge.
      v.OriginX = box.X1 - 4 / v.Scale;
      v.OriginY = box.Y1 - 4 / v.Scale;
      v.DrawingWidth = int32_t(std::clamp(std::nearbyint(v.Scale * (double(box.X2) - box.X1)), 0.0, 1e6)) + kMargin;
      v.DrawingHeight = int32_t(std::clamp(std::nearbyint(v.Scale * (double(box.Y2) - box.Y1)), 0.0, 1e6)) + kMargin;
      if (PdfFitCallback) PdfFitCallback(v.DrawingWidth, v.DrawingHeight);
      fitted = true;
    }
  }
  // An empty box or too little room falls back to one pixel per millimetre, without calling
  // PdfFitCallback.
  if (!fitted) {
    v.Scale = 1;
    v.OriginX = v.OriginY = 0;
  }
  ClearPdfView();
}

void DrawPdfResultFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The division drops an incomplete record at the end of the file.
  std::vector<TPdfVectorRec> records(bytes.size() / sizeof(TPdfVectorRec));
  if (records.empty()) return;
  std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TPdfVectorRec));
  PaintBoxClip clip;
  SetPenRGB(gPen);
  for (const TPdfVectorRec& r : records) DrawPdfRecord(r);
}

namespace {

void PdfImportDriver(IPdfSource& src, const std::string& source, const std::string& result,
                     const std::string& preview, int32_t page, PdfConverter& converter) {
  if (!src.Open(source)) return;
  const std::string version = PdfVersionLine(src.Version());
  if (!version.empty()) Log(version);
  PdfPageCount = src.PageCount();
  if (PdfPageCount < 1) return;
  // A page number outside the document falls back to the first page.
  if (PdfPageCount < page || page < 1) page = 1;
  PdfCurrentPage = page;
  double w = 0, h = 0;
  const bool sized = src.PageSize(page, w, h);
  if (!preview.empty() && sized && w > 0 && h > 0) {
    // Page sizes are in points, 72 to the inch. A 595 x 842 page in 300 x 300 pixels allows 36.3
    // and 25.7 dpi; the smaller one, rounded to 26, is used. The renderer's result is not checked,
    // so the conversion goes on without a picture.
    const double dpi = std::min(PdfPreviewWidth / w * 72, PdfPreviewHeight / h * 72);
    if (std::isfinite(dpi) && PdfPreviewRenderer) PdfPreviewRenderer(source, page, int(std::nearbyint(dpi)), preview);
  }
  TPdfBox box;
  // Without a page box the page size serves, placed at the origin; if that is unknown too, the box
  // is empty and FitPdfView takes its fallback.
  if (!src.PageBox(page, box)) box = TPdfBox{0, 0, w, h};
  PdfPageBox = TPdfMmBox{float(box.x1) * kPdfPointsToMm, float(box.y1) * kPdfPointsToMm,
                         float(box.x2) * kPdfPointsToMm, float(box.y2) * kPdfPointsToMm};
  Log(LogLabel(0) + Mm3(double(PdfPageBox.X2) - PdfPageBox.X1) + "mm");
  Log(LogLabel(1) + Mm3(double(PdfPageBox.Y2) - PdfPageBox.Y1) + "mm");
  FitPdfView(PdfPageBox);
  SetPdfPen(kNavy);
  const std::pair<const char*, int> info[] = {{"Author", 2}, {"Creator", 3}, {"Producer", 4},
                                              {"Subject", 5}, {"Title", 6},   {"Company", 7}};
  for (const auto& [key, label] : info) {
    const std::string value = src.DocInfo(key);
    // Entries that are missing or come out empty get no log line.
    std::string text = platform::Utf8ToCp1252(value);
    AnsiToDosText(text);
    if (!text.empty()) Log(LogLabel(label) + text);
  }
  src.ParseContent(page, converter);
  if (src.PageHoldsText()) Log(GetText(kTextPdfLogFirst + 8, -39));
  for (const std::string& w2 : src.Warnings()) Log(w2);
  // The records still buffered count for the box too.
  converter.Flush();
  // Paths outside the page widen the page box, and the view is drawn anew.
  TPdfMmBox& p = PdfPageBox;
  const TPdfMmBox& d = PdfDataBox;
  if (d.X1 > d.X2) return;  // nothing written yet
  // All paths lie within the page, so the view fitted before parsing still holds.
  if (d.X1 >= p.X1 && d.X2 <= p.X2 && d.Y1 >= p.Y1 && d.Y2 <= p.Y2) return;
  p.X1 = std::min(p.X1, d.X1);
  p.Y1 = std::min(p.Y1, d.Y1);
  p.X2 = std::max(p.X2, d.X2);
  p.Y2 = std::max(p.Y2, d.Y2);
  // The fit clears the paint box, so everything is drawn again from the result file, which the
  // Flush above has brought up to date.
  FitPdfView(p);
  DrawPdfResultFile(result);
}

}  // namespace

void PdfImportRun(const std::string& source, const std::string& result, const std::string& preview,
                  int32_t page) {
  PdfConversionLog.clear();
  std::FILE* f = std::fopen(result.c_str(), "wb");
  // The run goes on without a file: records are still drawn and measured, and Flush reports them
  // as unwritten.
  if (!f) {
    PdfModuleError = 1008;
    AppendPdfLogLine(kPdfLogNumber, "\" -> pdfImport.Rewrite(ergp.vns)");
  }
  ResetDataBox();
  SetPdfPen(kNavy);
  // The converter only borrows the file handle; this function closes it.
  PdfConverter converter(f);
  {
    std::unique_ptr<IPdfSource> src = PdfSourceFactory ? PdfSourceFactory() : nullptr;
    if (src) {
      // Set before the driver opens the document, so that errors on opening are reported as well.
      src->ErrorSink = ReportPdfError;
      PdfImportDriver(*src, source, result, preview, page, converter);
    }
  }
  converter.Flush();
  if (f) std::fflush(f);
  // The write position divided by the record size of 11 bytes: 1100 bytes are 100 records.
  const int64_t records = f ? int64_t(std::ftell(f)) / int64_t(sizeof(TPdfVectorRec)) : 0;
  Log(LogLabel(9) + std::to_string(records));
  Log(LogLabel(10) + std::to_string(kPdfSplineSegments));
  if (PdfDataBox.X2 < PdfDataBox.X1 || PdfDataBox.Y2 < PdfDataBox.Y1) {
    // The box never left its starting values: no point was drawn.
    Log(GetText(kTextPdfLogFirst + 11, -39));
  } else {
    Log(LogLabel(12) + Mm3(double(PdfDataBox.X2) - PdfDataBox.X1) + "mm");
    Log(LogLabel(13) + Mm3(double(PdfDataBox.Y2) - PdfDataBox.Y1) + "mm");
  }
  // Closing can still fail on the last write, so its result is checked too.
  if (f && std::fclose(f) != 0) {
    PdfModuleError = 1004;
    AppendPdfLogLine(kPdfLogNumber, "\" -> pdfImport.Close(ergp.vns)");
  }
}

void ReadPdfResult(const std::string& result, const std::string& target) {
  int64_t appended = 0;
  if (FileExists(result)) {
    AppendPdfLogLine(kPdfLogNumber, GetDateText() + GetTimeText() + " pdfImport - hole Daten");
    std::ifstream in(result, std::ios::binary);
    SetColor(CurrentLayerColour());
    std::vector<TElementRec> records;
    TPdfVectorRec r;
    // Reading stops at the end or at an incomplete last record.
    while (in.read(reinterpret_cast<char*>(&r), sizeof r)) {
      // Op is narrowed to one byte, which holds the 10 and 11 the converter writes.
      const TElementRec e{uint8_t(r.Op & 0xFF), r.X, r.Y, float(r.Z)};
      if (!std::isfinite(e.X) || !std::isfinite(e.Y)) continue;
      DrawElementRecord(e);
      records.push_back(e);
    }
    // The count stays 0 when the write fails, so the log reports only records that reached the
    // target.
    if (!records.empty() && WriteRecordsToUserFile(target, records, true)) appended = int64_t(records.size());
  }
  AppendPdfLogLine(kPdfLogNumber, GetDateText() + GetTimeText() + " pdfImport: " + std::to_string(appended) + "Pos");
  UpdateCurrentLayerCount();
  ZoomToExtents("", kViewDrawing);
}

void ImportPdfVectors(const std::string& target) {
  PdfHelpText = HelpEntryText(kPdfLogNumber);
  AppendPdfLogLine(kPdfLogNumber, GetDateText() + GetTimeText() + " Start pdfImport");
  RunPdfImportWindow();
  ChangeDir(ProgramFolder);
  ShowEngineError();
  PendingErrorCode = 0;
  const std::string result = PdfModuleFolder + kPdfResultName;
  // Esc skips the reading, but the result file is deleted either way, so a later import cannot
  // pick up old records.
  if (!CheckEscAbort()) ReadPdfResult(result, target);
  DeleteFileIfExists(result);
}

}  // namespace zarn
