/*
 * Carries out the program's drawing calls on a software canvas and keeps the fonts, palette,
 * bitmaps and named pictures they use. Everything hangs on one DeviceState, whose current canvas
 * is the client canvas over the frame buffer unless SwapCurrentCanvas has put another in its
 * place. BeginDrawing attaches the frame buffer and sets the state that several calls test before
 * they act. Colours, pens, brushes and raster modes stay on the canvas from call to call, so the
 * order of the setters matters. Calls that open a Recorded can be logged, the outermost one only.
 */
#include "foundation/drawing_device.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "foundation/main_window.h"
#include "foundation/named_bitmaps.h"
#include "platform/window.h"

namespace zarn {

using platform::Canvas;
using platform::FontRec;
using platform::PaletteEntry;
using platform::Surface;

// 0 before the start, 2 while drawing, 1 after EndDrawing. BeginDrawing acts only on 0, so by
// itself it does not restart an ended device.
uint8_t DrawingState = 0;
int16_t CurrentColourNumber = 0;
int16_t XorColourNumber = 257;
// Colour numbers 509, 510 and 511 stand for entries 0, 1 and 2.
uint32_t ConfiguredColours[3] = {0xDCDCDC, 0xC8C0C0, 0xF5F5F5};
uint32_t PanelColour = 0xFFDCDC;
int16_t PaletteSize = 245;
int16_t RememberedViewPort[4] = {0, 0, 0, 0};
int16_t ScreenLastColumn = 0;
int16_t ScreenLastRow = 0;
int16_t ScreenLeft = 0, ScreenTop = 0, ScreenRight = 0, ScreenBottom = 0;

namespace {

// `current` points into the object itself, so a copy of this struct would still draw on the
// original's client canvas.
struct DeviceState {
  Canvas client;
  Canvas* current = &client;
  FontRec currentFont{"Courier New", 16, 8, 500, 0, true};
  FontRec uiFont{"Arial", 14, 6, 600, 0, false};
  FontRec smallFont{"Tahoma", 14, 5, 500, 0, false};
  FontRec smallBoldFont{"Tahoma", 14, 5, 600, 0, false};
  std::vector<PaletteEntry> palette;
  uint8_t greyTable[256 * 4] = {};
  bool greyHeaderReady = false;
  std::unordered_map<BitmapHandle, Surface> bitmaps;
  // Handle 0 means no bitmap, so numbering starts at 1.
  BitmapHandle nextHandle = 1;
  std::map<std::string, Surface> ownPictures;
  std::map<std::string, Surface> libraryPictures;
  std::set<std::string> reportedMissing;
};

// Built on first use, so it does not depend on the order in which globals are initialised.
DeviceState& Dev() {
  static DeviceState* d = new DeviceState();  // lives to the end of the process
  return *d;
}

bool Started() { return DrawingState == 2; }

std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Works on a copy cut to 255 characters, so the caller's string keeps its OEM characters.
std::string Ansi(const std::string& s) {
  std::string a = s.size() > 255 ? s.substr(0, 255) : s;
  OemToAnsiStr(a);
  return a;
}

// Draws text in another font and selects the current font again.
void TextInFont(const FontRec& font, int32_t x, int32_t y, const std::string& ansi) {
  Canvas& c = CurrentCanvas();
  c.font = font;
  // Text sits three pixels above the given y; OutTextXY and OutTextXYRaw use the same offset, so
  // lines in different fonts match.
  c.TextOut(x, y - 3, ansi);
  // Goes back to the device's current font, not to whatever the canvas held before, so a font set
  // on the canvas alone is lost here.
  c.font = Dev().currentFont;
}

// Measures the converted text, the same characters that are drawn. An empty string returns 0
// without touching the font, and the width is clamped to fit 16 bits.
int16_t WidthInFont(const FontRec& font, const std::string& s) {
  if (s.empty()) return 0;
  Canvas& c = CurrentCanvas();
  c.font = font;
  int32_t w = c.TextExtent(Ansi(s)).cx;
  c.font = Dev().currentFont;
  return int16_t(std::clamp(w, 0, 32767));
}

// Not owned: the caller keeps the vector alive until RecordDrawing is given null or another log.
std::vector<TDrawCall>* g_drawLog = nullptr;
int g_drawDepth = 0;

// Logs the outermost device call of a nesting.
class Recorded {
 public:
  // FillBarRGB calls DrawFilledRect, yet only FillBarRGB is logged because the depth is then 1.
  // The depth is counted even without a log, so it stays balanced when logging is switched on or
  // off in between. The entry is made before the call takes effect, so SetColor logs the previous
  // colour number.
  Recorded(const char* op, std::initializer_list<int32_t> args, const std::string& text = {}) {
    if (g_drawLog != nullptr && g_drawDepth == 0) {
      g_drawLog->push_back(TDrawCall{op, std::vector<int32_t>(args), text, CurrentColourNumber,
                                     Dev().current->rop2});
    }
    ++g_drawDepth;
  }
  ~Recorded() { --g_drawDepth; }
  Recorded(const Recorded&) = delete;
  Recorded& operator=(const Recorded&) = delete;
};

}  // namespace

void RecordDrawing(std::vector<TDrawCall>* log) { g_drawLog = log; }

Canvas& CurrentCanvas() { return *Dev().current; }

// Null stands for the client canvas both ways, so passing the returned value back restores the
// earlier state. The canvas is not owned and must outlive its use as the current one.
Canvas* SwapCurrentCanvas(Canvas* canvas) {
  DeviceState& d = Dev();
  Canvas* old = d.current;
  d.current = canvas ? canvas : &d.client;
  return old == &d.client ? nullptr : old;
}

void BeginDrawing() {
  if (DrawingState != 0) return;
  DeviceState& d = Dev();
  d.client.SetTarget(&platform::Framebuffer());
  // The canvas holds a pointer to the palette vector, so later palette changes reach it without
  // another call.
  d.client.palette = &d.palette;
  d.client.rop2 = platform::kRop2CopyPen;
  d.client.font = d.currentFont;
  d.client.SetOrigin(0, 0);
  d.client.ClearClip();
  d.current = &d.client;
  DrawingState = 2;
  SetBackgroundColour(260);
  SetTransparentText(true);
}

// Detaches the frame buffer and leaves state 1, after which calls that test Started do nothing.
void EndDrawing() {
  if (DrawingState != 2) return;
  DeviceState& d = Dev();
  d.client.pen = platform::PenRec{};
  d.client.brush = platform::BrushRec{};
  d.client.SetTarget(nullptr);
  DrawingState = 1;
}

// Numbers 0 to 255 refer to the palette and the cases below have fixed or configured values. Any
// other number becomes a system colour after subtracting 256, so 257 is system colour 1.
uint32_t ColourOfNumber(int16_t colour) {
  if (colour >= 0 && colour <= 255) return platform::PaletteRef(uint16_t(colour));
  switch (colour) {
    case 260: return 0xD0D0D0;
    case 261: return 0xFFFFFF;
    case 272: return 0x7F7F7F;
    case 274: return 0;
    case 509: return ConfiguredColours[0];
    case 510: return ConfiguredColours[1];
    case 511: return ConfiguredColours[2];
    case 512: return platform::MakeRgb(24, 160, 238);
    default: return platform::SystemColour(colour - 256);
  }
}

void SetColor(int16_t colour) {
  Recorded rec("SetColor", {colour});
  // Before the start even CurrentColourNumber stays unchanged, although the call has been logged.
  if (!Started()) return;
  CurrentColourNumber = colour;
  Canvas& c = CurrentCanvas();
  c.pen.colour = ColourOfNumber(colour);
  c.textColour = c.pen.colour;
}

// Changes the pen alone. Text colour and CurrentColourNumber stay, so the next SetLineStyle puts
// the numbered colour back.
void SetPenColour(int16_t colour) { CurrentCanvas().pen.colour = ColourOfNumber(colour); }

void SetPenRGB(uint32_t rgb) { CurrentCanvas().pen.colour = rgb & 0x00FFFFFF; }

// Sets pen and text but leaves CurrentColourNumber at the last numbered colour, which GetColor
// goes on returning.
void SetColorRGB(uint32_t rgb) {
  Recorded rec("SetColorRGB", {int32_t(rgb)});
  if (!Started()) return;
  Canvas& c = CurrentCanvas();
  c.pen.colour = rgb & 0x00FFFFFF;
  c.textColour = c.pen.colour;
}

int16_t GetColor() { return CurrentColourNumber; }

void SetWriteMode(int32_t rop2) {
  Recorded rec("SetWriteMode", {rop2});
  // A mode out of range is logged but leaves the current one in force.
  if (rop2 >= platform::kRop2Black && rop2 <= platform::kRop2White) CurrentCanvas().rop2 = rop2;
}

void ResetWriteMode() { CurrentCanvas().rop2 = platform::kRop2CopyPen; }

void SetColorMode(int32_t rop2, int16_t colour) {
  // XOR with a palette entry works on RGB values here, and the grey entries
  // (the relief outlines use 85) barely change a grey beneath them; the XOR
  // colour (a system colour whose blue has its top bit set) shows over any grey.
  if (rop2 == platform::kRop2XorPen && (colour == 12 || colour == 85)) colour = XorColourNumber;
  SetColor(colour);
  SetWriteMode(rop2);
}

// Also changes the pen and text colour through SetColor and resets the raster mode to copy, so a
// mode such as XOR must be set afterwards. Patterns other than 3 and 8 fill solid.
void SetFillStyle(int32_t pattern, int16_t colour) {
  Recorded rec("SetFillStyle", {pattern, colour});
  SetColor(colour);
  Canvas& c = CurrentCanvas();
  c.rop2 = platform::kRop2CopyPen;
  c.brush.colour = ColourOfNumber(colour);
  c.brush.style = platform::BrushStyle::Solid;
  if (pattern == 3) {
    c.brush.style = platform::BrushStyle::Hatched;
    c.brush.hatch = platform::HatchStyle::BackwardDiagonal;
  } else if (pattern == 8) {
    c.brush.style = platform::BrushStyle::Hatched;
    c.brush.hatch = platform::HatchStyle::DiagonalCross;
  }
}

void SetFillRGB(uint32_t rgb) {
  Recorded rec("SetFillRGB", {int32_t(rgb)});
  SetColorRGB(rgb);
  Canvas& c = CurrentCanvas();
  // As in SetFillStyle, choosing a fill ends any special raster mode.
  c.rop2 = platform::kRop2CopyPen;
  c.brush.style = platform::BrushStyle::Solid;
  c.brush.colour = rgb & 0x00FFFFFF;
}

void SetLineStyle(int32_t style, uint16_t pattern, int32_t width) {
  Recorded rec("SetLineStyle", {style, pattern, width});
  Canvas& c = CurrentCanvas();
  c.pen.style = platform::PenStyle::Solid;
  if (style == 1) {
    // A pattern of 0xFFFF has every bit set, a line without gaps, so style 4 then stays solid.
    c.pen.style = platform::PenStyle::Dot;
  } else if (style == 4 && pattern != 0xFFFF) {
    // Drawn bit by bit: 0x3333 and 0x7777 dotted, 0x7070 dashed, 0xF18F dash-dot.
    c.pen.style = platform::PenStyle::Pattern;
    c.pen.pattern = pattern;
  }
  c.pen.width = std::max(width, 1);
  // Takes the pen back to the numbered colour, so an RGB pen colour has to be set after the line
  // style.
  c.pen.colour = ColourOfNumber(CurrentColourNumber);
}

void SetTextJustify(int32_t horizontal, int32_t vertical) {
  Canvas& c = CurrentCanvas();
  c.alignH = horizontal == 1   ? platform::AlignH::Centre
             : horizontal == 2 ? platform::AlignH::Right
                               : platform::AlignH::Left;
  c.alignV = vertical == 0   ? platform::AlignV::Bottom
             : vertical == 1 ? platform::AlignV::Baseline
                             : platform::AlignV::Top;
}

// The angle is stored in the current font and holds until it is set back; 900 is a quarter turn.
// The Arial and Tahoma calls use their own fonts and are not turned.
void SetTextAngle(int32_t tenthsOfDegree) {
  Dev().currentFont.escapement = tenthsOfDegree;
  CurrentCanvas().font = Dev().currentFont;
}

// A change through this reference reaches the canvas only when the font is selected again, for
// example by SetTextAngle or after text in another font.
FontRec& CurrentFontRec() { return Dev().currentFont; }

void SetBackgroundColour(int16_t colour) { CurrentCanvas().backColour = ColourOfNumber(colour); }

void SetTransparentText(bool transparent) { CurrentCanvas().opaqueBackground = !transparent; }

void SetViewPort(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Recorded rec("SetViewPort", {x1, y1, x2, y2});
  if (x2 - x1 > ScreenLastColumn || y2 - y1 > ScreenLastRow) {
    // An area larger than the screen is remembered as -1, -1 while entries 2 and 3 keep their old
    // values. With a last column of 1023, x from 0 to 1024 is already too wide. The view port is
    // still applied below.
    RememberedViewPort[0] = -1;
    RememberedViewPort[1] = -1;
  } else {
    RememberedViewPort[0] = int16_t(x1);
    RememberedViewPort[1] = int16_t(y1);
    RememberedViewPort[2] = int16_t(x2);
    RememberedViewPort[3] = int16_t(y2);
  }
  Canvas& c = CurrentCanvas();
  // The origin returns to zero first so that the clip is given in the canvas's own coordinates.
  // Only then does it move, which makes x1, y1 the point 0, 0 for later drawing.
  c.SetOrigin(0, 0);
  c.ClearClip();
  c.SetClip(platform::Rect{x1, y1, x2, y2});
  c.SetOrigin(x1, y1);
}

void SetFullViewPort() { SetViewPort(0, 0, ScreenLastColumn, ScreenLastRow); }

void SetDrawingViewPort() { SetViewPort(ScreenLeft, ScreenTop, ScreenRight, ScreenBottom); }

// Can only narrow the visible area; the next SetViewPort clears the clip and starts afresh.
void IntersectClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CurrentCanvas().IntersectClip(platform::Rect{x1, y1, x2, y2});
}

