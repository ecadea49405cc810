// The page data and the content operations the PDF import needs from a PDF
// library, behind an interface of our own so that the conversion can be fed
// by tests and the library can change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarn {

// a, b, c, d, e, f as PDF orders them: (x, y) maps to
// (a x + c y + e, b x + d y + f).
struct TPdfMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Codes of the close-path handler. The operators that close the subpath
// (h, s, b, b*) carry codes that draw back to its start; the other
// painting operators carry codes that add nothing.
enum PdfPathCode : int {
  kPdfStroke = 0,         // S
  kPdfFill = 1,           // f, F
  kPdfFillEvenOdd = 2,    // f*
  kPdfClose = 3,          // h
  kPdfCloseStroke = 4,    // s
  kPdfCloseFillStroke = 5,         // b
  kPdfCloseFillStrokeEvenOdd = 6,  // b*
  kPdfFillStroke = 8,          // B
  kPdfFillStrokeEvenOdd = 9,   // B*
  kPdfEndPath = 10,            // n
};

// The handlers the content of a page is played into, in content order.
class IPdfContentHandler {
 public:
  virtual ~IPdfContentHandler() = default;
  virtual void SaveGraphicsState() = 0;
  virtual void RestoreGraphicsState() = 0;
  virtual void MultiplyMatrix(const TPdfMatrix& m) = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  // Both control points given.
  virtual void BezierTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  // The first control point is the current point.
  virtual void BezierFromCurrent(double x2, double y2, double x3, double y3) = 0;
  // The second control point is the end point.
  virtual void BezierToEnd(double x1, double y1, double x3, double y3) = 0;
  virtual void ClosePath(int code) = 0;
  virtual void Rectangle(double x, double y, double w, double h) = 0;
  virtual void ClipPath() = 0;
  virtual void Error(const std::string& message) = 0;
};

// A box in points: lower-left and upper-right corner.
struct TPdfBox {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class IPdfSource {
 public:
  virtual ~IPdfSource() = default;
  // Opens the file; false (after an Error to the handler given to
  // ParseContent or to the error sink) when it cannot be read.
  virtual bool Open(const std::string& file) = 0;
  // Ten times the major plus the minor version number (14 for 1.4); 0
  // when unknown.
  virtual int Version() = 0;
  virtual int PageCount() = 0;
  // The page's width and height in points (from its media box).
  virtual bool PageSize(int page, double& width, double& height) = 0;
  // The page's crop box, else its media box, both with inheritance.
  virtual bool PageBox(int page, TPdfBox& box) = 0;
  // An entry of the document information ("Author", "Creator", ...), as
  // UTF-8; empty when missing.
  virtual std::string DocInfo(const std::string& key) = 0;
  // Plays the page's content into the handler; false when the library
  // failed (the handler's Error has been called).
  virtual bool ParseContent(int page, IPdfContentHandler& handler) = 0;
  // True when the last parse of the page met text.
  virtual bool PageHoldsText() = 0;
  // Reports of repaired damage since the file was opened.
  virtual std::vector<std::string> Warnings() = 0;
  // Receives library errors outside ParseContent.
  std::function<void(const std::string&)> ErrorSink;
};

// The source over the qpdf library.
std::unique_ptr<IPdfSource> NewQpdfSource();

}  // namespace zarn
