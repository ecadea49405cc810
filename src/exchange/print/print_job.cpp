/*
 * Draws element files onto an in-memory page and writes that page as a one-page PDF, which also
 * goes to a print queue when the kept printer names one. StartPrintJob swaps the drawing device's
 * canvas for the job's page, the renderers draw through the global device calls, and EndPrintJob
 * swaps it back before it writes and sends. The renderers read the file in blocks and place each
 * point with a TPageTransform. The kept printer and the last page live for the whole session and
 * are shared by every job.
 */
#include "exchange/print/print_job.h"

#include <cairo/cairo-pdf.h>
#include <cairo/cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "drawing/selection.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/record_defaults.h"
#include "ui/choice_lists.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/header_tools.h"
#include "machining/tool_table.h"
#include "platform/files.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

// Handed to posix_spawnp so that the child runs with this program's own environment.
extern char** environ;

namespace zarn {

namespace {

constexpr int16_t kBlack = 0;
constexpr int16_t kTextPrint = 756;
constexpr int16_t kTextWriteError = 8;  // "Error writing the file (disk full?)!"
// The block size is passed to BlockRead as a uint16_t, so it must stay below 65536.
constexpr int32_t kBlockRecords = 5000;
constexpr float kMmPerInch = 25.4f;

// Empty until KeptPrinter asks the spooler or ChoosePrinter stores an answer.
std::optional<TPrinterChoice> Kept;
// Set by EndPrintJob before the PDF is written, so it holds the page even when the write fails.
platform::Surface LastPage;

// Runs a program by argument vector and collects what it writes on stdout
// (at most 64 KB). Empty when it could not be started.
std::optional<std::string> RunCapture(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout becomes the write end of the pipe. Its copy of the read end is closed, and
  // its error messages go to /dev/null.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the spawn call. The closing null
  // pointer ends the vector.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before the read loop. While it is open the pipe never
  // reports its end and the loop would wait forever.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  std::string out;
  char buf[4096];
  ssize_t n = 0;
  // Reading goes on past the limit and drops the bytes, so that the child is not blocked on a full
  // pipe and can end.
  while ((n = read(fds[0], buf, sizeof buf)) > 0)
    if (out.size() < 65536) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  // Collects the child so that no zombie stays behind. A signal or an exit code other than 0
  // counts as no output at all, the same as a failed start.
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

// One queue name per line: "a\n\nb" gives a and b. Blank lines are skipped and a last line without
// a newline still counts.
std::vector<std::string> ListQueuesDefault() {
  std::vector<std::string> queues;
  const auto out = RunCapture({"lpstat", "-e"});
  if (!out) return queues;
  size_t start = 0;
  while (start < out->size()) {
    size_t end = out->find('\n', start);
    if (end == std::string::npos) end = out->size();
    std::string line = out->substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) queues.push_back(line);
    start = end + 1;
  }
  return queues;
}

bool SendToQueueDefault(const std::string& queue, const std::string& pdf) {
  // "--" keeps a file name that starts with "-" from being read as an option.
  return RunAndWait({"lp", "-d", queue, "--", pdf}, true) == 0;
}

// Entry 1 is the PDF file alone and the queues follow from entry 2. The list is fetched once, so
// the answer is looked up in the same names that were shown.
bool PrinterDialogDefault(TPrinterChoice& choice) {
  const std::vector<std::string> queues = ListPrintQueues();
  TMenuRec menu;
  InitMenu(menu);
  menu.X = MouseX;
  menu.Y = MouseY;
  menu.Title = GetText(kTextPrint, -29);
  menu.Items[1] = "PDF: " + PrintPdfPath();
  // The PDF entry takes one menu place, so queues beyond the other places are not offered.
  const size_t shown = std::min<size_t>(queues.size(), size_t(kMenuItemCount - 1));
  for (size_t i = 0; i < shown; ++i) menu.Items[i + 2] = queues[i];
  RunMenu(menu);
  // No selection, or one past the filled entries, counts as cancelled and leaves the choice
  // untouched.
  if (menu.Selected < 1 || size_t(menu.Selected) > shown + 1) return false;
  // Entry 2 is queues[0], entry 3 is queues[1].
  choice.Queue = menu.Selected == 1 ? "" : queues[size_t(menu.Selected - 2)];
  return true;
}

// Takes what follows the first colon of the answer, so "system default destination: office" gives
// "office". An answer without a colon leaves the queue empty, which means the PDF file only. Page
// size and resolution keep the defaults of TPrinterChoice.
TPrinterChoice DefaultPrinter() {
  TPrinterChoice choice;
  // The spooler's default destination, when there is one.
  if (const auto out = RunCapture({"lpstat", "-d"})) {
    const size_t colon = out->find(':');
    if (colon != std::string::npos) {
      std::string name = out->substr(colon + 1);
      while (!name.empty() && (name.front() == ' ')) name.erase(name.begin());
      while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
      // A remainder with a space inside is not one queue name and is not used.
      if (name.find(' ') == std::string::npos) choice.Queue = name;
    }
  }
  return choice;
}

// Reads an element file in blocks; the callback sees each block. False when
// the file could not be opened (the file layer has set the pending code).
bool ReadRecordBlocks(const std::string& fileName,
                      const std::function<void(const TElementRec*, int32_t)>& block) {
  TFileVar f;
  Assign(f, fileName);
  Reset(f, sizeof(TElementRec), 0);
  // Only a pending code above 1000 counts as a failed open here; a lower one does not stop the
  // reading.
  if (PendingErrorCode > 1000) return false;
  std::vector<TElementRec> buffer(kBlockRecords);
  for (;;) {
    uint16_t got = 0;
    BlockRead(f, buffer.data(), uint16_t(kBlockRecords), got);
    if (got > 0) block(buffer.data(), got);
    // A short block marks the end of the file. With exactly 10000 records a third read gets 0, and
    // the callback is not called for it.
    if (got < kBlockRecords) break;
  }
  Close(f);
  return true;
}

// The colour of a layer switch: layers 0 to 50, above the highest layer
// the highest layer's colour; others leave the colour alone.
bool LayerSwitchColour(const TElementRec& r, int16_t& colour) {
  const float layer = r.X;
  // Written as a negation so that a NaN layer is turned away too, before the conversion to
  // int16_t.
  if (!(layer >= 0.0f) || layer > 50.0f) return false;
  int16_t n = int16_t(layer);
  if (n > HighestLayer) n = HighestLayer;
  colour = LayerColour(n);
  return true;
}

int16_t ToolRecordColour(const TElementRec& r) {
  TToolRec tool{};
  InitToolRec(tool, 0);
  ReadToolFromHeader(r, tool);
  return int16_t(tool.Colour);
}

// The closure of WritePdfBytes. Once failed is set it stays set, and WritePagePdf reads it at the
// end.
struct PdfSink {
  std::FILE* file;
  bool failed;
};

cairo_status_t WritePdfBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<PdfSink*>(closure);
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->failed = true;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

void FillPageWhite(int32_t width, int32_t height) {
  SetViewPort(0, 0, width, height);
  FillBarRGB(0, 0, width, height, 0x00FFFFFF);
}

}  // namespace

// Callers go through these three variables and not the default functions, so a replacement takes
// effect from the next call.
std::function<std::vector<std::string>()> ListPrintQueues = ListQueuesDefault;
std::function<bool(const std::string&, const std::string&)> SendToPrintQueue = SendToQueueDefault;
std::function<bool(TPrinterChoice&)> PrinterDialog = PrinterDialogDefault;

// An empty stored value counts as not set. The value is read on each call, so a changed setting
// holds for the next job.
std::string PrintPdfPath() {
  if (const auto stored = ReadStoreValue("print.pdf"); stored && !stored->empty()) return *stored;
  return WorkFolder + "PRINT.PDF";
}

// The first call may run lpstat and wait for it; later calls return the kept value. The reference
// points at the kept choice itself, so a later ChoosePrinter changes what it shows.
const TPrinterChoice& KeptPrinter() {
  if (!Kept) Kept = DefaultPrinter();
  return *Kept;
}

// The dialog edits a copy, so a cancelled dialog leaves the kept printer as it was.
bool ChoosePrinter() {
  TPrinterChoice choice = KeptPrinter();
  if (!PrinterDialog(choice)) return false;
  Kept = choice;
  return true;
}

// Does not ask the spooler: the name stays empty until KeptPrinter or ChoosePrinter has filled the
// choice.
std::string PrinterDeviceName() {
  return Kept ? Kept->Queue : std::string();
}

// The default page of 210 x 297 mm at 150 dpi becomes 1240 x 1754 pixels (210 / 25.4 * 150 =
// 1240.2). On a bad size the canvas is not swapped, and the negative Result makes EndPrintJob
// return at once.
bool StartPrintJob(TPrintJob& job) {
  const TPrinterChoice& p = KeptPrinter();
  job.DpiX = job.DpiY = float(p.Dpi);
  job.Width = int32_t(std::lround(p.PageWidthMm / kMmPerInch * float(p.Dpi)));
  job.Height = int32_t(std::lround(p.PageHeightMm / kMmPerInch * float(p.Dpi)));
  if (job.Width <= 0 || job.Height <= 0 || p.Dpi <= 0) {
    job.Result = kPrintBadDevice;
    return false;
  }
  job.Page = platform::Surface(job.Width, job.Height, 0x00FFFFFF);
  job.PageCanvas.SetTarget(&job.Page);
  // Palette and font are taken over before the swap, because afterwards CurrentCanvas would be the
  // page itself.
  job.PageCanvas.palette = CurrentCanvas().palette;
  job.PageCanvas.font = CurrentCanvas().font;
  // From here the device points at job.PageCanvas, which points at job.Page. The job must not be
  // copied, moved or destroyed until EndPrintJob has put Previous back.
  job.Previous = SwapCurrentCanvas(&job.PageCanvas);
  SetViewPort(0, 0, job.Width, job.Height);
  job.Result = 0;
  return true;
}

void EndPrintJob(TPrintJob& job) {
  if (job.Result != 0) return;
  // The screen gets the device back before anything else, so that the error box below is not drawn
  // into the page.
  SwapCurrentCanvas(job.Previous);
  SetFullViewPort();
  LastPage = job.Page;
  // The page size in mm must still be the one StartPrintJob worked out the pixels from, so the
  // kept printer may not change during a job.
  const TPrinterChoice& p = KeptPrinter();
  const std::string pdf = PrintPdfPath();
  // Through a temporary file: a failing disk keeps the older PDF whole.
  if (!platform::WriteThroughTemporary(pdf, [&](const std::string& temp) {
        return WritePagePdf(job.Page, p.PageWidthMm, p.PageHeightMm, temp);
      })) {
    // The device is already restored here. Nothing is sent to the queue, since the file under that
    // name would be an older print.
    job.Result = kPrintNoDocument;
    ShowError(kTextWriteError);
    return;
  }
  if (!p.Queue.empty()) SendToPrintQueue(p.Queue, pdf);
}

const platform::Surface& LastPrintedPage() {
  return LastPage;
}

bool WritePagePdf(const platform::Surface& page, float widthMm, float heightMm,
                  const std::string& path) {
  if (page.width <= 0 || page.height <= 0) return false;
  // PDF sizes are in points, 72 to the inch: 210 mm becomes 595.28.
  const double wPt = widthMm / kMmPerInch * 72.0, hPt = heightMm / kMmPerInch * 72.0;
  // The bytes go through our own sink: a short write (a full disk) is seen
  // here, whatever the library makes of it.
  PdfSink sink{std::fopen(path.c_str(), "wb"), false};
  if (!sink.file) return false;
  // Cairo calls WritePdfBytes with the address of sink until the surface is finished, so sink and
  // its file must outlive the surface.
  cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(WritePdfBytes, &sink, wPt, hPt);
  // Cairo hands back a surface object even on failure, so it is destroyed on this path too.
  if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pdf);
    std::fclose(sink.file);
    return false;
  }
  // RGB24 takes four bytes a pixel with the top byte unused, the same as a page pixel. Rows are
  // copied one by one because cairo sets the row length.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, page.width);
  std::vector<unsigned char> data(size_t(stride) * size_t(page.height));
  for (int32_t y = 0; y < page.height; ++y)
    std::memcpy(data.data() + size_t(y) * size_t(stride), &page.pixels[size_t(y) * size_t(page.width)],
                size_t(page.width) * 4);
  // Cairo does not copy the pixels: data must live until the image surface is destroyed.
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      data.data(), CAIRO_FORMAT_RGB24, page.width, page.height, stride);
  cairo_t* cr = cairo_create(pdf);
  // One unit now stands for one page pixel, so the image fills the sheet: 595.28 / 1240 is 0.48
  // points per pixel for an A4 page at 150 dpi.
  cairo_scale(cr, wPt / page.width, hPt / page.height);
  cairo_set_source_surface(cr, image, 0, 0);
  // Sharp pixels: a line stays a line when the page is scaled.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_show_page(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  // Finishing writes the rest of the PDF through the sink. The surface status and sink.failed are
  // final only after it, and the file must stay open until then.
  cairo_surface_finish(pdf);
  const bool written = ok && cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(pdf);
  const bool flushed = std::fflush(sink.file) == 0 && std::ferror(sink.file) == 0;
  // A statement of its own, so that the file is closed even when an earlier step failed. Buffered
  // bytes may fail only at the flush or the close.
  const bool closed = std::fclose(sink.file) == 0;
  return written && !sink.failed && flushed && closed;
}

