/*
 * Builds small PDFs with qpdf or cairo, converts them through PdfImportRun and compares the packed
 * vector records, the conversion log and the page globals with values worked out by hand. A
 * conversion leaves its vectors in a result file, which ResultRecords reads back, while page
 * count, current page, page box and log stay behind in globals until the next run. The first
 * fixture replaces the preview renderer with a recorder; the second drives the real import window
 * with scripted keys and inspects its picture. Both install hooks that capture the fixture, so
 * their TearDown has to remove them.
 */
#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "exchange/pdf/pdf_import.h"
#include "exchange/pdf/pdf_window.h"
#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "support/element_file_io.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/paced_input.h"
#include "support/quiet_backend.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "foundation/main_window.h"
#include "platform/canvas.h"
#include "platform/window.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// Millimetres per point, 25.4 / 72. Going through float first gives the expected values the same
// rounding as a single-precision factor.
constexpr double kF = double(0.35277778f);

// A one-page PDF of the given content, written by qpdf, with an optional
// form XObject /Fm1 of its own content and matrix.
void WritePdf(const std::string& name, const std::string& content, const std::string& formContent = "",
              const std::string& formMatrix = "[1 0 0 1 0 0]", int pages = 1) {
  // The pages are identical, so a test that asks for several pages can check page numbers but
  // cannot tell the pages apart by their vectors.
  QPDF pdf;
  pdf.emptyPDF();
  for (int i = 0; i < pages; ++i) {
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    if (!formContent.empty()) {
      QPDFObjectHandle form = pdf.newStream(formContent);
      // replaceDict swaps the stream's whole dictionary; the caller's matrix text therefore has to
      // be a valid PDF array of six numbers.
      form.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 500 500] /Matrix " +
                                               formMatrix + " >>"));
      resources.replaceKey("/XObject", QPDFObjectHandle::parse("<< >>"));
      resources.getKey("/XObject").replaceKey("/Fm1", form);
    }
    // The two boxes differ on purpose in the checks: the logged page size follows the 200 x 100
    // crop box, the preview resolution the 595 x 842 media box.
    QPDFObjectHandle page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 595 842] /CropBox [0 0 200 100] >>"));
    page.replaceKey("/Contents", pdf.newStream(content));
    page.replaceKey("/Resources", resources);
    QPDFPageDocumentHelper(pdf).addPage(page, false);
  }
  // The conversion log is expected to repeat these two entries as its Author and Title lines.
  pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                           "<< /Author (Ann) /Title (Plate) >>")));
  QPDFWriter writer(pdf, name.c_str());
  // A fixed file ID keeps the bytes the same from run to run.
  writer.setStaticID(true);
  writer.forcePDFVersion("1.7");
  writer.write();
}

// A missing or empty file gives no records, which the tests for empty results rely on.
std::vector<TPdfVectorRec> ResultRecords(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The division drops an incomplete record at the end of the file.
  std::vector<TPdfVectorRec> r(bytes.size() / sizeof(TPdfVectorRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TPdfVectorRec));
  return r;
}

// One expected record: op 11 begins a contour and op 10 draws to the point. ExpectPoints turns the
// coordinates into millimetres, so 110 points become about 38.806.
struct P {
  int op;
  double x, y;  // points, before the factor
};

void ExpectPoints(const std::vector<TPdfVectorRec>& got, const std::vector<P>& want) {
  // A differing count leaves only this helper, before the loop could index past the shorter list;
  // the calling test still runs on.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(int(got[i].Op), want[i].op) << i;
    EXPECT_NEAR(got[i].X, want[i].x * kF, 2e-5) << i;
    EXPECT_NEAR(got[i].Y, want[i].y * kF, 2e-5) << i;
    EXPECT_EQ(int(got[i].Z), 0) << i;
  }
}