void MoveToXY(int32_t x, int32_t y) {
  Recorded rec("MoveToXY", {x, y});
  CurrentCanvas().MoveTo(x, y);
}

void LineToXY(int32_t x, int32_t y) {
  Recorded rec("LineToXY", {x, y});
  CurrentCanvas().LineTo(x, y);
}

void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Recorded rec("DrawLine", {x1, y1, x2, y2});
  Canvas& c = CurrentCanvas();
  c.MoveTo(x1, y1);
  c.LineTo(x2, y2);
}

void DrawRectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Recorded rec("DrawRectOutline", {x1, y1, x2, y2});
  Canvas& c = CurrentCanvas();
  // The position is kept and put back, so an outline drawn between MoveToXY and LineToXY does not
  // shift the line.
  platform::Point keep = c.CurrentPosition();
  c.MoveTo(x1, y1);
  c.LineTo(x2, y1);
  c.LineTo(x2, y2);
  c.LineTo(x1, y2);
  c.LineTo(x1, y1);
  c.MoveTo(keep.x, keep.y);
}

void DrawFilledRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Recorded rec("DrawFilledRect", {x1, y1, x2, y2});
  // The corners may come in any order. Adding 1 passes the edge just past the last pixel, so 10 to
  // 20 is handed on as 10 to 21.
  CurrentCanvas().Rectangle(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1,
                            std::max(y1, y2) + 1);
}