// World y runs up and pixel y runs down, hence the subtraction from Bottom. With Scale 5.9055,
// origin 0, Left 0 and Bottom 1753, the point (10, 10) lands on pixel (59, 1694).
void TPageTransform::ToPixel(float x, float y, int32_t& px, int32_t& py) const {
  px = Left + int32_t(std::nearbyint((double(x) - OriginX) * Scale));
  py = Bottom - int32_t(std::nearbyint((double(y) - OriginY) * ScaleY));
}

TPageTransform FitBoxToRect(const TBoxRec& box, int32_t left, int32_t top, int32_t width,
                            int32_t height) {
  TPageTransform t;
  const double wb = double(box.Max.X) - box.Min.X, hb = double(box.Max.Y) - box.Min.Y;
  if (width <= 0 || height <= 0) return t;
  // The height in mm the rectangle must show: the box's own, or its width brought to the
  // rectangle's proportions. A 100 x 50 box in 1000 x 800 pixels gives max(80, 50) = 80, so the
  // width decides.
  const double m = std::max(wb * height / width, hb);
  if (!(m > 0.001)) return t;
  t.Valid = true;
  t.Scale = t.ScaleY = float((double(height) - PixelMargin) / m);
  // The box sits in the lower-left corner and is not centred; spare room is left above it or to
  // its right.
  t.OriginX = box.Min.X;
  t.OriginY = box.Min.Y;
  t.Left = left;
  // The last pixel row inside the rectangle: top 0 and height 1754 give 1753.
  t.Bottom = top + height - 1;
  return t;
}

