// The zero-point chooser (see zero_point_chooser.h).
#include "raster/engrave/zero_point_chooser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "drawing/element_utils.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/short_strings.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "raster/patterns/pattern_files.h"
#include "ui/buttons.h"
#include "ui/line_editor.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"

namespace zarn {

// ShowZeroPointForm runs the window through this variable after the frame is measured and before
// the shift is applied, so a replacement has to leave the chooser's state as the handlers would.
std::function<void()> ZeroPointFormLoop = RunZeroPointFormLoop;

namespace {

// One tolerance serves both tests: whether a reference point already lies at the origin, and
// whether a shift is too small to touch the file.
constexpr float kAtOrigin = 0.001f;
// A code is one row value or-ed with one column value: kTop | kCentre is 192 + 26 = 218, the
// second button.
constexpr uint8_t kLeft = 12, kCentre = 26, kRight = 18;
constexpr uint8_t kBottom = 0x40, kMiddle = 0x80, kTop = 0xC0;
constexpr uint32_t kRepaintMs = 100;
constexpr size_t kPaintBlock = 5000;

// The typed corner last accepted by the panel (the frame's own corner until
// then): what code 0 shows and applies.
float TypedX = 0, TypedY = 0;
// The button drawn as chosen: the code's, or "ext" while the panel is open.
uint8_t Marked = kZeroPointTyped;

// Fills the edits with the frame's own corner when the form is activated.
std::string Fixed3(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", double(v));
  return b;
}

// A typed entry as a number; false when it does not read as one.
bool ReadEntry(std::string s, float& v) {
  // A decimal comma is accepted, so "12,5" reads as 12.5.
  std::replace(s.begin(), s.end(), ',', '.');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  int32_t error = 0;
  // On failure v keeps its old value, and infinities and NaN are refused along with unreadable
  // text.
  const float r = ParseReal(s, error);
  if (error != 0 || !std::isfinite(r)) return false;
  v = r;
  return true;
}

// Arms the one-shot repaint; a second call before it fires restarts the wait.
void StartTimer() {
  TZeroPointChooser& c = ZeroPointChooser();
  c.TimerRunning = true;
  c.TimerStart = GetTicks();
}

// Changes only the numbers on display. The result is derived from the measured Frame, not from the
// last Shown, so trying several buttons does not add their shifts together.
void ShowFrameOf(uint8_t code) {
  TZeroPointChooser& c = ZeroPointChooser();
  c.Shown = ShiftedZeroPointFrame(c.Frame, code, TypedX, TypedY);
}

// --- The window ------------------------------------------------------------------------------

constexpr int16_t kWindowWidth = 515, kWindowHeight = 500;
constexpr int16_t kClientWidth = 509, kClientHeight = 479;
constexpr int16_t kPanelHeight = 370, kButtonSide = 36;
constexpr int16_t kPanel2Width = 310, kPanel2Height = 150;
constexpr int16_t kEditLength = 15;
constexpr int16_t kTextCaptions = 9810;

// The captions of the nine point buttons and the typed one, in button order.
std::string Caption(int i) {
  // The text is split at white space, so a caption cannot contain a blank; with fewer words than
  // buttons the rest stay without a caption.
  std::istringstream words(GetText(kTextCaptions, -39));
  std::string word;
  for (int k = 0; words >> word; ++k)
    if (k == i) return word;
  return "";
}

struct TFormLayout {
  TWindowRec Window;
  int16_t X = 0, Y = 0;                  // the client area's corner
  int16_t PanelX = 0, PanelY = 0;        // Panel1
  TButtonRec Points[10];                 // Button1-Button10
  TButtonRec Esc, Ok, Close, PanelCancel, PanelOk;
  int16_t Panel2X = 0, Panel2Y = 0;
  int16_t EditColumn = 0, EditRowX = 0, EditRowY = 0;  // text cells of Edit1, Edit2
};

// Turns a size into inclusive corners: x = 10 with w = 36 covers columns 10 to 45.
TButtonRec Rect(int x, int y, int w, int h) { return ActiveButton(x, y, x + w - 1, y + h - 1); }

// Places everything that depends on the screen size alone. The nine point buttons are left out
// because they need the preview's size, which is known only after the file has been measured.
TFormLayout Layout() {
  TFormLayout l;
  const int screenW = ScreenLastColumn + 1, screenH = ScreenLastRow + 1;
  // On a screen 600 pixels high the top would be 50 + 80 = 130 and is cut to 100, so that the
  // window's last row is still visible.
  int x1 = std::max(0, (screenW - kWindowWidth) / 2);
  // Below the middle as the form stands, but never past the screen's foot.
  int y1 = std::clamp((screenH - kWindowHeight) / 2 + 80, 0,
                      std::max(0, screenH - kWindowHeight));
  l.Window.X1 = int16_t(x1);
  l.Window.Y1 = int16_t(y1);
  l.Window.X2 = int16_t(x1 + kWindowWidth - 1);
  l.Window.Y2 = int16_t(y1 + kWindowHeight - 1);
  // 500 / 16 + 2 = 33 text rows, the most that 500 pixels can touch when they start inside a row.
  l.Window.Rows = int16_t(kWindowHeight / 16 + 2);
  l.X = int16_t(x1 + (kWindowWidth - kClientWidth) / 2);
  l.Y = int16_t(y1 + kWindowHeight - kClientHeight - 3);
  l.PanelX = int16_t(l.X + 5);
  l.PanelY = int16_t(l.Y + 5);
  l.Points[9] = Rect(l.PanelX + 450, l.PanelY + 250, kButtonSide, kButtonSide);
  const int by = l.Y + kClientHeight - 5 - 28;
  l.Ok = Rect(l.X + kClientWidth - 5 - 80, by, 80, 28);
  l.Esc = Rect(l.X + kClientWidth - 5 - 170, by, 80, 28);
  l.Close = Rect(l.Window.X2 - 18, l.Window.Y1 + 3, 14, 14);
  // Centred in the preview panel, whose width is kClientWidth - 15 = 494, giving an offset of (494
  // - 310) / 2 = 92.
  l.Panel2X = int16_t(l.PanelX + (kClientWidth - 15 - kPanel2Width) / 2);
  l.Panel2Y = int16_t(l.PanelY + (kPanelHeight - kPanel2Height) / 2);
  // The edits stand on text cells, where the line editor works.
  l.EditColumn = int16_t((l.Panel2X + 170 + 7) / 8);
  // Rounded down to a whole row, while the column above is rounded up; the painting and the click
  // test multiply and divide by the same 16 and 8.
  l.EditRowX = int16_t((l.Panel2Y + 40) / 16);
  l.EditRowY = int16_t(l.EditRowX + 2);
  l.PanelCancel = Rect(l.Panel2X + kPanel2Width - 180, l.Panel2Y + kPanel2Height - 38, 80, 28);
  l.PanelOk = Rect(l.Panel2X + kPanel2Width - 90, l.Panel2Y + kPanel2Height - 38, 80, 28);
  return l;
}

// Painting and hit testing read the same rectangles from here. ShowZeroPointForm fills it before
// anything else uses it.
TFormLayout Form;

int16_t PaintX();
int16_t PaintY();

// The point buttons on the corners, edge midpoints and centre of the
// preview, once its size is known.
void PlacePointButtons() {
  const TZeroPointChooser& c = ZeroPointChooser();
  const int ax = PaintX(), ay = PaintY();
  for (int i = 0; i < 9; ++i) {
    // The product is taken before the halving, so a width of 360 gives the offsets 0, 179 and 359.
    // Row 0 is the top of the screen, which is why the button codes start with the top row.
    const int cx = ax + (i % 3) * (c.PaintWidth - 1) / 2;
    const int cy = ay + (i / 3) * (c.PaintHeight - 1) / 2;
    Form.Points[i] = Rect(cx - kButtonSide / 2, cy - kButtonSide / 2, kButtonSide, kButtonSide);
  }
}

// Centres the paint box in the preview area: a width of 144 starts at 24 + (360 - 144) / 2 = 132.
// The margin of 24 leaves room for the half button of 18 pixels that sticks out over the edge.
int16_t PaintX() { return int16_t(Form.PanelX + 24 + (kPreviewAreaWidth - ZeroPointChooser().PaintWidth) / 2); }
int16_t PaintY() { return int16_t(Form.PanelY + 24 + (kPreviewAreaHeight - ZeroPointChooser().PaintHeight) / 2); }

void Label(int x, int y, const std::string& s, bool bold = false) {
  SetColorRGB(0);
  SetTransparentText(true);
  if (bold) {
    OutTextTahomaBold(x, y, s);
  } else {
    OutTextArial(x, y, s);
  }
  ResetWriteMode();
}

// A value 9 characters wide with 3 decimals.
std::string Value9(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%9.3f", double(v));
  return b;
}

void DrawPointButton(int i) {
  const TButtonRec& b = Form.Points[i];
  const uint8_t code = i < 9 ? kZeroPointButtonCodes[i] : kZeroPointTyped;
  // Compared with Marked and not with Code, because the two differ while the typed panel is open.
  const bool marked = code == Marked;
  DrawButton("", b, 260, 274, false);
  const std::string caption = Caption(i);
  // Measured in the font that Label will use, otherwise the bold caption would stand off centre.
  const int w = marked ? TextWidthTahoma(caption) + 1 : TextWidthArial(caption);
  // Must come after the button's face and before the caption; the three pixels left free keep the
  // button's edge visible.
  if (marked) FillBarRGB(b.X1 + 3, b.Y1 + 3, b.X2 - 3, b.Y2 - 3, 0x00F0C8A0);
  Label((b.X1 + b.X2 - w) / 2, (b.Y1 + b.Y2) / 2 - 8, caption, marked);
}

// The field covers the same 15 cells of 8 pixels that EditEntry hands to the line editor, so the
// typed text replaces the painted one in place.
void DrawEdit(int16_t row, const std::string& text) {
  const int x = Form.EditColumn * 8, y = row * 16 + 4;
  FillBarRGB(x - 2, y - 2, x + 8 * kEditLength + 1, y + 13, 0x00FFFFFF);
  DrawSunkenFrame(int16_t(x - 3), int16_t(y - 3), int16_t(x + 8 * kEditLength + 2), int16_t(y + 14));
  Label(x, y - 1, text);
}

void DrawPanel2() {
  const TZeroPointChooser& c = ZeroPointChooser();
  const int x = Form.Panel2X, y = Form.Panel2Y;
  DrawWindowPanel(int16_t(x), int16_t(y), int16_t(x + kPanel2Width - 1),
                  int16_t(y + kPanel2Height - 1), "", 2);
  // The title line doubles as the message: after a refused entry text 8500 takes the place of the
  // usual title.
  const std::string title = c.Hint ? GetText(8500, -39) : GetText(4103, -39);
  Label(x + (kPanel2Width - TextWidthArial(title)) / 2, y + 8, title);
  Label(x + 12, Form.EditRowX * 16 + 3, GetText(4102, -20) + " X");
  Label(x + 12, Form.EditRowY * 16 + 3, GetText(4102, -20) + " Y");
  DrawEdit(Form.EditRowX, c.EditX);
  DrawEdit(Form.EditRowY, c.EditY);
  DrawButton(GetText(609, -20), Form.PanelCancel, 260, 274, false);
  DrawButton("OK", Form.PanelOk, 260, 274, false);
}

// Reads the job from its file at every repaint, block by block, and maps it with the Frame and
// Scale set on activation. The drawing stays put when a point is chosen; only the marked button
// and the numbers change.
void PaintPreview() {
  const TZeroPointChooser& c = ZeroPointChooser();
  const int px = PaintX(), py = PaintY();
  FillBarRGB(px, py, px + c.PaintWidth - 1, py + c.PaintHeight - 1, 0x00FFFFFF);
  SetColorRGB(0x00FF0000);
  DrawRectOutline(px, py, px + c.PaintWidth - 1, py + c.PaintHeight - 1);
  SetColorRGB(0);
  TRecordReader reader;
  // The empty white box is already drawn, so a file that does not open simply shows no lines.
  if (!reader.Open(c.FileName)) return;
  for (;;) {
    const std::vector<TElementRec>& block = reader.Next(kPaintBlock);
    if (block.empty()) break;
    for (const TElementRec& r : block) {
      if (r.Op != 10 && r.Op != 11 && r.Op != 12 && r.Op != 27) continue;
      // NaN would pass through the clamp below, and its conversion to int is undefined.
      if (!std::isfinite(r.X) || !std::isfinite(r.Y)) continue;
      // Distance from the frame's corner in pixels: X0 = -10, X = 0 and a scale of 3.6 give 36.
      // The clamp comes before the cast, as a double beyond the range of int has no defined
      // conversion.
      const double sx = std::clamp(std::round(double(r.X - c.Frame.X0) * c.Scale), -30000.0, 30000.0);
      const double sy = std::clamp(std::round(double(r.Y - c.Frame.Y0) * c.Scale), -30000.0, 30000.0);
      // The job's Y grows upwards and the screen's downwards, hence the subtraction.
      const int x = px + int(sx), y = py + c.PaintHeight - int(sy);
      if (r.Op == 11) {
        MoveToXY(x, y);
      } else {
        LineToXY(x, y);
      }
    }
  }
  reader.Close();
}

void DrawForm() {
  const TZeroPointChooser& c = ZeroPointChooser();
  const TWindowRec& w = Form.Window;
  DrawWindowPanel(w.X1, w.Y1, w.X2, w.Y2, GetText(4100, -39), 2);
  DrawButton("x", Form.Close, 260, 274, false);
  DrawFramedPanel(Form.PanelX, Form.PanelY, int16_t(Form.PanelX + kClientWidth - 16),
                  int16_t(Form.PanelY + kPanelHeight - 1));
  // Painted before the point buttons, which overlap the edges of its white box and would otherwise
  // be covered.
  PaintPreview();
  for (int i = 0; i < 10; ++i) DrawPointButton(i);
  const int ly = Form.PanelY + kPanelHeight + 6;
  const int lx = Form.X + 8, vx = Form.X + 120, rx = Form.X + 200, rvx = Form.X + 250;
  Label(lx, ly, GetText(3334, -20) + " dx");
  // These are the job's width and height, which no shift changes; the four values to the right are
  // the frame's corners after the shift.
  Label(vx, ly, Value9(c.Frame.X1 - c.Frame.X0));
  Label(lx, ly + 20, GetText(3335, -20) + " dy");
  Label(vx, ly + 20, Value9(c.Frame.Y1 - c.Frame.Y0));
  const char* names[4] = {" X0", " Y0", " X1", " Y1"};
  const float values[4] = {c.Shown.X0, c.Shown.Y0, c.Shown.X1, c.Shown.Y1};
  for (int i = 0; i < 4; ++i) {
    const int y = ly + 20 * i;
    Label(rx, y, GetText(4101, -20) + names[i]);
    Label(rvx, y, Value9(values[i]));
  }
  DrawButton("Esc", Form.Esc, 260, 274, false);
  DrawButton("OK", Form.Ok, 260, 274, false);
  // Last, since the panel lies over the preview and its buttons.
  if (c.PanelShown) DrawPanel2();
}

bool Hit(const TButtonRec& b) { return ButtonContains(b, CursorX, CursorY); }

// The exit code is not looked at. However the editing ends, the text is checked as a number only
// when the panel's OK is pressed.
void EditEntry(int16_t row, std::string& text) {
  uint8_t exit = 0;
  EditField(Form.EditColumn, row, kEditLength, kFieldText, text, kFieldBlack, kFieldWhite, exit);
}

}  // namespace

// One object for the whole run of the program; a new run of the window assigns over it, so
// references taken earlier stay valid.
TZeroPointChooser& ZeroPointChooser() {
  static TZeroPointChooser chooser;
  return chooser;
}

uint8_t PresentZeroPointCode(const TZeroPointFrame& f) {
  uint8_t column = 0, row = 0;
  // The order decides for a frame without extent: at X = 0 all three tests would hold and left
  // wins, so an all-zero frame yields 64 + 12 = 76.
  if (std::fabs(f.X0) < kAtOrigin) {
    column = kLeft;
  } else if (std::fabs((f.X0 + f.X1) / 2) < kAtOrigin) {
    column = kCentre;
  } else if (std::fabs(f.X1) < kAtOrigin) {
    column = kRight;
  }
  if (std::fabs(f.Y0) < kAtOrigin) {
    row = kBottom;
  } else if (std::fabs((f.Y0 + f.Y1) / 2) < kAtOrigin) {
    row = kMiddle;
  } else if (std::fabs(f.Y1) < kAtOrigin) {
    row = kTop;
  }
  // Both axes must match. A frame from (-50, 0) to (50, 20) gives 0x40 | 26 = 90, but with Y from
  // 5 to 20 the column alone is not enough.
  return column != 0 && row != 0 ? uint8_t(row | column) : kZeroPointTyped;
}

TZeroPointFrame ShiftedZeroPointFrame(const TZeroPointFrame& f, uint8_t code, float ex, float ey) {
  if (code == kZeroPointNoChange) return f;
  float dx = 0, dy = 0;
  ZeroPointShift(f, code, ex, ey, dx, dy);
  return {f.X0 + dx, f.Y0 + dy, f.X1 + dx, f.Y1 + dy};
}

void ZeroPointShift(const TZeroPointFrame& f, uint8_t code, float ex, float ey, float& dx,
                    float& dy) {
  dx = dy = 0;
  // Must be tested before the code is split: 255 has the row bits 0xC0 and an unknown column, and
  // would be taken for the upper right corner.
  if (code == kZeroPointNoChange) return;
  if (code == kZeroPointTyped) {
    dx = ex - f.X0;
    dy = ey - f.Y0;
    return;
  }
  // Values other than the two tested count as right and top. For the frame (10, 20) to (110, 70)
  // and code 218 the point is (60, 70), so the shift is (-60, -70) and the new frame runs from
  // (-50, -50) to (50, 0).
  const uint8_t column = code & 0x3F, row = code & 0xC0;
  const float x = column == kLeft ? f.X0 : column == kCentre ? (f.X0 + f.X1) / 2 : f.X1;
  const float y = row == kBottom ? f.Y0 : row == kMiddle ? (f.Y0 + f.Y1) / 2 : f.Y1;
  dx = -x;
  dy = -y;
}

void LayOutZeroPointPreview(const TZeroPointFrame& f, float& scale, int16_t& width,
                            int16_t& height) {
  const double w = std::max(0.0f, f.X1 - f.X0), h = std::max(0.0f, f.Y1 - f.Y0);
  // The side that needs more of its area sets the scale. For 100 x 50 mm, 100 / 360 exceeds 50 /
  // 322, so the scale is 3.6. The divisor is above zero in both branches, because the larger ratio
  // is the one chosen.
  double s = 1;
  // A job without extent has no scale of its own; its preview stays empty.
  if (w > 0 || h > 0)
    s = h / kPreviewAreaHeight >= w / kPreviewAreaWidth ? kPreviewAreaHeight / h
                                                        : kPreviewAreaWidth / w;
  scale = float(s);
  // The extra pixel counts both end points; in that example the width 361 is cut to 360 and the
  // height becomes 181. A very thin job still gets 144, which keeps the point buttons from
  // overlapping.
  width = int16_t(std::clamp<double>(std::round(w * s) + 1, kLeastPreviewSide, kPreviewAreaWidth));
  height =
      int16_t(std::clamp<double>(std::round(h * s) + 1, kLeastPreviewSide, kPreviewAreaHeight));
}

void ZeroPointFormActivate() {
  TZeroPointChooser& c = ZeroPointChooser();
  TBoxRec box{};
  ScanFileBox(c.FileName, box);
  c.Frame = {box.Min.X, box.Min.Y, box.Max.X, box.Max.Y};
  const bool finite = std::isfinite(c.Frame.X0) && std::isfinite(c.Frame.Y0) &&
                      std::isfinite(c.Frame.X1) && std::isfinite(c.Frame.Y1);
  // An empty file (or one without a usable point) has no frame to shift.
  if (!finite || !(c.Frame.X1 >= c.Frame.X0) || !(c.Frame.Y1 >= c.Frame.Y0)) c.Frame = {};
  // Preselecting the present zero point means that OK without a choice yields a shift below the
  // tolerance or none, and the file is left alone.
  c.Code = PresentZeroPointCode(c.Frame);
  Marked = c.Code;
  // Set before ShowFrameOf, which uses them for the typed code; with the frame's own corner that
  // shift is exactly zero.
  TypedX = c.Frame.X0;
  TypedY = c.Frame.Y0;
  c.EditX = Fixed3(c.Frame.X0);
  c.EditY = Fixed3(c.Frame.Y0);
  ShowFrameOf(c.Code);
  LayOutZeroPointPreview(c.Frame, c.Scale, c.PaintWidth, c.PaintHeight);
  StartTimer();
}

// The handlers change state and draw nothing; the input loop repaints the form after each one.
void ZeroPointButtonClick(int16_t button) {
  TZeroPointChooser& c = ZeroPointChooser();
  if (button >= 1 && button <= 9) {
    c.Code = kZeroPointButtonCodes[button - 1];
    Marked = c.Code;
    ShowFrameOf(c.Code);
    return;
  }
  switch (button) {
    case 10:
      // Code is left as it was, so that cancelling the panel can mark the former choice again.
      Marked = kZeroPointTyped;
      c.PanelShown = true;
      c.Hint = false;
      break;
    case 13:
      c.PanelShown = false;
      c.Hint = false;
      Marked = c.Code;
      StartTimer();
      break;
    case 14: {
      // An entry that is not a number is refused: what is shown must be
      // what is applied.
      float x = 0, y = 0;
      // Both entries are read into locals first, so one bad entry leaves the typed corner, the
      // code and the open panel unchanged.
      if (!ReadEntry(c.EditX, x) || !ReadEntry(c.EditY, y)) {
        c.Hint = true;
        break;
      }
      TypedX = x;
      TypedY = y;
      c.PanelShown = false;
      c.Hint = false;
      c.Code = kZeroPointTyped;
      Marked = c.Code;
      ShowFrameOf(c.Code);
      StartTimer();
      break;
    }
    case 11:
      c.Code = kZeroPointNoChange;
      c.Closed = true;
      break;
    // Keeps Code. When the window is closed by its frame with the panel open, unconfirmed entries
    // are dropped, as only button 14 takes them over.
    case 12: c.Closed = true; break;
    default: break;
  }
}

void ZeroPointTimer() {
  TZeroPointChooser& c = ZeroPointChooser();
  // Cleared so that the loop calls this once for each StartTimer.
  c.TimerRunning = false;
  PaintPreview();
}

// Computes the shift from the frame measured on activation, so it must run once per activation: a
// second call would move the already shifted file by the same amount again.
void ApplyZeroPoint() {
  const TZeroPointChooser& c = ZeroPointChooser();
  if (c.Code == kZeroPointNoChange) return;
  float dx = 0, dy = 0;
  ZeroPointShift(c.Frame, c.Code, TypedX, TypedY, dx, dy);
  if (std::fabs(dx) < kAtOrigin && std::fabs(dy) < kAtOrigin) return;
  // Not moved (text 8 shown): the file stands where it was.
  (void)TransformElementFile(c.FileName, TProfilePointRec{0, 0, 0}, TProfilePointRec{0, dx, dy}, 1);
}

void RunZeroPointFormLoop() {
  TZeroPointChooser& c = ZeroPointChooser();
  HideCursor();
  CursorMode = 4;
  OpenWindow(Form.Window);
  DrawForm();
  // Keeps the click that opened the window from being taken as the first click inside it.
  WaitMouseRelease();
  while (!c.Closed) {
    TrackMouse();
    if (c.TimerRunning && GetTicks() - c.TimerStart >= kRepaintMs) ZeroPointTimer();
    if (MouseButtonState != kButtonLeft) continue;
    int16_t button = 0;
    for (int i = 0; i < 10 && button == 0; ++i)
      if (!c.PanelShown && Hit(Form.Points[i])) button = int16_t(i + 1);
    // While the panel is open only its own two buttons, its edits and the close box react; the
    // buttons beneath it are dead.
    if (c.PanelShown) {
      if (Hit(Form.PanelCancel)) button = 13;
      if (Hit(Form.PanelOk)) button = 14;
    } else {
      if (Hit(Form.Esc)) button = 11;
      if (Hit(Form.Ok)) button = 12;
    }
    // Closing by the frame takes the last choice, as OK does.
    if (Hit(Form.Close)) button = 12;
    const int ex = Form.EditColumn * 8;
    const bool onEdits = c.PanelShown && CursorX >= ex && CursorX < ex + 8 * kEditLength;
    if (button == 0 && onEdits && CursorY / 16 == Form.EditRowX) {
      WaitMouseRelease();
      EditEntry(Form.EditRowX, c.EditX);
      DrawForm();
      continue;
    }
    if (button == 0 && onEdits && CursorY / 16 == Form.EditRowY) {
      WaitMouseRelease();
      EditEntry(Form.EditRowY, c.EditY);
      DrawForm();
      continue;
    }
    // Waiting for the release makes one press count as one click, however long the button is held.
    WaitMouseRelease();
    if (button == 0) continue;
    ZeroPointButtonClick(button);
    // Nothing is repainted once closed, since CloseWindow follows at once.
    if (!c.Closed) DrawForm();
  }
  CloseWindow(Form.Window);
}

void ShowZeroPointForm(const std::string& fileName) {
  TZeroPointChooser& c = ZeroPointChooser();
  // Resets the state of the last run. Marked and the typed corner live outside this struct and are
  // set by the activation.
  c = TZeroPointChooser{};
  c.FileName = fileName;
  Form = Layout();
  ZeroPointFormActivate();
  // Needs the paint size from the activation and the panel position from Layout, so it comes after
  // both.
  PlacePointButtons();
  ZeroPointFormLoop();
  c.TimerRunning = false;
  ApplyZeroPoint();
}

}  // namespace zarn
