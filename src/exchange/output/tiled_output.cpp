/*
 * Cuts one machining job into a grid of windows that may overlap and sends them out one after
 * another. OutputMachiningTiles builds the whole job once into VekTiles.TMP; RunTileLoop then lets
 * the user set the grid, clips the job to each tile into VekAR1.TMP and gives that to SendTile.
 * Dialog, loop and preview share the grid through the settings section: the dialog writes it, the
 * other two read it again and call WalkTiles, so their tile numbers agree. SentTiles carries the
 * progress from the loop to the preview.
 */
#include "exchange/output/tiled_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drawing/clip_window.h"
#include "drawing/selection.h"
#include "exchange/dispatch/exchange_menus.h"
#include "exchange/dispatch/import_export.h"
#include "exchange/output/machining_output.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "shell/side_menu.h"
#include "ui/buttons.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/layer_chooser.h"
#include "ui/line_editor.h"
#include "ui/number_fields.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/text_cells.h"
#include "ui/view_content.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

constexpr const char* kTextLineFile = "ZS01.TMP";
constexpr const char* kTileFile = "VekAR1.TMP";
// The whole job stays in a file of this command's own: the NC writer that a
// tile goes to works in VekAR3.TMP and would empty the job after one tile.
constexpr const char* kJobFile = "VekTiles.TMP";

constexpr uint16_t kWidthByte = 8, kHeightByte = 12, kOverlapXByte = 16, kOverlapYByte = 20,
                   kCornerByte = 24;
constexpr float kMinSize = 10.0f, kMaxSize = 9999.999f;
// No grid of more tiles than this is walked (a 10 mm tile over a
// 10-metre table row gives 1000).
constexpr size_t kMaxTiles = 250000;

constexpr int16_t kTextCaption = 1157, kTextAreaWidth = 1158, kTextAreaHeight = 1159;
constexpr int16_t kTextTileWidth = 1160, kTextTileHeight = 1161, kTextOverlapX = 1162,
                  kTextOverlapY = 1163;
constexpr int16_t kTextSendTile = 1164, kTextSendTile2 = 1165, kTextAbort = 29;

constexpr int16_t kOutlineColour = 274, kSentColour = 12, kSecondOutline = 4;
constexpr int16_t kMenuPageTiles = 26;
constexpr int16_t kDialogWidth = 176;
constexpr int16_t kDialogTop = 40;

TTileRoutines& Table() {
  static TTileRoutines table;
  return table;
}
bool TableFilled = false;