// The pen takes the fill colour so that the border does not show. Pen, brush and raster mode stay
// changed afterwards, so callers set their own again.
void FillBarRGB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) {
  Recorded rec("FillBarRGB", {x1, y1, x2, y2, int32_t(rgb)});
  Canvas& c = CurrentCanvas();
  c.pen.colour = rgb & 0x00FFFFFF;
  c.pen.style = platform::PenStyle::Solid;
  c.pen.width = 1;
  c.brush.style = platform::BrushStyle::Solid;
  c.brush.colour = rgb & 0x00FFFFFF;
  c.rop2 = platform::kRop2CopyPen;
  DrawFilledRect(x1, y1, x2, y2);
}

void DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Recorded rec("DrawEllipse", {x1, y1, x2, y2});
  CurrentCanvas().Ellipse(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1,
                          std::max(y1, y2) + 1);
}

void DrawEllipseOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Recorded rec("DrawEllipseOutline", {x1, y1, x2, y2});
  // The hollow brush stays selected, so later shapes are unfilled until a fill is set again.
  CurrentCanvas().brush.style = platform::BrushStyle::Hollow;
  DrawEllipse(x1, y1, x2, y2);
}

namespace {
// `count` is the number of points, so the array must hold twice as many values, x before y. Null
// or a count below 1 gives an empty list.
std::vector<platform::Point> PointsOf(int32_t count, const int32_t* points) {
  std::vector<platform::Point> pts;
  if (points == nullptr || count <= 0) return pts;
  pts.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) pts.push_back({points[2 * i], points[2 * i + 1]});
  return pts;
}
}  // namespace