namespace {

// A move or a draw of the pen to the record's point; false for other ops.
bool PenStep(const TElementRec& r, const TPageTransform& t) {
  int32_t px = 0, py = 0;
  // The false result tells RenderLines and RenderFilled to try the record as a colour change next.
  if (r.Op != kOpDraw && r.Op != kOpDraw3D && r.Op != kOpMove) return false;
  t.ToPixel(r.X, r.Y, px, py);
  if (r.Op == kOpMove) MoveToXY(px, py);
  else LineToXY(px, py);
  return true;
}

// The colour a layer switch or a tool record selects (colour 0 without
// colours); false for other records and layers beyond 50.
bool RecordColour(const TElementRec& r, bool colours, int16_t& colour) {
  if (r.Op == kOpLayer) {
    if (!LayerSwitchColour(r, colour)) return false;
  } else if (r.Op == 151) {
    colour = ToolRecordColour(r);
  } else {
    return false;
  }
  // Still returns true without colours, so RenderFilled ends its run at the same records either
  // way.
  if (!colours) colour = kBlack;
  return true;
}

}  // namespace

// The pen position stays in the device between blocks, so a line may cross a block boundary.
// Drawing is black until the first layer or tool record, and the line width is set back to 1 at
// the end.
void RenderLines(const std::string& fileName, const TPageTransform& t, int16_t penWidth,
                 bool colours) {
  SetLineStyle(0, 0, penWidth);
  SetColor(kBlack);
  ReadRecordBlocks(fileName, [&](const TElementRec* r, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      int16_t colour = 0;
      if (!PenStep(r[i], t) && RecordColour(r[i], colours, colour)) SetColor(colour);
    }
  });
  SetLineStyle(0, 0, 1);
}

