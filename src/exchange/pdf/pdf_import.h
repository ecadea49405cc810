// The vector paths of one page of a PDF or Illustrator file as straight
// moves and draws in millimetres. A PDF library hands over the page's path
// operations; the conversion keeps the matrix and its save/restore stack,
// flattens curves and writes the PDF result file, which the import reads
// into the drawing once the PDF import window has closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>
#include <functional>
#include <memory>
#include <string>

#include "exchange/pdf/pdf_source.h"

namespace zarn {

#pragma pack(push, 1)
// One record of the PDF result file.
struct TPdfVectorRec {
  uint16_t Op;  // 11 move to, 10 draw to
  float X;      // millimetres
  float Y;
  uint8_t Z;    // always 0
};
#pragma pack(pop)
static_assert(sizeof(TPdfVectorRec) == 11);

constexpr const char* kPdfResultName = "ergp.vns";
// The preview picture (the page rendered as JPEG).
constexpr const char* kPdfPreviewName = "ergp.jpg";
constexpr float kPdfPointsToMm = 0.35277778f;
constexpr int kPdfSplineSegments = 10;
constexpr int kPdfStackDepth = 30;
constexpr int16_t kPdfLogNumber = 3007;
// The texts of the save/restore stack's faults: one save too many, one
// restore too many.
constexpr int16_t kTextPdfStackFull = 9887;
constexpr int16_t kTextPdfStackEmpty = 9888;
// The labels and notes of the conversion log (10060 "pdf width:" to 10074
// "pdf version:").
constexpr int16_t kTextPdfLogFirst = 10060;

// A box in millimetres.
struct TPdfMmBox {
  float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};

// The view of the window's paint box the converted records are drawn in.
struct TPdfView {
  int32_t Left = 0, Top = 0, Right = 300, Bottom = 300;  // viewport, paint-box pixels
  int32_t ScreenX = 0, ScreenY = 0;  // the paint box's corner on the screen
  int32_t YOrigin = 0;               // screen Y origin, paint-box pixels
  double Scale = 0.1;                // pixels per millimetre
  double OriginX = 0, OriginY = 0;   // millimetres at the view's corner
  int32_t DrawingWidth = 0, DrawingHeight = 0;
  // The room the window has for the paint box (0: the viewport's size):
  // every fit is made for it, not for a paint box an earlier fit shrank.
  int32_t AreaWidth = 0, AreaHeight = 0;
};

// Module state, kept between conversions for the window.
extern std::string PdfModuleFolder;  // with a trailing slash
extern int32_t PdfPageCount;
extern int32_t PdfCurrentPage;
extern int32_t PdfPreviewWidth;
extern int32_t PdfPreviewHeight;
extern TPdfMmBox PdfPageBox;
extern TPdfMmBox PdfDataBox;
extern std::string PdfConversionLog;  // lines ending CR LF
extern std::string PdfHelpText;
extern int32_t PdfModuleError;
extern TPdfView PdfViewState;
// The window sizes its paint box to a drawing of this many pixels.
extern std::function<void(int32_t width, int32_t height)> PdfFitCallback;
// Makes the PDF source of a conversion (the qpdf one unless a test sets
// another).
extern std::function<std::unique_ptr<IPdfSource>()> PdfSourceFactory;
// Renders the page of the source as the preview picture at the resolution
// (dots per inch); the default starts pdftoppm. False when no picture came.
extern std::function<bool(const std::string& source, int page, int dpi, const std::string& picture)>
    PdfPreviewRenderer;

// Import entry (command 3007): the window, then the result into the target.
void ImportPdfVectors(const std::string& target);
// Appends the result file's records to the target element file.
void ReadPdfResult(const std::string& result, const std::string& target);
// One conversion of the page (the first page when the file has fewer).
void PdfImportRun(const std::string& source, const std::string& result, const std::string& preview,
                  int32_t page);
// Draws the result file into the paint box with the current view.
void DrawPdfResultFile(const std::string& name);
void ClearPdfView();
void FitPdfView(const TPdfMmBox& box);
void SetPdfPen(uint32_t rgb);
void CreateEmptyPdfFile(const std::string& name);
// Appends the text to the conversion log and shows it in an error box.
void ReportPdfError(const std::string& text);
// A numbered line of the session log.
void AppendPdfLogLine(uint16_t number, const std::string& text);
// The "pdf version:" text, " PDF-" and the version text ("1.4" for 14 and for 4).
std::string PdfVersionLine(int version);

// The converter the library's handlers feed; exposed for tests.
class PdfConverter : public IPdfContentHandler {
 public:
  explicit PdfConverter(std::FILE* result) : result_(result) {}
  void SaveGraphicsState() override;
  void RestoreGraphicsState() override;
  void MultiplyMatrix(const TPdfMatrix& m) override;
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void BezierFromCurrent(double x2, double y2, double x3, double y3) override;
  void BezierToEnd(double x1, double y1, double x3, double y3) override;
  void ClosePath(int code) override;
  void Rectangle(double x, double y, double w, double h) override;
  void ClipPath() override;
  void Error(const std::string& message) override;
  // Writes the buffered records to the result file.
  void Flush();
  const TPdfMatrix& Matrix() const { return matrix_; }
  int Depth() const { return depth_; }

 private:
  void Add(uint16_t op, double x, double y);
  void Curve(double x1, double y1, double x2, double y2, double x3, double y3);

  std::FILE* result_;
  TPdfMatrix matrix_;
  TPdfMatrix stack_[kPdfStackDepth + 1];
  int depth_ = 0;
  double cx_ = 0, cy_ = 0, sx_ = 0, sy_ = 0;
  std::vector<TPdfVectorRec> buffer_;
};

}  // namespace zarn