void DrawPolygon(int32_t count, const int32_t* points) {
  Recorded rec("DrawPolygon", {count});
  CurrentCanvas().Polygon(PointsOf(count, points));
}

void DrawPolyline(int32_t count, const int32_t* points) {
  Recorded rec("DrawPolyline", {count});
  CurrentCanvas().Polyline(PointsOf(count, points));
}

void OutTextXY(int32_t x, int32_t y, const std::string& s) {
  Recorded rec("OutTextXY", {x, y}, s);
  CurrentCanvas().TextOut(x, y - 3, Ansi(s));
}

// Skips the OEM conversion, for text that is already ANSI; the 255 character limit and the offset
// are the same.
void OutTextXYRaw(int32_t x, int32_t y, const std::string& s) {
  Recorded rec("OutTextXYRaw", {x, y}, s);
  CurrentCanvas().TextOut(x, y - 3, s.size() > 255 ? s.substr(0, 255) : s);
}

void OutCharXY(int32_t x, int32_t y, char c) { OutTextXY(x, y, std::string(1, c)); }

void OutTextArial(int32_t x, int32_t y, const std::string& s) {
  Recorded rec("OutTextArial", {x, y}, s);
  TextInFont(Dev().uiFont, x, y, Ansi(s));
}

void OutTextTahoma(int32_t x, int32_t y, const std::string& s) {
  Recorded rec("OutTextTahoma", {x, y}, s);
  TextInFont(Dev().smallFont, x, y, Ansi(s));
}