float GetFloat(const uint8_t* p) {
  float v = 0;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void PutFloat(uint8_t* p, float v) { std::memcpy(p, &v, sizeof v); }

// NaN and infinity become the lower limit; std::clamp alone would let NaN through, because
// comparisons with it are false.
float Held(float v, float lo, float hi) {
  if (!std::isfinite(v)) return lo;
  return std::clamp(v, lo, hi);
}

bool DefaultLayerPanel(TOutputLayers& selection) {
  uint8_t flags[kLayerTableSize];
  for (int i = 0; i < kLayerTableSize; ++i) flags[i] = selection[size_t(i)];
  std::string order;
  const bool ok = RunLayerPanel(7, flags, 0, 255, order);
  for (int i = 0; i < kLayerTableSize; ++i) selection[size_t(i)] = flags[i];
  return ok;
}

bool DefaultAskSendTile(int32_t n) {
  bool yes = false;
  AskYesNoTwoLines(GetText(kTextSendTile, -29) + " " + std::to_string(n), GetText(kTextSendTile2, -29), yes);
  return yes;
}

bool DefaultAskAbort() {
  bool yes = false;
  AskYesNoText(kTextAbort, yes);
  return yes;
}

// Columns of the first row of a walk (the tiles before Y changes).
size_t RowLength(const std::vector<TProfilePointRec>& tiles) {
  size_t n = 0;
  while (n < tiles.size() && tiles[n].Y == tiles[0].Y) ++n;
  // At least 1, since DrawTilePreview divides by it even when the walk gave no tiles.
  return std::max<size_t>(n, 1);
}

void DrawRect(float x1, float y1, float x2, float y2) {
  MoveToWorld(x1, y1);
  LineToWorld(x2, y1);
  LineToWorld(x2, y2);
  LineToWorld(x1, y2);
  LineToWorld(x1, y1);
}

// Lines across a strip, a few pixels apart: vertical ones when `vertical`.
void HatchStrip(float x1, float y1, float x2, float y2, bool vertical) {
  // ScaleY is pixels per drawing unit, so this is 4 pixels in drawing units: at scale 2 the lines
  // stand 2 units apart, and a strip 10 wide gets 6 of them.
  const float step = ScaleY > 0 ? 4.0f / ScaleY : 1.0f;
  const float lo = vertical ? std::min(x1, x2) : std::min(y1, y2);
  const float hi = vertical ? std::max(x1, x2) : std::max(y1, y2);
  // The negated test also stops on a NaN step. A strip that would need more than 4000 steps stays
  // empty, which bounds the drawing time.
  if (!(step > 0) || (hi - lo) / step > 4000) return;
  for (float v = lo; v <= hi; v += step) {
    if (vertical) {
      MoveToWorld(v, y1);
      LineToWorld(v, y2);
    } else {
      MoveToWorld(x1, v);
      LineToWorld(x2, v);
    }
  }
}

// How many tiles the loop has passed, those without draws included. DrawSentMarks crosses out that
// many from the start of the walk, so RunTileLoop clears it before the dialog's first preview.
int32_t SentTiles = 0;

void DrawSentMarks(const TTileSettings& t, const std::vector<TProfilePointRec>& tiles) {
  SetColor(kSentColour);
  for (int32_t i = 0; i < SentTiles && size_t(i) < tiles.size(); ++i) {
    const float x = tiles[size_t(i)].X, y = tiles[size_t(i)].Y;
    MoveToWorld(x, y);
    LineToWorld(x + t.Width, y + t.Height);
    MoveToWorld(x, y + t.Height);
    LineToWorld(x + t.Width, y);
  }
}

void SendTile(TTileRoutines& r, int32_t n, bool& aborted) {
  if (!TileHasDraws(WorkFolder + kTileFile)) return;
  // Refusing to send leads to the abort question; refusing that too asks about the same tile
  // again, so an answer cannot skip a tile.
  while (!r.AskSendTile(n)) {
    if (r.AskAbort()) {
      aborted = true;
      break;
    }
  }
  WaitMouseRelease();
  if (aborted) return;
  const uint8_t target = GetOutputTarget();
  if (target <= 1) {
    r.ExportMenu(kTileFile);
  } else if (target == 2) {
    CommandCode = 3113;
    r.DispatchImportExport(kTileFile, false);
  }
}

void RunTileLoop(TTileRoutines& r) {
  SentTiles = 0;
  if (!r.TileOutputDialog()) return;
  const TTileSettings t = ReadTileSettings();
  const std::vector<TProfilePointRec> tiles = WalkTiles(t, WorkArea);
  DrawTilePreview();
  bool aborted = false;
  for (size_t i = 0; i < tiles.size() && !aborted; ++i) {
    const float x = tiles[i].X, y = tiles[i].Y;
    // Each tile is cut from the whole job and not from the tile before it. For a 400 x 300 tile at
    // 350, 0 the window runs to 750, 300.
    ClipToWindow(WorkFolder + kJobFile, WorkFolder + kTileFile, false, x, y, x + t.Width,
                 y + t.Height, x, y);
    SendTile(r, int32_t(i + 1), aborted);
    SentTiles = int32_t(i + 1);
    DrawTilePreview();
  }
}

}  // namespace

TTileSettings ReadTileSettings() {
  uint8_t s[kRecentSettingsSize];
  ReadSection(kRecentSettingsSection, s, sizeof s);
  TTileSettings t;
  t.Width = Held(GetFloat(s + kWidthByte), kMinSize, kMaxSize);
  t.Height = Held(GetFloat(s + kHeightByte), kMinSize, kMaxSize);
  // The overlaps are held after the sizes because their limit is half the size: width 100 with
  // overlap 80 gives 50. The step between tiles is therefore at least half a tile, which keeps
  // WalkTiles moving.
  t.OverlapX = Held(GetFloat(s + kOverlapXByte), 0, t.Width / 2);
  t.OverlapY = Held(GetFloat(s + kOverlapYByte), 0, t.Height / 2);
  t.Corner = s[kCornerByte];
  return t;
}