namespace {

// A closed contour: the last point repeats the first. FillGathered joins only neighbouring points
// and relies on this for the closing edge.
struct TFillContour {
  std::vector<std::pair<float, float>> Points;
};

// Scan-line fill of closed contours, one page pixel apart, with the
// crossings joined pairwise; a row that meets a vertex or an odd count is
// nudged by 1/20 of a pixel, at most 6 times.
void FillGathered(const std::vector<TFillContour>& contours, const TPageTransform& t) {
  if (contours.empty()) return;
  float minY = 1e30f, maxY = -1e30f;
  for (const auto& c : contours)
    for (const auto& p : c.Points) {
      minY = std::min(minY, p.second);
      maxY = std::max(maxY, p.second);
    }
  // The height of one pixel row in world millimetres. ScaleY must not be 0.
  const double step = 1.0 / t.ScaleY;
  std::vector<double> xs;
  for (double y = maxY; y >= minY; y -= step) {
    double yy = y;
    for (int attempt = 0; attempt <= 6; ++attempt) {
      xs.clear();
      bool vertex = false;
      for (const auto& c : contours)
        for (size_t i = 1; i < c.Points.size(); ++i) {
          const auto& a = c.Points[i - 1];
          const auto& b = c.Points[i];
          if (a.second == yy || b.second == yy) vertex = true;
          // An edge counts when exactly one end lies below the row. Horizontal edges drop out
          // here, so the division below never has a zero divisor.
          if ((a.second < yy) == (b.second < yy)) continue;
          const double x = a.first + (yy - a.second) * (b.first - a.first) / (b.second - a.second);
          if (x >= -9999.0 && x <= 10000.0) xs.push_back(x);
        }
      if (!vertex && xs.size() % 2 == 0) break;
      yy -= step / 20.0;
    }
    // An odd count after the last attempt leaves the row empty, since its crossings cannot be
    // paired.
    if (xs.size() % 2 != 0) continue;
    std::sort(xs.begin(), xs.end());
    // Crossings at 2, 5, 7 and 9 fill 2 to 5 and 7 to 9, so a contour inside another one leaves a
    // hole.
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      int32_t x1 = 0, x2 = 0, py = 0;
      // Uses y and not the nudged yy, so the nudge changes where edges are cut but not which pixel
      // row is drawn.
      t.ToPixel(float(xs[i]), float(y), x1, py);
      t.ToPixel(float(xs[i + 1]), float(y), x2, py);
      DrawLine(x1, py, x2, py);
    }
  }
}

}  // namespace

