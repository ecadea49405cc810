// Printing: a page canvas in place of the printer's device context. The
// drawing device draws into the page while a job runs; at its end the page
// is written as a PDF file (always) and, when a printer queue is chosen,
// handed to the print spooler (lp, started with an argument vector).
//
// PrintDrawing prints the machining file fitted to the page with the print
// options; PlotViaPrinter draws a file at true scale with world (0, 0) at
// the lower-left corner of the printable area. The renderings (lines,
// filled, tool track) are shared with the picture export.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/exchange_settings.h"
#include "foundation/element_records.h"
#include "platform/canvas.h"
#include "ui/field_dialogs.h"

namespace zarn {

// The printer kept for the session: a print queue name (empty: the PDF file
// only) and the page.
struct TPrinterChoice {
  std::string Queue;
  float PageWidthMm = 210.0f;
  float PageHeightMm = 297.0f;
  int32_t Dpi = 150;
};

// Result codes of a job start.
inline constexpr int32_t kPrintNoContext = -2;
inline constexpr int32_t kPrintBadDevice = -3;
inline constexpr int32_t kPrintNoDocument = -4;

struct TPrintJob {
  int32_t Result = 0;   // 0 running; a negative code when the start failed
  int32_t Width = 0;    // printable area in pixels
  int32_t Height = 0;
  float DpiX = 0.0f;
  float DpiY = 0.0f;
  platform::Surface Page;
  platform::Canvas PageCanvas;
  platform::Canvas* Previous = nullptr;
};

// The program's print queues: asks `lpstat -e` (argument vector) and
// returns the names, empty when there is no spooler. Replaceable in tests.
extern std::function<std::vector<std::string>()> ListPrintQueues;
// Hands a finished PDF to a queue (`lp -d queue -- file`); true when lp
// accepted it. Replaceable in tests.
extern std::function<bool(const std::string& queue, const std::string& pdf)> SendToPrintQueue;
// The printer dialog: the PDF file or one of the queues. Replaceable in
// tests; the default is a picture menu.
extern std::function<bool(TPrinterChoice&)> PrinterDialog;

// The PDF file every print job writes: the settings store's "print.pdf", else
// PRINT.PDF in the work folder.
std::string PrintPdfPath();

// The printer dialog; on OK its choice is kept. True when OK was chosen.
bool ChoosePrinter();
// The kept choice (the default one when none was chosen yet).
const TPrinterChoice& KeptPrinter();
// The device name of the kept printer (the queue; empty for the PDF file).
std::string PrinterDeviceName();

// Starts a job on the kept printer: a white page, and the page becomes the
// drawing device's target. EndPrintJob writes the PDF, sends it to the
// queue and gives the device back to the screen.
bool StartPrintJob(TPrintJob& job);
void EndPrintJob(TPrintJob& job);
// The page of the last ended job (tests look at it).
const platform::Surface& LastPrintedPage();

// Writes a page (pixels) as a one-page PDF of the given size in mm.
bool WritePagePdf(const platform::Surface& page, float widthMm, float heightMm,
                  const std::string& path);

// World millimetres to page pixels: the box's lower-left corner at
// (Left, Bottom), Scale pixels per mm in both axes.
struct TPageTransform {
  bool Valid = false;
  float Scale = 1.0f;
  float ScaleY = 1.0f;
  float OriginX = 0.0f;  // world point at (Left, Bottom)
  float OriginY = 0.0f;
  int32_t Left = 0;
  int32_t Bottom = 0;
  void ToPixel(float x, float y, int32_t& px, int32_t& py) const;
};
// Fits the box into the rectangle (pixels, top-left and size) with the view
// pixel margin; not Valid when the box has practically no size.
TPageTransform FitBoxToRect(const TBoxRec& box, int32_t left, int32_t top, int32_t width,
                            int32_t height);

// The renderings of the print options on the current drawing target.
void RenderLines(const std::string& fileName, const TPageTransform& t, int16_t penWidth,
                 bool colours);
void RenderFilled(const std::string& fileName, const TPageTransform& t, bool colours);
void RenderToolTrack(const std::string& fileName, const TPageTransform& t);
void RenderByOption(char rendering, const std::string& fileName, const TPageTransform& t,
                    int16_t penWidth, bool colours);

// The rendering choice of the option dialogs (lines, filled, tool track
// as entries 1 to 3) and the option letter of an answer.
void RenderingField(TFieldDescRec& field, int16_t labelWidth, char rendering);
char RenderingOfField(const TFieldDescRec& field);

// The print-options dialog (settings section 3); false when cancelled.
bool PrintOptionsDialog();
// Prints VekAR1.TMP with the print options.
void PrintDrawing();
// Draws the file at true scale, origin at the lower left (code 3134).
void PlotViaPrinter(const std::string& fileName, bool direct);

}  // namespace zarn