void WriteTileSettings(const TTileSettings& t) {
  uint8_t s[kRecentSettingsSize];
  // The section is read first so that its other bytes go back unchanged.
  ReadSection(kRecentSettingsSection, s, sizeof s);
  PutFloat(s + kWidthByte, t.Width);
  PutFloat(s + kHeightByte, t.Height);
  PutFloat(s + kOverlapXByte, t.OverlapX);
  PutFloat(s + kOverlapYByte, t.OverlapY);
  s[kCornerByte] = t.Corner;
  WriteSection(kRecentSettingsSection, s, sizeof s);
}

// Gives the lower left corner of the first tile and the directions of the walk. Corner 1 is the
// area's upper left, 2 upper right, 3 lower left, 4 lower right; stepY 1 means downwards, since
// WalkTiles subtracts it. In an area 1000 x 600 from the origin, a 400 x 300 tile with corner 2
// starts at 600, 300 and the walk goes left and down.
void TileCornerSteps(uint8_t corner, const TBoxRec& area, float width, float height, float& x,
                     float& y, int& stepX, int& stepY) {
  const float x1 = area.Min.X, y1 = area.Min.Y, x2 = area.Max.X, y2 = area.Max.Y;
  switch (corner) {
    case 2: x = x2 - width; y = y2 - height; stepX = -1; stepY = 1; break;
    case 3: x = x1; y = y1; stepX = 1; stepY = -1; break;
    case 4: x = x2 - width; y = y1; stepX = -1; stepY = -1; break;
    default: x = x1; y = y2 - height; stepX = 1; stepY = 1; break;
  }
}

// Lists the tiles row by row from the start corner. Example: area 1000 x 600 from 0, 0, tile 400 x
// 300, corner 1, overlaps 50 and 0. Columns start at 0, 350 and 700, and 1050 is outside. Rows
// start at 300 and 0; at -300 the tile's top just touches the edge, so the walk ends with 6 tiles.
std::vector<TProfilePointRec> WalkTiles(const TTileSettings& t, const TBoxRec& area) {
  std::vector<TProfilePointRec> tiles;
  float firstX = 0, y = 0;
  int sx = 1, sy = 1;
  TileCornerSteps(t.Corner, area, t.Width, t.Height, firstX, y, sx, sy);
  const float x1 = area.Min.X, y1 = area.Min.Y, x2 = area.Max.X, y2 = area.Max.Y;
  // A tile that would only touch the area's edge holds nothing of it, so
  // the walk ends there as well: a tile as wide as the area fills its row.
  auto outside = [](float p, float overlap, float size, float low, float high) {
    // A tile begins one overlap before its predecessor's end, so p + overlap is that end: once it
    // reaches the edge, the area is covered and no further tile is needed. The second test does
    // the same for a walk the other way.
    return p + overlap >= high || p + size - overlap <= low;
  };
  const double stepX = double(t.Width) - t.OverlapX, stepY = double(t.Height) - t.OverlapY;
  // Without a positive step the walk would not advance and would run on to the tile limit; NaN is
  // caught as well.
  if (!(stepX > 0) || !(stepY > 0)) return tiles;
  for (long row = 0; tiles.size() < kMaxTiles; ++row) {
    // Positions come from the index and in double, so rounding does not add up over a long walk as
    // it would with repeated addition.
    const float rowY = float(double(y) - double(row) * stepY * sy);
    // The first row and column are exempt from the test, so even an overlap as wide as the area
    // leaves one tile.
    if (row > 0 && outside(rowY, t.OverlapY, t.Height, y1, y2)) break;
    for (long col = 0; tiles.size() < kMaxTiles; ++col) {
      const float x = float(double(firstX) + double(col) * stepX * sx);
      if (col > 0 && outside(x, t.OverlapX, t.Width, x1, x2)) break;
      tiles.push_back(TProfilePointRec{kOpMove, x, rowY});
    }
  }
  return tiles;
}