// Converts without a window loop. Enter answers the message boxes, so a reported error does not
// wait for a user, and the preview request is only recorded.
class PdfImportTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow();
    testing::UseInput(std::make_unique<testing::AnswerEachBox>('\r'));
    // The preview box as the program starts; the import window sets its own.
    keptPreview_ = {PdfPreviewWidth, PdfPreviewHeight};
    // The expected preview resolution depends on this box, so the test sets it instead of taking
    // what an earlier test left.
    PdfPreviewWidth = PdfPreviewHeight = 300;
    PdfPreviewRenderer = [this](const std::string&, int page, int dpi, const std::string&) {
      renderedPage_ = page;
      renderedDpi_ = dpi;
      // False tells the importer that no picture was made.
      return false;
    };
  }
  void TearDown() override {
    testing::UseInput(std::make_unique<testing::QuietBackend>());
    // The recorder captures this fixture, so it must be gone before the fixture is destroyed.
    PdfPreviewRenderer = nullptr;
    PdfPreviewWidth = keptPreview_[0];
    PdfPreviewHeight = keptPreview_[1];
    TempProgramFolder::TearDown();
  }
  // The result names are the same for each conversion, so a second call replaces the records and
  // log of the first. Compare or copy them before converting again.
  std::vector<TPdfVectorRec> Convert(const std::string& pdf, int page = 1) {
    PdfImportRun(pdf, "ergp.vns", "ergp.jpg", page);
    return ResultRecords("ergp.vns");
  }
  int renderedPage_ = 0, renderedDpi_ = 0;
  std::array<int32_t, 2> keptPreview_{};
};

TEST_F(PdfImportTest, RectangleCurveAndClipOfOnePage) {
  const testing::ScopedShippedTexts texts;
  WritePdf("a.pdf",
           "10 20 30 40 re S\n"
           "q 2 0 0 2 10 10 cm\n0 0 m 0 10 10 10 10 0 c S\nQ\n"
           "50 50 m 60 60 l W n\n"
           "70 70 m 80 70 l h S\n");
  const std::vector<TPdfVectorRec> r = Convert("a.pdf");
  // The curve in the matrix (2, 0, 0, 2, 10, 10): B(t) = (30 t^2 (1 - t) + 10 t^3,
  // 30 t (1 - t)) scaled by 2 and moved by 10; 10 draws at t = 0.1 .. 1.
  std::vector<P> want = {{11, 10, 20}, {10, 40, 20}, {10, 40, 60}, {10, 10, 60}, {10, 10, 20}, {11, 10, 10}};
  // The control points are (0, 0), (0, 10), (10, 10) and (10, 0). Terms with a zero coordinate are
  // left out, which is why bx has no s * s part.
  for (int i = 1; i <= 10; ++i) {
    const double t = i / 10.0, s = 1 - t;
    const double bx = 3 * t * t * s * 10 + t * t * t * 10, by = 3 * t * s * s * 10 + 3 * t * t * s * 10;
    want.push_back({10, 2 * bx + 10, 2 * by + 10});
  }
  // The clipped path is dropped; "h" draws back to the subpath's start.
  want.push_back({11, 70, 70});
  want.push_back({10, 80, 70});
  want.push_back({10, 70, 70});
  ExpectPoints(r, want);
  // This checks the formula above, not the importer. Five rectangle records and the curve's move
  // come first, so t = 0.1 is at index 6 and t = 0.5 at index 10.
  EXPECT_NEAR(want[10].x, 2 * 5 + 10, 1e-9);  // t = 0.5: (5, 7.5) -> (20, 25)
  EXPECT_NEAR(want[10].y, 2 * 7.5 + 10, 1e-9);

  const std::string& log = PdfConversionLog;
  EXPECT_NE(log.find("pdf version: PDF-1.7\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Author: Ann\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Title: Plate\r\n"), std::string::npos) << log;
  // Five records for the rectangle, eleven for the curve and three for the closed line make 19;
  // the clip path adds none.
  EXPECT_NE(log.find("Number of vectors: 19\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Spline resolution: 10\r\n"), std::string::npos) << log;
  // The crop box is the page box: 200 x 100 points.
  EXPECT_NE(log.find("pdf width: 70.556mm\r\n"), std::string::npos) << log;
  EXPECT_NEAR(PdfPageBox.X2, 200 * kF, 1e-4);
  EXPECT_NEAR(PdfPageBox.Y2, 100 * kF, 1e-4);
  // The preview at the resolution that fits the 595 x 842 page into 300 x 300.
  EXPECT_EQ(renderedDpi_, 26);  // min(300 / 595, 300 / 842) * 72 = 25.65
}