// Draws each outline at once and gathers its points beside it. The closed contours collected since
// the last colour change are filled together, so holes only work between contours of the same run.
void RenderFilled(const std::string& fileName, const TPageTransform& t, bool colours) {
  SetLineStyle(0, 0, 1);
  SetColor(kBlack);
  std::vector<TFillContour> gathered;
  TFillContour current;
  float lastX = 0, lastY = 0;
  auto finishContour = [&] {
    auto& pts = current.Points;
    // Only a contour of three or more points whose ends lie within 0.001 mm is filled. A square of
    // one move and four draws has 5 points and gets the first appended as the sixth. Others keep
    // just their outline.
    if (pts.size() > 2) {
      const float dx = pts.back().first - pts.front().first;
      const float dy = pts.back().second - pts.front().second;
      if (std::hypot(dx, dy) < 0.001f) {
        pts.push_back(pts.front());
        gathered.push_back(current);
      }
    }
    pts.clear();
  };
  auto fillRun = [&] {
    finishContour();
    FillGathered(gathered, t);
    gathered.clear();
  };
  ReadRecordBlocks(fileName, [&](const TElementRec* r, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      int16_t colour = 0;
      if (r[i].Op == kOpMove) finishContour();
      if (r[i].Op == kOpDraw || r[i].Op == kOpDraw3D) {
        // The first draw starts at the pen's last position, so this must run before PenStep is
        // followed by the update of lastX and lastY.
        if (current.Points.empty()) current.Points.push_back({lastX, lastY});
        current.Points.push_back({float(r[i].X), float(r[i].Y)});
      }
      if (PenStep(r[i], t)) {
        lastX = r[i].X;
        lastY = r[i].Y;
      } else if (RecordColour(r[i], colours, colour)) {
        // The gathered contours belong to the old colour and must be filled before the new one is
        // set.
        fillRun();
        SetColor(colour);
      }
    }
  });
  // No colour record follows the last run, so it is filled here.
  fillRun();
}

// One tool, that of the current layer, is used for the whole file; layer and tool records in it
// change nothing.
void RenderToolTrack(const std::string& fileName, const TPageTransform& t) {
  TToolRec tool{};
  GetToolRec(tool, CurrentLayer);
  // The track is as wide as the tool's tip.
  const int32_t width = std::max<int32_t>(1, int32_t(std::lround(2.0 * tool.TipRadius * t.Scale)));
  SetLineStyle(0, 0, width);
  SetColor(int16_t(tool.Colour));
  ReadRecordBlocks(fileName, [&](const TElementRec* r, int32_t n) {
    for (int32_t i = 0; i < n; ++i) PenStep(r[i], t);
  });
  SetLineStyle(0, 0, 1);
}