bool TileHasDraws(const std::string& fileName) {
  const std::vector<TElementRec> records = LoadRecordList(fileName);
  const size_t n = std::min<size_t>(records.size(), 5000);
  // Moves alone cut nothing, so SendTile passes over a tile without draws and asks no question.
  for (size_t i = 0; i < n; ++i)
    if (records[i].Op == kOpDraw || records[i].Op == kOpDraw3D) return true;
  return false;
}

TTileRoutines& TileRoutines() {
  if (!TableFilled) ResetTileRoutines();
  return Table();
}

void ResetTileRoutines() {
  TTileRoutines& r = Table();
  r.RunLayerPanel = DefaultLayerPanel;
  r.BuildMachiningFile = BuildMachiningFile;
  r.TileOutputDialog = TileOutputDialog;
  r.AskSendTile = DefaultAskSendTile;
  r.AskAbort = DefaultAskAbort;
  r.ExportMenu = ExportMenu;
  r.DispatchImportExport = DispatchImportExport;
  TableFilled = true;
}

void DrawTilePreview() {
  // Settings and walk are read anew here, so a caller with changed values must call
  // WriteTileSettings first.
  const TTileSettings t = ReadTileSettings();
  const std::vector<TProfilePointRec> tiles = WalkTiles(t, WorkArea);
  ClearDrawingArea();
  DrawElementFile(WorkFolder + kJobFile, platform::kRop2CopyPen, CurrentLayerColour(), 0);
  SetColorMode(platform::kRop2CopyPen, kOutlineColour);
  const float pixel = ScaleY > 0 ? 1.0f / ScaleY : 0.0f;
  DrawRect(WorkArea.Min.X, WorkArea.Min.Y, WorkArea.Max.X, WorkArea.Max.Y);
  DrawRect(WorkArea.Min.X - pixel, WorkArea.Min.Y - pixel, WorkArea.Max.X + pixel,
           WorkArea.Max.Y + pixel);
  const size_t columns = RowLength(tiles);
  // Rounded up: 7 tiles in rows of 3 count as 3 rows, as when the tile limit cuts the last row
  // short.
  const size_t rows = (tiles.size() + columns - 1) / columns;
  float fx = 0, fy = 0;
  int sx = 1, sy = 1;
  TileCornerSteps(t.Corner, WorkArea, t.Width, t.Height, fx, fy, sx, sy);
  const TScreenAreaRec area = DrawingArea();
  for (size_t i = 0; i < tiles.size(); ++i) {
    const float x = tiles[i].X, y = tiles[i].Y;
    SetColor(kOutlineColour);
    DrawRect(x, y, x + t.Width, y + t.Height);
    // The strips shared with the next tile of the row and of the column.
    if (i % columns + 1 < columns && t.OverlapX > 0) {
      // Walking right, a tile at 0 with width 400 and overlap 50 is hatched from 350, where the
      // next tile begins, to 400. Walking left, the shared strip is at its left side, 0 to 50.
      const float sx1 = sx > 0 ? x + t.Width - t.OverlapX : x;
      HatchStrip(sx1, y, sx1 + t.OverlapX, y + t.Height, true);
    }
    if (i / columns + 1 < rows && t.OverlapY > 0) {
      const float sy1 = sy > 0 ? y : y + t.Height - t.OverlapY;
      HatchStrip(x, sy1, x + t.Width, sy1 + t.OverlapY, false);
    }
    int16_t px = 0, py = 0;
    WorldToScreen(px, py, x, y + t.Height);
    // The number is left out where its 24 x 18 pixels would stick out of the drawing area.
    if (px >= area.Left && px + 24 <= area.Right && py >= area.Top && py + 18 <= area.Bottom)
      DrawWorldLabel(std::to_string(i + 1), 0, 1, x, y + t.Height);
  }
  SetColor(kSecondOutline);
  for (const TProfilePointRec& p : tiles) DrawRect(p.X, p.Y, p.X + t.Width, p.Y + t.Height);
  DrawSentMarks(t, tiles);
}

