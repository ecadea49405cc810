/*
 * Shows the figures of one relief file in a window, held in a single state object that exists
 * while the window is open. Showing closes an earlier window, stores the file name, opens the
 * window with the paint routine and paints it. The paint routine reads the header from the file
 * again at each call. The command form polls the mouse until it is told to close.
 */
#include "relief/model/files/relief_info.h"

#include <memory>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "ui/buttons.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr uint16_t kTextNoData = 42;
constexpr int16_t kTextTitle = 1803;
constexpr int16_t kTextZOn = 8903;
constexpr int16_t kTextZOff = 8904;
constexpr int16_t kLabelTexts[6] = {1222, 1223, 1224, 1804, 1805, 1226};
constexpr const char* kPictures[7] = {"SPEICHE",      "ReliefRaster", "AbmessungXY", "ABLinksUnten",
                                      "ABRechtsOben", "VerzerrenXYZ", "AKTNAVIG"};
constexpr uint32_t kCopyRop = 0x00CC0020;

struct TReliefInfoState {
  TWindowRec window;
  std::string name;
  bool withButton = false;
};
// Null means that no window is open; painting and closing both return at once then.
std::unique_ptr<TReliefInfoState> Info;

std::string Value(float v, uint8_t decimals) {
  std::string text;
  RealToText(8, decimals, text, v);
  return text;
}

void PaintReliefInfo() {
  if (!Info) return;
  const TWindowRec& w = Info->window;
  // The contents are placed from the window record's corner rather than from fixed screen
  // positions.
  const int32_t x1 = w.X1, y1 = w.Y1, x2 = w.X2;
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2,
                   GetText(kTextTitle, 29) + "  [Z=" + GetText(ZWarning ? kTextZOn : kTextZOff, 8) +
                       "]");
  if (Info->withButton) {
    TButtonRec button;
    button.State = 1;
    button.X1 = int16_t(x2 - 26);
    button.Y1 = int16_t(y1 + 4);
    button.X2 = int16_t(x2 - 3);
    button.Y2 = int16_t(y1 + 26);
    DrawIconOnlyButton("Abbruch", button, 7, false);
  }
  // Zeroed first and read from the file at this painting, so the window shows the header as it
  // stands now and not as it was at opening.
  TReliefHeader h{};
  ReadReliefFileHeader(Info->name, h);
  CheckReliefHeader(h);
  for (int i = 0; i < 7; ++i) DrawBitmapResource(x1 + 8, y1 + 32 + 16 * i, 16, 16, kPictures[i], kCopyRop);
  for (int i = 0; i < 6; ++i) OutTextArial(x1 + 32, y1 + 36 + 16 * i, GetText(kLabelTexts[i], 22));
  OutTextArialSized(x1 + 32, y1 + 135, ReliefHeaderName(h), 4, 12);

  const float columns = h.Columns, rows = h.Rows, step = h.HeightStep;
  const float cellX = h.CellX, cellY = h.CellY, originX = h.OriginX, originY = h.OriginY;
  const float zOffset = ZWarning ? float(h.ZOffset) : 0.0f;
  // The span can reach 65534 (-32767 to 32767), more than a 16-bit count holds.
  const float range = float(int32_t(h.MaxHeight) - h.MinHeight);
  // File size in units of 1024 bytes, at 2 bytes a cell plus the header: 1000 x 1000 cells give
  // 1953.
  OutTextArial(x1 + 232, y1 + 36,
               Value(float((double(h.Columns) * h.Rows * 2 + 128) / 1024.0), 0));
  auto line = [&](int32_t y, float a, float b, float c, uint8_t decimals, uint8_t zDecimals) {
    OutTextArial(x1 + 216, y, "x=" + Value(a, decimals));
    OutTextArial(x1 + 304, y, "y=" + Value(b, decimals));
    OutTextArial(x1 + 392, y, "z=" + Value(c, zDecimals));
  };
  line(y1 + 52, columns, rows, range, 0, 0);
  // Counts whole cells, while the far corner two lines down lies at columns - 1 steps. With 101
  // columns of 0.5 from X 0 the width reads 50.5 and the corner 50.
  line(y1 + 68, columns * cellX, rows * cellY, range * step, 3, 3);
  line(y1 + 84, originX, originY, float(h.MinHeight) * step + zOffset, 3, 3);
  line(y1 + 100, (columns - 1) * cellX + originX, (rows - 1) * cellY + originY,
       float(h.MaxHeight) * step + zOffset, 3, 3);
  // The step gets a fourth decimal because the finest step of the step table is 0.0001.
  line(y1 + 116, cellX, cellY, step, 3, 4);
}

}  // namespace

void ShowReliefInfo(const std::string& name, bool withButton) {
  // Must come before the state is replaced, since closing needs the old window record.
  CloseReliefInfo();
  Info = std::make_unique<TReliefInfoState>();
  Info->name = name;
  Info->withButton = withButton;
  Info->window.X1 = 0;
  Info->window.X2 = 472;
  Info->window.Y1 = 0;
  Info->window.Y2 = 159;
  Info->window.Rows = 10;
  HideCursor();
  OpenWindowWithPaint(PaintReliefInfo, Info->window);
  PaintReliefInfo();
}

void ShowCurrentReliefInfo(uint8_t withButton) { ShowReliefInfo(CurrentReliefName(), withButton != 0); }

void CloseReliefInfo() {
  if (!Info) return;
  // The window record lives in the state, so the window is closed before the state is freed.
  CloseWindowWithPaint(Info->window);
  Info.reset();
}

void ReliefInfoCommand() {
  if (!CurrentReliefHasData()) {
    ShowError(kTextNoData);
    return;
  }
  ShowCurrentReliefInfo(1);
  // Info is set throughout this loop because ShowCurrentReliefInfo has just made it.
  for (;;) {
    TrackMouse();
    const uint8_t buttons = GetMouseButtons();
    const TWindowRec& w = Info->window;
    // The same rectangle in which PaintReliefInfo draws the button; the two have to be changed
    // together.
    const bool onButton = MouseX >= w.X2 - 26 && MouseX <= w.X2 - 3 && MouseY >= w.Y1 + 4 &&
                          MouseY <= w.Y1 + 26;
    // Bit 2 closes from anywhere, bit 1 only with the pointer on the button.
    if ((buttons & 2) != 0 || ((buttons & 1) != 0 && onButton)) break;
  }
  CloseReliefInfo();
}

}  // namespace zarn