void OutTextTahomaBold(int32_t x, int32_t y, const std::string& s) {
  Recorded rec("OutTextTahomaBold", {x, y}, s);
  TextInFont(Dev().smallBoldFont, x, y, Ansi(s));
}

void OutTextArialSized(int32_t x, int32_t y, const std::string& s, int32_t charWidth,
                       int32_t charHeight) {
  Recorded rec("OutTextArialSized", {x, y, charWidth, charHeight}, s);
  // A copy is resized, so the shared Arial font keeps its size for other calls.
  FontRec f = Dev().uiFont;
  f.width = charWidth;
  f.height = charHeight;
  TextInFont(f, x, y, Ansi(s));
}

void OutTextInFont(int32_t x, int32_t y, const std::string& s, const FontRec& font) {
  Recorded rec("OutTextInFont", {x, y}, s);
  TextInFont(font, x, y, Ansi(s));
}

void OutTextOpaque(int32_t x, int32_t y, const std::string& s) {
  Recorded rec("OutTextOpaque", {x, y}, s);
  Canvas& c = CurrentCanvas();
  platform::ColourRef keepBack = c.backColour;
  c.backColour = PanelColour;
  c.opaqueBackground = true;
  TextInFont(Dev().smallFont, x, y, Ansi(s));
  // The text background always ends up transparent, while the background colour returns to its
  // earlier value.
  c.opaqueBackground = false;
  c.backColour = keepBack;
}

int16_t TextWidth(const std::string& s) { return WidthInFont(Dev().currentFont, s); }
int16_t TextWidthArial(const std::string& s) { return WidthInFont(Dev().uiFont, s); }
int16_t TextWidthTahoma(const std::string& s) { return WidthInFont(Dev().smallFont, s); }

int16_t TextWidthArialSized(const std::string& s, int32_t charWidth, int32_t charHeight) {
  FontRec f = Dev().uiFont;
  f.width = charWidth;
  f.height = charHeight;
  return WidthInFont(f, s);
}