bool TileOutputDialog() {
  const uint8_t savedCursor = CursorMode;
  CursorMode = 4;
  TWindowRec window;
  window.X2 = int16_t(ScreenLastColumn);
  window.X1 = int16_t(window.X2 - kDialogWidth);
  window.Y1 = kDialogTop;
  window.Y2 = int16_t(kDialogTop + 16 * 19);
  window.Rows = 21;
  OpenWindow(window);
  DrawWindowFrame(window, GetText(kTextCaption, -16));
  TTileSettings t = ReadTileSettings();
  const int16_t column = int16_t(window.X1 / 8 + 2);
  // Text cells are 8 pixels wide and 16 high. With the window top at 40 the first row is 40 / 16 +
  // 3 = 5, and the first input field, three rows lower, covers pixels 128 to 143. The mouse test
  // below uses the same sums.
  const int16_t firstRow = int16_t(window.Y1 / 16 + 3);
  auto number = [](float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%8.3f", double(v));
    return std::string(text);
  };
  float* values[4] = {&t.Width, &t.Height, &t.OverlapX, &t.OverlapY};
  const int16_t labels[4] = {kTextTileWidth, kTextTileHeight, kTextOverlapX, kTextOverlapY};
  const int16_t valueColumn = int16_t(column + 9);
  auto fieldRow = [&](int k) { return int16_t(firstRow + 3 + k); };
  auto drawValues = [&] {
    WriteTextCell(column, firstRow, GetText(kTextAreaWidth, -9), false, 0, 260);
    WriteTextCell(valueColumn, firstRow, number(WorkArea.Max.X - WorkArea.Min.X), false, 0, 260);
    WriteTextCell(column, int16_t(firstRow + 1), GetText(kTextAreaHeight, -9), false, 0, 260);
    WriteTextCell(valueColumn, int16_t(firstRow + 1), number(WorkArea.Max.Y - WorkArea.Min.Y), false, 0, 260);
    for (int k = 0; k < 4; ++k) {
      WriteTextCell(column, fieldRow(k), GetText(labels[k], -9), false, 0, 260);
      WriteTextCell(valueColumn, fieldRow(k), number(*values[k]), false, 0, 15);
    }
  };
  // Four corner buttons in a square, then OK and Esc.
  const int16_t bx = int16_t(window.X1 + 40), by = int16_t(16 * fieldRow(5));
  TButtonRec corners[4];
  for (int k = 0; k < 4; ++k) {
    // k runs left to right, then top to bottom, so k + 1 matches the corner numbers of
    // TileCornerSteps.
    const int16_t x = int16_t(bx + (k % 2) * 56), y = int16_t(by + (k / 2) * 40);
    corners[k] = ActiveButton(x, y, x + 40, y + 32);
  }
  const TButtonRec ok = ActiveButton(window.X1 + 12, window.Y2 - 36, window.X1 + 80, window.Y2 - 10);
  const TButtonRec esc = ActiveButton(window.X2 - 80, window.Y2 - 36, window.X2 - 12, window.Y2 - 10);
  auto drawCorner = [&](int k) {
    const TButtonRec& b = corners[k];
    // A stored corner outside 1 to 4 shows the first button pressed, as the walk then starts
    // there.
    DrawButton("", b, 260, 0, t.Corner == k + 1 || (k == 0 && (t.Corner < 1 || t.Corner > 4)));
    // An arrow from the corner the walk starts at, into the button.
    const int16_t cx = int16_t(k % 2 ? b.X2 - 6 : b.X1 + 6), cy = int16_t(k / 2 ? b.Y2 - 6 : b.Y1 + 6);
    const int16_t dx = int16_t(k % 2 ? -1 : 1), dy = int16_t(k / 2 ? -1 : 1);
    SetColor(0);
    MoveToXY(cx, cy);
    LineToXY(cx + 20 * dx, cy + 14 * dy);
    MoveToXY(cx, cy);
    LineToXY(cx + 8 * dx, cy);
    MoveToXY(cx, cy);
    LineToXY(cx, cy + 8 * dy);
  };
  auto drawAll = [&] {
    drawValues();
    for (int k = 0; k < 4; ++k) drawCorner(k);
    DrawButton("OK", ok, 260, 0, false);
    DrawButton("Esc", esc, 260, 0, false);
  };
  auto preview = [&] {
    // Written first because DrawTilePreview reads the section. It also clears the drawing area, so
    // the dialog is painted again afterwards.
    WriteTileSettings(t);
    DrawTilePreview();
    DrawWindowFrame(window, GetText(kTextCaption, -16));
    drawAll();
  };
  preview();
  bool accepted = false;
  for (bool done = false; !done;) {
    PumpMessages();
    if (KeyPressed()) {
      const uint8_t key = ReadKey();
      if (key == 13) {
        accepted = true;
        break;
      }
      if (key == 27) break;
      continue;
    }
    int16_t x = 0, y = 0;
    const uint8_t buttons = PollMouse(x, y);
    if (buttons & 4) break;
    if (!(buttons & 2)) continue;
    WaitMouseRelease();
    for (int k = 0; k < 4; ++k) {
      if (!ButtonContains(corners[k], x, y)) continue;
      t.Corner = uint8_t(k + 1);
      for (int j = 0; j < 4; ++j) drawCorner(j);
      preview();
    }
    int field = -1;
    for (int k = 0; k < 4; ++k)
      if (y >= 16 * fieldRow(k) && y < 16 * fieldRow(k) + 16 && x >= 8 * column && x < window.X2)
        field = k;
    // A click opens one field and the editor then moves through the four: Up or Page Up goes back,
    // cancel or F1 stops, and another exit goes on until the last field is passed.
    while (field >= 0 && field < 4) {
      const float before = *values[field];
      const float limit = field < 2 ? kMaxSize : (field == 2 ? t.Width : t.Height) / 2;
      uint8_t exit = kExitNone;
      EditRealField(*values[field], valueColumn, fieldRow(field), limit, field < 2 ? kMinSize : 0.0f, 3, exit);
      // A smaller tile pulls its overlap down with it: width 100 changed to 60 turns an overlap of
      // 40 into 30.
      t.OverlapX = std::min(t.OverlapX, t.Width / 2);
      t.OverlapY = std::min(t.OverlapY, t.Height / 2);
      drawValues();
      if (*values[field] != before) preview();
      if (exit == kExitCancel || exit == kExitF1) break;
      if (exit == kExitUp || exit == kExitPageUp) field = std::max(field - 1, 0);
      else ++field;
    }
    if (ButtonContains(ok, x, y) || ButtonContains(esc, x, y)) {
      const TButtonRec& b = ButtonContains(ok, x, y) ? ok : esc;
      DrawButton(&b == &ok ? "OK" : "Esc", b, 260, 0, true);
      accepted = &b == &ok;
      done = true;
    }
  }
  // Kept however the dialog ends, Esc and the right button included.
  WriteTileSettings(t);
  CursorMode = savedCursor;
  CloseWindow(window);
  return accepted;
}