// Any letter other than 'B' and 'J' draws lines. The pen width matters only for lines, and the
// colours flag not for the tool track.
void RenderByOption(char rendering, const std::string& fileName, const TPageTransform& t,
                    int16_t penWidth, bool colours) {
  if (rendering == 'B') RenderToolTrack(fileName, t);
  else if (rendering == 'J') RenderFilled(fileName, t, colours);
  else RenderLines(fileName, t, penWidth, colours);
}

void RenderingField(TFieldDescRec& f, int16_t labelWidth, char rendering) {
  f.Label = GetText(3348, labelWidth);
  f.Kind = 'A';
  f.Width = 16;
  f.Min = 1;
  f.Max = 3;
  NewChoiceList(f.List);
  f.List->Width = 16;
  for (int i = 0; i < 3; ++i) f.List->Entries[size_t(i + 1)] = GetText(int16_t(3349 + i), -16);
  // The numbers 1, 2 and 3 must match RenderingOfField, which turns the answer back into a letter.
  f.Value = rendering == 'J' ? 2.0f : rendering == 'B' ? 3.0f : 1.0f;
}

char RenderingOfField(const TFieldDescRec& f) {
  const int choice = int(std::lround(f.Value));
  return choice == 2 ? 'J' : choice == 3 ? 'B' : 'N';
}

// Fields count from 1. The stored options are the starting values and are written back only when
// the dialog is not cancelled.
bool PrintOptionsDialog() {
  TPrintOptions o = ReadPrintOptions();
  TFieldDescArray f;
  auto yesNo = [&](int i, int16_t text, char value) {
    f[size_t(i)].Label = GetText(text, -39);
    f[size_t(i)].Kind = 'B';
    f[size_t(i)].Width = 5;
    f[size_t(i)].Value = value == 'J' ? 1.0f : 0.0f;
  };
  yesNo(1, 755, o.FitToPage);
  RenderingField(f[2], -39, o.Rendering);
  f[3].Label = GetText(1910, -39);
  f[3].Kind = 'S';
  f[3].Width = 8;
  f[3].Decimals = 3;
  f[3].Min = -100;
  f[3].Max = 100;
  f[3].Value = o.Margin;
  yesNo(4, 1911, o.Frame);
  yesNo(5, 1912, o.Label);
  f[6].Label = GetText(3352, -39);
  f[6].Kind = 'I';
  f[6].Width = 4;
  f[6].Min = 1;
  f[6].Max = 100;
  f[6].Value = o.PenWidth;
  yesNo(7, 2115, o.Colours);
  uint8_t exitCode = 0;
  RunFieldDialog(GetText(kTextPrint, -29), f, 7, 0, exitCode);
  // Exit code 3 is the cancel: the stored options stay as they were.
  if (exitCode == 3) return false;
  auto jn = [](float v) { return v >= 0.5f ? 'J' : 'N'; };
  o.FitToPage = jn(f[1].Value);
  o.Rendering = RenderingOfField(f[2]);
  o.Margin = f[3].Value;
  o.Frame = jn(f[4].Value);
  o.Label = jn(f[5].Value);
  o.PenWidth = int16_t(std::nearbyint(f[6].Value));
  o.Colours = jn(f[7].Value);
  WritePrintOptions(o);
  return true;
}