// The log holds either the line for an empty page or the two size lines, so each half also checks
// that the other wording is absent.
TEST_F(PdfImportTest, DataSizeOrAnEmptyPageInTheLog) {
  const testing::ScopedShippedTexts texts;
  WritePdf("empty.pdf", "");
  EXPECT_TRUE(Convert("empty.pdf").empty());
  EXPECT_NE(PdfConversionLog.find("data: the page is empty\r\n"), std::string::npos)
      << PdfConversionLog;
  EXPECT_EQ(PdfConversionLog.find("data width"), std::string::npos) << PdfConversionLog;
  // A line 100 points long: 100 x 25.4 / 72 mm wide, no height.
  WritePdf("line.pdf", "10 20 m 110 20 l S");
  EXPECT_EQ(Convert("line.pdf").size(), 2u);
  EXPECT_NE(PdfConversionLog.find("data width: 35.278mm\r\ndata height: 0.000mm\r\n"),
            std::string::npos)
      << PdfConversionLog;
  EXPECT_EQ(PdfConversionLog.find("empty"), std::string::npos) << PdfConversionLog;
}

// Two digits are major and minor version, a single digit is the minor version of PDF 1, and zero
// gives no line at all.
TEST_F(PdfImportTest, VersionLines) {
  const testing::ScopedShippedTexts texts;
  EXPECT_EQ(PdfVersionLine(14), "pdf version: PDF-1.4");
  EXPECT_EQ(PdfVersionLine(4), "pdf version: PDF-1.4");
  EXPECT_EQ(PdfVersionLine(20), "pdf version: PDF-2.0");
  EXPECT_EQ(PdfVersionLine(0), "");
}

TEST_F(PdfImportTest, SaveStackHoldsThirtyLevels) {
  std::string content;
  for (int i = 0; i < 31; ++i) content += "q ";
  content += "2 0 0 2 0 0 cm\n";
  for (int i = 0; i < 31; ++i) content += "Q ";
  content += "\n1 1 m 2 2 l S\n";
  WritePdf("s.pdf", content);
  testing::OpenShippedTexts();
  // The counter runs on through the whole process, so only the difference says how many boxes this
  // conversion showed.
  const uint32_t before = LastMessageBox().shownCount;
  const std::vector<TPdfVectorRec> r = Convert("s.pdf");
  CloseTextFile();
  // The 31st "q" finds thirty levels in use and reports; thirty "Q" then empty the stack and the
  // 31st reports again. The scaling comes after the saves, so no saved level contains it.
  EXPECT_EQ(LastMessageBox().shownCount - before, 2u);
  const std::string& log = PdfConversionLog;
  const std::string fullText = "Too many saved graphics states!";
  const std::string emptyText = "Graphics state restored too often!";
  const size_t full = log.find(fullText + "\r\n"), empty = log.find(emptyText + "\r\n");
  ASSERT_NE(full, std::string::npos) << log;
  ASSERT_NE(empty, std::string::npos) << log;
  EXPECT_LT(full, empty);
  EXPECT_EQ(LastMessageBox().text, emptyText);
  // Thirty restores bring back the identity: the path is not scaled.
  ExpectPoints(r, {{11, 1, 1}, {10, 2, 2}});
}

TEST_F(PdfImportTest, FormObjectsArePaintedAtTheirMatrix) {
  WritePdf("f.pdf", "q 1 0 0 1 0 5 cm /Fm1 Do Q 0 0 m 1 0 l S", "0 0 m 10 0 l S", "[1 0 0 1 100 0]");
  // The form's own matrix applies first, then the page's: (10, 0) moves to (110, 0) and then to
  // (110, 5). The last two points show that "Q" takes the shift away again.
  ExpectPoints(Convert("f.pdf"), {{11, 100, 5}, {10, 110, 5}, {11, 0, 0}, {10, 1, 0}});
  // A form that paints itself is painted once, not without end.
  WritePdf("g.pdf", "/Fm1 Do", "0 0 m 1 0 l S");
  EXPECT_EQ(Convert("g.pdf").size(), 2u);
}