void OutputMachiningTiles() {
  TTileRoutines& r = TileRoutines();
  std::string current;
  CurrentLayerFileName(current);
  // The tiles are built from the layers: a selection that cannot go back
  // whole stops them (text 8 shown).
  if (!GiveSelectionBack(current, kCopyDraw)) return;
  TOutputLayers selection = ReadOutputLayers();
  if (!r.RunLayerPanel(selection)) return;
  WriteOutputLayers(selection);
  FitViewToBox(WorkArea);
  TLayerOrderList order;
  OrderSelectedLayers(selection, order);
  r.BuildMachiningFile(kTextLineFile, kJobFile, order, true, true);
  // A refused job (the user told) has no tiles.
  if (PendingErrorCode == kMachiningFileTorn) return;
  // Noted after the last early return: from here on the page and menu flags are put back at the
  // end, whether the tiles were sent, aborted or refused in the dialog.
  const int16_t page = SideMenuPage;
  SetMenuFlags(0);
  ShowMenuPage(kMenuPageTiles);
  RunTileLoop(r);
  // What the tiles left in the selection file goes; a selection of the
  // user's made meanwhile stays (text 8 shown) and is drawn below.
  if (!DiscardSelection()) RequestRedraw(kViewDrawing);
  SetMenuFlags(7);
  ShowMenuPage(page);
  RedrawDrawing("", kViewDrawing);
}

}  // namespace zarn