BitmapHandle AdoptBitmap(Surface surface) {
  DeviceState& d = Dev();
  BitmapHandle h = d.nextHandle++;
  // After the counter wraps, 0 is skipped because it means no bitmap.
  if (d.nextHandle == 0) d.nextHandle = 1;
  d.bitmaps[h] = std::move(surface);
  return h;
}

// Null for an unknown handle. The pointer is good only until that bitmap is deleted.
const Surface* BitmapSurface(BitmapHandle bitmap) {
  auto it = Dev().bitmaps.find(bitmap);
  return it == Dev().bitmaps.end() ? nullptr : &it->second;
}

size_t LiveBitmapCount() { return Dev().bitmaps.size(); }

BitmapHandle CopyScreenToBitmap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Both corners belong to the area: 10 to 19 is 10 pixels wide.
  int32_t w = std::abs(x2 + 1 - x1);
  int32_t h = std::abs(y2 + 1 - y1);
  Surface bmp(w, h, 0);
  const Surface& screen = platform::Framebuffer();
  platform::Point o = CurrentCanvas().Origin();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Pixels come from the frame buffer even while another canvas is current, shifted by that
      // canvas's origin. Those outside the screen stay 0.
      int32_t sx = x1 + x + o.x, sy = y1 + y + o.y;
      if (screen.Contains(sx, sy)) bmp.At(x, y) = screen.At(sx, sy);
    }
  }
  return AdoptBitmap(std::move(bmp));
}

void DrawBitmapAt(int32_t x, int32_t y, BitmapHandle bitmap) {
  Recorded rec("DrawBitmapAt", {x, y});
  if (!Started()) return;
  const Surface* s = BitmapSurface(bitmap);
  if (s != nullptr) CurrentCanvas().BitBlt(x, y, s->width, s->height, *s, 0, 0, platform::kRop3SrcCopy);
}

// Frees the bitmap even when drawing has not started, since DeleteBitmap makes no such test,
// unlike FreeBitmap.
void PasteBitmapAndFree(int32_t x, int32_t y, BitmapHandle& bitmap) {
  DrawBitmapAt(x, y, bitmap);
  DeleteBitmap(bitmap);
}

void FreeBitmap(BitmapHandle& bitmap) {
  // Outside drawing the bitmap stays alive and the handle keeps its value.
  if (!Started()) return;
  DeleteBitmap(bitmap);
}

void DeleteBitmap(BitmapHandle& bitmap) {
  Dev().bitmaps.erase(bitmap);
  // The caller's handle becomes 0, so freeing it a second time does nothing.
  bitmap = 0;
}

void RegisterNamedBitmap(bool own, const std::string& name, Surface picture) {
  (own ? Dev().ownPictures : Dev().libraryPictures)[Lower(name)] = std::move(picture);
}

// Names are stored and sought in lower case, so case does not matter. Null when the store has no
// such picture.
const Surface* FindNamedBitmap(bool own, const std::string& name) {
  auto& store = own ? Dev().ownPictures : Dev().libraryPictures;
  auto it = store.find(Lower(name));
  return it == store.end() ? nullptr : &it->second;
}

BitmapHandle LoadNamedBitmap(const std::string& name) {
  if (name.empty()) return 0;
  // A leading underscore selects the program's own pictures and is not part of the stored name:
  // "_Box" is sought there as "box".
  const bool own = name[0] == '_';
  const Surface* s = FindNamedBitmap(own, own ? name.substr(1) : name);
  if (s == nullptr) {
    // A picture the program names but does not ship shows as an empty box;
    // said once a name on stderr, where the scripted runs look for it.
    DeviceState& d = Dev();
    // Nothing is reported while both stores are empty. insert returns true in `second` only for a
    // new name, which limits the report to one a name.
    const bool storeLoaded = !d.ownPictures.empty() || !d.libraryPictures.empty();
    if (storeLoaded && d.reportedMissing.insert(Lower(name)).second)
      std::fprintf(stderr, "%s\"%s\"\n", kMissingPictureReport, name.c_str());
    return 0;
  }
  // The caller gets a copy under its own handle and must free it; the stored picture is
  // unaffected.
  return AdoptBitmap(*s);
}