TEST_F(PdfImportTest, PageBeyondTheFileConvertsPageOne) {
  cairo_surface_t* surface = cairo_pdf_surface_create("two.pdf", 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_move_to(cr, 10, 10);
  cairo_line_to(cr, 50, 10);
  cairo_stroke(cr);
  cairo_show_page(cr);
  cairo_rectangle(cr, 20, 20, 10, 10);
  cairo_stroke(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Destroying the surface finishes the PDF, so this has to come before the first conversion.
  cairo_surface_destroy(surface);

  std::vector<TPdfVectorRec> r = Convert("two.pdf", 3);
  // Page 3 of two falls back to page 1, not to the last page, and the preview must be asked for
  // the same page as the vectors.
  EXPECT_EQ(PdfPageCount, 2);
  EXPECT_EQ(PdfCurrentPage, 1);
  EXPECT_EQ(renderedPage_, 1);
  // Cairo's page space has Y downwards: its line at y 10 lies 90 points up.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_NEAR(r[1].X, 50 * kF, 1e-3);
  EXPECT_NEAR(r[1].Y, 90 * kF, 1e-3);
  r = Convert("two.pdf", 2);
  EXPECT_EQ(PdfCurrentPage, 2);
  EXPECT_EQ(r.size(), 5u);  // the rectangle
}

TEST_F(PdfImportTest, DamagedFilesReportAndLeaveTheResultEmpty) {
  const testing::ScopedShippedTexts texts;
  WriteFile("bad.pdf", "%PDF-1.4\nthis is no PDF at all\n");
  const uint32_t before = LastMessageBox().shownCount;
  EXPECT_TRUE(Convert("bad.pdf").empty());
  // At least one box is required; the exact number is left open.
  EXPECT_GE(LastMessageBox().shownCount - before, 1u);
  EXPECT_NE(PdfConversionLog.find("Number of vectors: 0\r\n"), std::string::npos);
  // Broken operands and a huge matrix give no records that floats cannot hold.
  WritePdf("h.pdf", "1e300 0 0 1 0 0 cm 0 0 m 1 1 l S 1 0 0 1 0 0 cm (x) m /n l S");
  for (const TPdfVectorRec& rec : Convert("h.pdf")) {
    EXPECT_TRUE(std::isfinite(rec.X));
    EXPECT_TRUE(std::isfinite(rec.Y));
  }
}

TEST_F(PdfImportTest, ResultGoesIntoTheTargetLayer) {
  const std::vector<TPdfVectorRec> records = {{11, 1.5f, 2.5f, 0}, {10, 3.5f, 4.5f, 0}};
  {
    // The enclosing block closes the stream, so the bytes are written out before ReadPdfResult
    // opens the file.
    std::ofstream out("ergp.vns", std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * 11));
  }
  // One record is there beforehand; the result has to be appended after it, which makes three and
  // puts the imported ones at indexes 1 and 2.
  testing::PutRecords("target.TMP", {testing::Move(0, 0)});
  ReadPdfResult("ergp.vns", "target.TMP");
  const testing::Records got = testing::GetRecords("target.TMP");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(int(got[1].Op), 11);
  EXPECT_EQ(testing::V(got[2].X), 3.5f);
  EXPECT_EQ(testing::V(got[2].Y), 4.5f);
  EXPECT_NE(Log().find("pdfImport: 2Pos"), std::string::npos) << Log();
}

// The page is held within 1 and the page count, with 1 for text that gives no number.
TEST(PdfPageField, TextsBecomePagesOfTheFile) {
  EXPECT_EQ(CorrectedPdfPage("abc", 4), 1);
  EXPECT_EQ(CorrectedPdfPage("0", 4), 1);
  EXPECT_EQ(CorrectedPdfPage("-3", 4), 1);
  EXPECT_EQ(CorrectedPdfPage("", 4), 1);
  EXPECT_EQ(CorrectedPdfPage("9", 4), 4);
  EXPECT_EQ(CorrectedPdfPage("3", 4), 3);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

class PdfWindowTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 640);
    // These globals outlive a window, so each test starts from no file and a single page.
    PdfSourceFileName.clear();
    PdfPageCount = PdfCurrentPage = 1;
  }
  void TearDown() override {
    PdfChooseFileHook = nullptr;
    testing::UseInput(std::make_unique<testing::QuietBackend>());
    TempProgramFolder::TearDown();
  }
  // Runs the window on the file with the typed text and Enter in the page
  // field; the screen as it stood when the steps had run out.
  platform::Surface Run(const std::string& pdf, const std::string& typed) {
    // Stands in for the file dialog: it hands over the full path and reports that a file was
    // chosen.
    PdfChooseFileHook = [this, pdf](std::string& chosen) {
      chosen = Path(pdf);
      return true;
    };
    std::deque<platform::Message> steps;
    // The typed text joins the "1" already in the field, so "9" can be read as 19 before the page
    // is corrected.
    testing::AppendTyped(steps, typed);
    for (const platform::Message& m : testing::KeyStrokeOf("Enter")) steps.push_back(m);
    // Pointer moves outside the window let the conversion finish before
    // the picture is taken.
    for (int i = 0; i < 40; ++i) steps.push_back(testing::MoveTo(2, 2 + i % 2));
    platform::Surface shot;
    testing::UseInput(std::make_unique<testing::SnapshotWhenDone>(steps, shot, 2));
    RunPdfImportWindow();
    return shot;
  }
  // The page field's first cell, where the window puts it.
  static platform::Pixel FieldPixel(const platform::Surface& s) {
    // Repeats the window's layout: a box 632 wide and 548 + 48 high, centred, with the field
    // snapped to cells of 8 x 16 pixels. For a client area of 800 x 640, x1 is 84 and y1 is 22,
    // which gives column 47, row 4 and the pixel (396, 74). A change to the window's layout has to
    // be followed here.
    int16_t lastColumn = 0, lastRow = 0;
    GetClientSize(lastColumn, lastRow);
    const int32_t x1 = std::max(0, (lastColumn - 632) / 2);
    const int32_t y1 = std::max(0, (lastRow - 548 - 48) / 2);
    const int32_t px = x1 + 1 + 316 - 68, fy = y1 + 48;
    const int32_t column = (px + 42 + 7) / 8, row = (fy + 3) / 16;
    // Without a picture there is nothing to index; 0 cannot pass for the white of an enabled
    // field.
    if (s.pixels.empty()) return 0;
    return s.pixels[size_t((16 * row + 10) * s.width + 8 * column + 20)];
  }
};