void PrintDrawing() {
  const std::string file = WorkFolder + kSelectionFileName;
  if (CountElementRecords(file) < 2) return;
  // The options are stored as soon as their dialog is accepted, so they are kept even when the
  // printer dialog is then cancelled.
  if (!PrintOptionsDialog() || !ChoosePrinter()) return;
  const TPrintOptions o = ReadPrintOptions();
  ClearStatusLine();
  WriteStatusLine(-1, GetText(kTextPrint, -29), 261, 12);
  TPrintJob job;
  if (StartPrintJob(job)) {
    FillPageWhite(job.Width, job.Height);
    const float sx = job.DpiX / kMmPerInch, sy = job.DpiY / kMmPerInch;
    const int32_t mx = int32_t(std::nearbyint(o.Margin * sx));
    const int32_t my = int32_t(std::nearbyint(o.Margin * sy));
    // A margin of 10 mm at 150 dpi is 59 pixels and leaves 1122 of 1240. A negative margin makes
    // the area larger than the page.
    const int32_t rw = job.Width - 2 * mx, rh = job.Height - 2 * my;
    TBoxRec box = WorkArea;
    // An untouched copy: the frame and the size in the label follow the work area, not the box
    // changed below.
    const TBoxRec frame = WorkArea;
    if (o.FitToPage == 'N') {
      // Widens the box to the size of the print area, with the drawing in the middle, so the fit
      // comes out close to true scale. A 100 mm wide drawing in a 190 mm area gets 45 mm on each
      // side; a larger drawing is cut off.
      const float dx = (float(rw) / sx - (box.Max.X - box.Min.X)) / 2.0f;
      const float dy = (float(rh) / sy - (box.Max.Y - box.Min.Y)) / 2.0f;
      box.Min.X -= dx;
      box.Max.X += dx;
      box.Min.Y -= dy;
      box.Max.Y += dy;
    } else {
      const float cx = (box.Min.X + box.Max.X) / 2, cy = (box.Min.Y + box.Max.Y) / 2;
      // One percent more size around the centre: 100 mm becomes 101.
      const float hw = (box.Max.X - box.Min.X) * 1.01f / 2, hh = (box.Max.Y - box.Min.Y) * 1.01f / 2;
      box.Min.X = cx - hw;
      box.Min.Y = cy - hh;
      box.Max.X = cx + hw;
      box.Max.Y = cy + hh;
    }
    const TPageTransform t = FitBoxToRect(box, mx, my, rw, rh);
    // A box of practically no size has no transform: the page stays blank.
    if (t.Valid) {
      RenderByOption(o.Rendering, file, t, std::max<int16_t>(1, o.PenWidth), o.Colours == 'J');
      if (o.Frame == 'J') {
        SetColor(kBlack);
        SetLineStyle(0, 0, std::max<int16_t>(1, o.PenWidth));
        int32_t x1, y1, x2, y2;
        t.ToPixel(frame.Min.X, frame.Min.Y, x1, y1);
        t.ToPixel(frame.Max.X, frame.Max.Y, x2, y2);
        MoveToXY(x1, y1);
        LineToXY(x2, y1);
        LineToXY(x2, y2);
        LineToXY(x1, y2);
        LineToXY(x1, y1);
        SetLineStyle(0, 0, 1);
      }
      if (o.Label != 'N') {
        // The first byte is the length of the name, so up to 255 characters follow. The zeroed
        // buffer gives an empty name when nothing is read.
        uint8_t drawingName[256] = {};
        ReadSection(26, drawingName, sizeof drawingName);
        const std::string name(reinterpret_cast<const char*>(drawingName + 1), drawingName[0]);
        // 12.500 becomes "12.5" and 100.000 becomes "100". The decimal point stops the loop before
        // the zeros of the whole number.
        auto compact = [](float v) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.3f", double(v));
          std::string s = buf;
          while (!s.empty() && s.back() == '0') s.pop_back();
          if (!s.empty() && s.back() == '.') s.pop_back();
          return s;
        };
        SetColor(kBlack);
        OutTextArialSized(mx + 60, my + rh - 1 - 120,
                          "[" + name + "]  {" + compact(frame.Max.X - frame.Min.X) + "mm x " +
                              compact(frame.Max.Y - frame.Min.Y) + "mm}",
                          36, 60);
      }
    }
    // Needed even for a blank page: without it the drawing device would keep pointing at the job.
    EndPrintJob(job);
  }
  ClearStatusLine();
}

// With direct set, the kept printer is used without a dialog.
void PlotViaPrinter(const std::string& fileName, bool direct) {
  if (CountElementRecords(fileName) <= 1) return;
  if (!direct && !ChoosePrinter()) return;
  TPrintJob job;
  if (!StartPrintJob(job)) return;
  FillPageWhite(job.Width, job.Height);
  // Set by hand and not fitted: the origin stays at world (0, 0) and 100 mm become 591 pixels at
  // 150 dpi.
  TPageTransform t;
  t.Valid = true;
  t.Scale = job.DpiX / kMmPerInch;
  t.ScaleY = job.DpiY / kMmPerInch;
  t.Left = 0;
  t.Bottom = job.Height - 1;
  RenderLines(fileName, t, 1, true);
  EndPrintJob(job);
}

}  // namespace zarn