void BlitBitmapAndFree(BitmapHandle& bitmap, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t rop3) {
  const Surface* s = BitmapSurface(bitmap);
  if (s == nullptr) return;
  // Drawing depends on the started state, but freeing below does not, so the handle is not leaked
  // before the start.
  if (Started()) CurrentCanvas().BitBlt(x, y, width, height, *s, 0, 0, rop3);
  DeleteBitmap(bitmap);
}

void DrawBitmapResource(int32_t x, int32_t y, int32_t width, int32_t height,
                        const std::string& name, uint32_t rop3) {
  Recorded rec("DrawBitmapResource", {x, y, width, height, int32_t(rop3)}, name);
  BitmapHandle b = LoadNamedBitmap(name);
  BlitBitmapAndFree(b, x, y, width, height, rop3);
}

void DrawBitmapResourceKeyed(int32_t x, int32_t y, int32_t width, int32_t height,
                             const std::string& name, uint32_t keyPixel, uint32_t replacement) {
  Recorded rec("DrawBitmapResourceKeyed", {x, y, width, height}, name);
  BitmapHandle b = LoadNamedBitmap(name);
  const Surface* s = BitmapSurface(b);
  if (s == nullptr || width <= 0 || height <= 0) {
    DeleteBitmap(b);
    return;
  }
  // The copy has the requested size; where the picture is smaller, the rest stays pixel value 0.
  Surface copy(width, height, 0);
  for (int32_t yy = 0; yy < height && yy < s->height; ++yy) {
    for (int32_t xx = 0; xx < width && xx < s->width; ++xx) copy.At(xx, yy) = s->At(xx, yy);
  }
  // The pixels are in `copy` by now; `s` points into the deleted bitmap and must not be used from
  // here on.
  DeleteBitmap(b);
  // Only small pictures have their key colour replaced: 72 by 71 is 5112 pixels and qualifies, 72
  // by 72 is 5184 and does not. The product is taken in 64 bits so that it cannot overflow.
  if (int64_t(width) * height <= 5160) {
    const platform::Pixel key = keyPixel & platform::kPixelMask;
    const platform::Pixel with = replacement & platform::kPixelMask;
    for (platform::Pixel& p : copy.pixels) {
      if (p == key) p = with;
    }
  }
  if (Started()) CurrentCanvas().BitBlt(x, y, width, height, copy, 0, 0, platform::kRop3SrcCopy);
}

void AllocatePalette(int32_t entries) {
  // Drops the old entries and leaves 1 to 256 default ones for SetPaletteColours to fill; that
  // call never enlarges the palette.
  Dev().palette.assign(size_t(std::clamp(entries, 1, 256)), PaletteEntry{});
}

void FreePalette() { Dev().palette.clear(); }

const std::vector<PaletteEntry>& CurrentPalette() { return Dev().palette; }

void SetPaletteColours(const TColourTriple* triples, int32_t start, int32_t count) {
  DeviceState& d = Dev();
  if (triples == nullptr) return;
  for (int32_t i = std::max(start, 0); i < start + count && i < int32_t(d.palette.size()); ++i) {
    // `triples` is indexed by palette number, not from `start`, so the array must reach up to
    // start + count.
    const TColourTriple& t = triples[i];
    d.palette[size_t(i)] = PaletteEntry{t.red, t.green, t.blue, 1};
    // The image table is shifted by 10: palette entry 0 fills table entry 10 and entry 245 fills
    // 255. Later entries have no place in it. The bytes go in as blue, green, red, zero.
    if (i + 10 < 256) {
      d.greyTable[(i + 10) * 4 + 0] = t.blue;
      d.greyTable[(i + 10) * 4 + 1] = t.green;
      d.greyTable[(i + 10) * 4 + 2] = t.red;
      d.greyTable[(i + 10) * 4 + 3] = 0;
    }
  }
}

void GetPaletteEntriesOf(const std::vector<PaletteEntry>& palette, int32_t start, int32_t count,
                         PaletteEntry* out) {
  if (out == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    int32_t k = start + i;
    // Positions outside the palette give default entries, so `out` is always filled for all
    // `count` places.
    out[i] = (k >= 0 && k < int32_t(palette.size())) ? palette[size_t(k)] : PaletteEntry{};
  }
}