TEST_F(PdfWindowTest, PageFieldTakesOnlyPagesOfTheFile) {
  WritePdf("four.pdf", "100 100 m 300 400 l S 100 400 50 50 re f", "", "[1 0 0 1 0 0]", 4);
  const platform::Surface shot = Run("four.pdf", "9");
  EXPECT_EQ(PdfPageCount, 4);
  EXPECT_EQ(PdfCurrentPage, 4);  // "19" and "9" are both beyond the file
  // The mask leaves out the top byte, so only the colour is compared.
  EXPECT_EQ(FieldPixel(shot) & 0xFFFFFF, 0xFFFFFFu) << "enabled: white";
  platform::SaveSurfaceBmp(shot, "/tmp/pdf_window.bmp");
  // Text that is no number gives page 1.
  Run("four.pdf", "abc");
  EXPECT_EQ(PdfCurrentPage, 1);
  // The preview picture was rendered by pdftoppm and deleted on closing.
  EXPECT_FALSE(Exists(kPdfPreviewName));
  // Closing takes the vectors of the last conversion: page 1's two contours.
  EXPECT_EQ(ResultRecords(kPdfResultName).size(), 7u);
}

// The typed 3 must have no effect: the page stays 1, and the field is drawn in another colour than
// an enabled one.
TEST_F(PdfWindowTest, OnePageFileDisablesThePageField) {
  WritePdf("one.pdf", "0 0 m 100 100 l S");
  const platform::Surface shot = Run("one.pdf", "3");
  EXPECT_EQ(PdfPageCount, 1);
  EXPECT_EQ(PdfCurrentPage, 1);
  EXPECT_NE(FieldPixel(shot) & 0xFFFFFF, 0xFFFFFFu) << "disabled: not white";
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