void GetPaletteColours(int32_t start, int32_t count, PaletteEntry* out) {
  GetPaletteEntriesOf(Dev().palette, start, count, out);
}

// Overwrites the whole table, including colours put there by SetPaletteColours, so palette colours
// meant for images must be set after this call.
void InitGreyImageHeader() {
  DeviceState& d = Dev();
  for (int i = 0; i < 256; ++i) {
    d.greyTable[i * 4 + 0] = uint8_t(i);
    d.greyTable[i * 4 + 1] = uint8_t(i);
    d.greyTable[i * 4 + 2] = uint8_t(i);
    d.greyTable[i * 4 + 3] = 0;
  }
  d.greyHeaderReady = true;
}

const uint8_t* GreyImageColourTable() { return Dev().greyTable; }

void DrawGreyImage(int32_t x, int32_t y, const TGreyImageRec& image) {
  Recorded rec("DrawGreyImage", {x, y, image.width, image.height});
  if (!Started() || image.pixels == nullptr) return;
  CurrentCanvas().DrawDib8(x, y, image.width, image.height, image.pixels, Dev().greyTable);
}

void DrawImage32(int32_t x, int32_t y, const TImage32Rec& image) {
  if (!Started() || image.pixels == nullptr) return;
  CurrentCanvas().DrawDib32(x, y, image.width, image.height,
                            reinterpret_cast<const uint8_t*>(image.pixels));
}

void PutPixel32(int32_t x, int32_t y, uint32_t pixel) {
  Recorded rec("PutPixel32", {x, y, int32_t(pixel)});
  // Drawn as an image of 1 by 1 pixel, so neither pen nor brush has to be set.
  TImage32Rec r{1, 1, &pixel};
  DrawImage32(x, y, r);
}

void PutGreyPixel(int32_t x, int32_t y, uint8_t grey) {
  // The grey is repeated in the three colour bytes and the top byte is 1: 0x80 becomes 0x01808080.
  PutPixel32(x, y, uint32_t(grey) | (uint32_t(grey) << 8) | (uint32_t(grey) << 16) | (1u << 24));
}

// Finds the palette entry with the smallest squared RGB distance; on a tie the lower index wins.
// An unreadable pixel or an empty palette also gives 0, which a caller cannot tell from a match
// with entry 0.
int32_t GetPixelIndex(int32_t x, int32_t y) {
  uint32_t c = CurrentCanvas().GetPixel(x, y);
  const auto& pal = Dev().palette;
  if (c == platform::kInvalidColour || pal.empty()) return 0;
  int32_t best = 0;
  int64_t bestDist = INT64_MAX;
  for (size_t i = 0; i < pal.size(); ++i) {
    int64_t dr = int64_t(pal[i].red) - platform::RedOf(c);
    int64_t dg = int64_t(pal[i].green) - platform::GreenOf(c);
    int64_t db = int64_t(pal[i].blue) - platform::BlueOf(c);
    int64_t dist = dr * dr + dg * dg + db * db;
    if (dist < bestDist) {
      bestDist = dist;
      best = int32_t(i);
    }
  }
  return best;
}

uint32_t SwapRedBlue(uint32_t colour) {
  // 0x112233 becomes 0x332211; the top byte is dropped.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

void OemToAnsiStr(std::string& s) {
  for (char& c : s) c = char(OemToAnsiChar(uint8_t(c)));
}

std::string ToAnsiCStr(std::string s, size_t capacity) {
  OemToAnsiStr(s);
  // The terminator is added only if there is room: with capacity 4, "abc" gains one and "abcd"
  // does not. Longer text is not cut.
  if (s.size() < capacity) s.push_back('\0');
  return s;
}

std::string ToCStr(const std::string& s, size_t capacity) {
  std::string r = s;
  if (r.size() < capacity) r.push_back('\0');
  return r;
}

std::string CStrToShortStr(const char* text) {
  if (text == nullptr) return {};
  // Stops at the terminator or after 255 characters, whichever comes first.
  size_t n = strnlen(text, 255);
  return std::string(text, n);
}

}  // namespace zarn
