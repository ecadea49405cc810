/*
 * Redraws the drawing area for a view type. DrawViewContent prepares the work area, notes the type
 * in ViewType, lets DrawContent paint the layers, relief, scan or file of that type, and then puts
 * the selection and path directions on top. Combined types call DrawContent again with simpler
 * ones, so the order of calls decides what lies above. SetViewAndRedraw and RedrawDrawing fit the
 * window first, RedrawCurrentView repeats the last type without refitting, and
 * ChooseViewTypeByContent picks the type from the options and the files present. A
 * PendingErrorCode above 0 ends the drawing-layer and wide toolpath loops early.
 */
#include "ui/view_content.h"

#include <algorithm>
#include <cmath>

#include "drawing/filled_display.h"
#include "drawing/selection.h"
#include "drawing/undo.h"
#include "drawing/wide_lines.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/software_cursor.h"
#include "platform/canvas.h"
#include "raster/scan/scan_view.h"
#include "relief/model/files/relief_views.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/screen_palette.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

// An entry without a value here would be 0, hidden, so a larger kLayerTableSize needs more ones.
uint8_t LayerVisible[kLayerTableSize] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
// Set along with the view type by ChooseViewTypeByContent: 132 over a relief, scan or background,
// otherwise 0.
uint8_t CursorModeForView = 0;
uint8_t SelectionShown = 0;
uint8_t View3DShown = 0;
uint32_t ViewRedrawCount = 0;
std::function<void()> RedrawHook = RedrawCurrentView;

namespace {

constexpr int32_t kCopy = platform::kRop2CopyPen;
constexpr uint8_t kPictureCursorMode = 132;
constexpr uint8_t kIgnoreBothColourSources = 72;
constexpr int16_t kSelectionColour = 12;
constexpr int16_t kHelpLineColour = 1;
constexpr int16_t kMarkColour = 13;
constexpr uint16_t kDottedPattern = 0x3333;
// Deleting a selection from a drawing this large only erases it from the screen.
constexpr int32_t kRedrawRecordLimit = 20001;
// A relief or background picture needs more palette colours than this.
constexpr uint16_t kMinPictureColours = 30;
constexpr uint8_t kReliefShadedMode = 3;

bool Stopped() { return PendingErrorCode >= 1; }

bool LayerShown(int16_t layer) {
  return layer >= 0 && layer < kLayerTableSize && LayerVisible[layer] != 0;
}

// No separator is put in between, so WorkFolder must end with its own.
std::string InWorkFolder(const char* name) { return WorkFolder + name; }

void DrawFileInLayerColour(const std::string& name, uint8_t flags) {
  DrawElementFile(name, kCopy, CurrentLayerColour(), flags);
}

void DrawFileInContrastColour(const std::string& name) {
  DrawElementFile(name, kCopy, GetContrastColour(), kIgnoreBothColourSources);
}

// Toolpath layers 0 .. 15 in the order of settings section 7 (byte 53
// non-zero: descending), each that byte 54 + i shows and whose file exists.
template <typename F>
void ForEachShownToolpathLayer(F&& draw) {
  uint8_t section[107];
  ReadSection(7, section, sizeof section);
  const bool descending = section[53] != 0;
  std::string name;
  for (int k = 0; k <= 15; ++k) {
    // Descending order turns k = 0 into layer 15, so layer 0 is drawn last and lies on top.
    const int16_t i = int16_t(descending ? 15 - k : k);
    if (section[54 + i] == 0) continue;
    ToolpathLayerFileName(i, name);
    if (!FileExists(name)) continue;
    // draw returns false to end the loop, which the wide preview does after a stop.
    if (!draw(i, name, section[52])) break;
  }
}

uint8_t ReliefViewMode() {
  uint8_t section[116];
  ReadSection(58, section, sizeof section);
  return section[6];
}

void LoadReliefPalette() {
  if (ReliefViewMode() == kReliefShadedMode)
    ApplyGreyPalette(1);
  else
    ApplyStoredPalette();
}

// The content of a view type (the type without bit 7).
void DrawContent(const std::string& name, uint8_t type, uint8_t mode, bool noWorkArea) {
  // Files are drawn with 64 more than the layers get: mode 3 becomes 67. Type 24 subtracts 64
  // instead, where the mask wraps 3 to 195.
  const uint8_t fileFlags = uint8_t((mode + 64) & 0xFF);
  switch (type) {
    case 0:
      DrawAllLayers(mode);
      break;
    case 1:
    case 11:
    case 20:
      DrawFileInLayerColour(name, fileFlags);
      break;
    case 2:
      DrawLayersWithHelpLines(mode);
      FillClosedContours();
      break;
    case 3:
      DrawToolpathLayers();
      DrawFileInContrastColour(name);
      DrawCrossingMarks();
      break;
    case 4:
      DrawToolpathLayersWide();
      // A stop during the wide drawing also skips the file that would go on top.
      if (!Stopped()) DrawFileInContrastColour(name);
      break;
    case 5:
      // The picture goes first so that the drawing of type 2 lies over it. Type 2 calls no further
      // type, so the recursion ends there.
      DrawBackgroundRelief(InWorkFolder(kReliefFileName));
      DrawContent(name, 2, mode, noWorkArea);
      break;
    case 7:
      DrawReliefShadow();
      DrawCurrentRelief();
      DrawHelpLinesFromSettings();
      if (!noWorkArea) DrawWorkArea(false);
      break;
    case 8:
      DrawReliefSlope();
      break;
    case 9:
      DrawCurrentRelief();
      DrawContent(name, 11, mode, noWorkArea);
      break;
    case 10:
      DrawToolpathLayers();
      DrawFileInContrastColour(name);
      break;
    case 12:
      LoadScanGeometry();
      RedrawScanWindow();
      DrawContent(name, 2, mode, noWorkArea);
      break;
    case 13:
      DrawToolPreview(name, 0, GetContrastColour());
      if (!Stopped()) DrawFileInContrastColour(name);
      break;
    case 14:
      DrawBackgroundRelief(InWorkFolder(kBackgroundFileName));
      DrawContent(name, 2, mode, noWorkArea);
      break;
    case 15:
      DrawContent(name, 7, mode, noWorkArea);
      DrawContent(name, 10, mode, noWorkArea);
      break;
    case 16:
      DrawContent(name, 7, mode, noWorkArea);
      DrawContent(name, 11, mode, noWorkArea);
      break;
    case 17:
      DrawReliefShadow();
      DrawCurrentRelief();
      DrawReliefShadow();
      if (!noWorkArea) DrawWorkArea(false);
      break;
    case 18:
      DrawCurrentRelief();
      break;
    case 21:
      DrawHelpLinesFromSettings();
      DrawGridDots();
      DrawFileInLayerColour(name, fileFlags);
      break;
    case 22:
      DrawHelpLinesFromSettings();
      DrawGridDots();
      DrawToolPreview(name, 0, GetContrastColour());
      if (!Stopped()) DrawFileInContrastColour(name);
      break;
    case 24:
      DrawFileInLayerColour(name, uint8_t((mode - 64) & 0xFF));
      break;
    case 25:
      DrawReliefShadow();
      DrawCurrentRelief();
      DrawHelpLinesFromSettings();
      DrawCrossingMarks();
      DrawAllLayers(mode);
      break;
    default:  // 6, 19, 23 and 26 upwards show nothing
      break;
  }
}

void DrawLayer(int16_t i, uint8_t mode) {
  if (i < 0 || i >= kLayerTableSize) return;
  // A layer counted as empty is skipped without building its name or opening its file.
  if (LayerRecordCounts[i] <= 0 || !LayerShown(i)) return;
  std::string name;
  LayerFileName(i, name);
  DrawElementFile(name, kCopy, LayerColour(i), mode);
}

double Distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

uint8_t DisplayFlagByte() {
  uint8_t section[153];
  ReadSection(0, section, sizeof section);
  return section[103];
}

// --- Drawing a view ---------------------------------------------------------------

void DrawViewContent(const std::string& name, uint8_t type, uint8_t mode) {
  const bool noWorkArea = (type & kViewNoWorkArea) != 0;
  if (!noWorkArea) {
    // The flag bit is clear in this branch, so the plain type numbers match. Types 7, 18, 23, 25
    // and 127 get no fill here; type 7 draws its work area itself, after the relief.
    switch (type) {
      case 3:
      case 4:
      case 8:
      case 10:
      case 11:
      case 15:
      case 16:
        FillWorkArea();
        DrawWorkArea(false);
        break;
      case 7:
      case 18:
      case 23:
      case 25:
      case 127:
        break;
      default:
        FillWorkArea();
        DrawWorkArea(true);
        break;
    }
  }
  const bool keepStatusLine = (mode & 0x80) != 0;
  // Bit 7 is just the status-line flag and has to go before mode reaches the drawing calls, where
  // 64 is added to it.
  mode &= 0x7F;
  const uint8_t content = type & 0x7F;
  // Stored without the flag, so RedrawCurrentView later repeats the type as if the flag had not
  // been given.
  ViewType = content;
  ++ViewRedrawCount;
  DrawContent(name, content, mode, noWorkArea);

  if (SelectionActive) {
    // Drawn after the content so that the content does not cover it.
    DrawElementFile(SelectionFilePath(), kCopy, kSelectionColour, uint8_t((mode + 64) & 0xFF));
    SelectionShown = 1;
  }
  // These are type 2 itself, the types that draw type 2 within them, and 25 with its layers over
  // the relief.
  const bool directionsView =
      content == 2 || content == 5 || content == 12 || content == 14 || content == 25;
  if (directionsView && (ScreenOptions & kShowPathDirections) && LayerShown(CurrentLayer)) {
    std::string layerFile;
    CurrentLayerFileName(layerFile);
    ShowPathDirections(layerFile, false);
    if (SelectionActive) ShowPathDirections(SelectionFilePath(), false);
  }
  if (!keepStatusLine) ResetStatusLine();
}

void SetViewAndRedraw(const std::string& name, const TBoxRec& box, uint8_t type) {
  FitViewToBox(box);
  DrawViewContent(name, type, DisplayFlagByte());
  // From here on RedrawDrawing fits StoredView and EnsureStoredView has nothing to do.
  ViewStored = 1;
}

void RedrawDrawing(const std::string& name, uint8_t type) {
  if (ViewStored == 1) {
    FitViewToBox(StoredView);
    DrawViewContent(name, type, DisplayFlagByte());
  } else {
    SetViewAndRedraw(name, WorkArea, type);
  }
}

// Runs with the window as it stands, without fitting it. Bit 7 of the mode leaves the status line
// alone during the repaint.
void RedrawCurrentView() {
  std::string name;
  switch (ViewType) {
    case 3:
      name = InWorkFolder(kHelpLayerFileName);
      break;
    case 10:
    case 11:
      name = InWorkFolder(kPreviewFileName);
      break;
    case 6:
    case 253:
    case 254:
      return;
    case 23:
      // The call stores kViewDrawing as ViewType, so the next repaint goes by that type.
      DrawViewContent("", kViewDrawing, uint8_t(DisplayFlagByte() | 0x80));
      return;
    default:
      break;
  }
  DrawViewContent(name, ViewType, uint8_t(DisplayFlagByte() | 0x80));
}

// The first that qualifies wins: relief, then scan, then background. A picture replaces type as a
// whole; without one, type keeps its low five bits, so 0x82 becomes 2. The palette or colour
// scheme and the cursor mode are set along the way, which is why callers run this before they
// redraw.
void ChooseViewTypeByContent(uint8_t& type) {
  // Relief and background need enough palette colours; the scan is chosen without this test.
  const bool paletteReady = LastPaletteIndex > kMinPictureColours;
  const bool relief = (ScreenOptions & kShowReliefUnder) &&
                      GetFileSize(InWorkFolder(kReliefFileName)) > 128 && paletteReady;
  const bool scan = (ScreenOptions & kShowScan) && GetFileSize(InWorkFolder(kScanFileName)) > 4;
  const bool background = (ScreenOptions & kShowBackground) &&
                          GetFileSize(InWorkFolder(kBackgroundFileName)) > 128 && paletteReady;
  if (relief) {
    LoadReliefPalette();
    type = kViewOverRelief;
  } else if (scan) {
    type = kViewOverScan;
  } else if (background) {
    LoadReliefPalette();
    type = kViewOverBackground;
  } else {
    type &= 0x1F;
    ApplyColourScheme();
    CursorModeForView = 0;
    return;
  }
  CursorModeForView = kPictureCursorMode;
}

void RequestRedraw(uint8_t type) {
  if (ViewStored == 1) {
    ChooseViewTypeByContent(type);
    RedrawDrawing("", type);
  } else {
    ShowNormalView(WorkArea, type);
  }
}

void ShowNormalView(const TBoxRec& box, uint8_t type) {
  ChooseViewTypeByContent(type);
  SetViewAndRedraw("", box, type);
}

// --- Layers ---------------------------------------------------------------------------

void DrawAllLayers(uint8_t mode) {
  HideCursor();
  View3DShown = 0;
  DrawGridDots();
  // A stop left from an earlier redraw would otherwise end this one after its first layer.
  PendingErrorCode = 0;
  // Bit 0 of mode swaps the drawing layers for the toolpath layers.
  if (mode & 1) {
    DrawToolpathLayers();
    return;
  }
  const int16_t last = std::min<int16_t>(HighestLayer, kLayerTableSize - 1);
  for (int16_t i = 0; i <= last; ++i) {
    // The current layer is kept for last so that the others do not cover it.
    if (i == CurrentLayer) continue;
    DrawLayer(i, mode);
    if (PendingErrorCode > 0) break;
  }
  if (!Stopped()) DrawLayer(CurrentLayer, mode);
}

void DrawLayersWithHelpLines(uint8_t mode) {
  DrawHelpLinesFromSettings();
  DrawCrossingMarks();
  DrawSignTexts();
  DrawAllLayers(mode);
}

void DrawToolpathLayers() {
  ForEachShownToolpathLayer([](int16_t i, const std::string& name, uint8_t) {
    DrawElementFile(name, kCopy, LayerColour(i), 0);
    return true;
  });
}

void DrawToolpathLayersWide() {
  // Cleared so that an old stop does not end the loop after one layer; DrawToolpathLayers runs
  // through without such a check.
  PendingErrorCode = 0;
  ForEachShownToolpathLayer([](int16_t i, const std::string& name, uint8_t option) {
    DrawToolPreview(name, option, LayerColour(i));
    return !(PendingErrorCode > 0);
  });
}

// --- Help lines, marks and path directions -------------------------------------------

void DrawHelpLine(bool vertical, int32_t mode, int16_t colour, float p) {
  // The negated comparison turns NaN away as well as the unused value.
  if (!(p > kNoHelpLine)) return;
  int16_t sx, sy;
  if (vertical) {
    if (!(ViewLeft <= p && p <= ViewRight)) return;
    WorldToScreen(sx, sy, p, ViewBottom);
  } else {
    if (!(ViewBottom <= p && p <= ViewTop)) return;
    WorldToScreen(sx, sy, ViewLeft, p);
  }
  SetColorMode(mode, colour);
  SetLineStyle(4, kDottedPattern, 1);
  if (vertical)
    DrawLine(sx, ScreenTop, sx, ScreenBottom);
  else
    DrawLine(ScreenLeft, sy, ScreenRight, sy);
  // Back to a solid line, or whatever is drawn next would be dotted.
  SetLineStyle(0, 0xFFFF, 1);
}

void DrawHelpLines(const THelpLinesRec& record, int32_t mode) {
  if (record.Show == 0) return;
  for (float x : record.X) {
    // The list ends at the first unused entry; later ones are not looked at.
    if (!(x > kNoHelpLine)) break;
    DrawHelpLine(true, mode, kHelpLineColour, x);
  }
  for (float y : record.Y) {
    if (!(y > kNoHelpLine)) break;
    DrawHelpLine(false, mode, kHelpLineColour, y);
  }
}

void DrawHelpLinesFromSettings() {
  THelpLinesRec record;
  ReadSection(1, &record, sizeof record);
  DrawHelpLines(record, kCopy);
}

void DrawCrossingMarks() {
  TCrossingMarksRec marks;
  ReadSection(37, &marks, sizeof marks);
  if (marks.Count <= 0) return;
  // Caps the count from the settings: 700 stored draws 500 marks.
  const int count = std::min<int>(int(marks.Count), 500);
  SetColorMode(kCopy, kMarkColour);
  for (int i = 0; i < count; ++i) DrawMarker(1, marks.X[i], marks.Y[i]);
}

// Draws an arrowhead at the end of drawn segments, or with marksOnly a square at their points, and
// node marks where paths begin and end. a is the previous point and gives the direction; bx, by is
// the last tip that qualified for an arrow and keeps arrows apart.
void ShowPathDirections(const std::string& name, bool marksOnly) {
  HideCursor();
  // A layer without a file has no directions to show; the open would
  // report it as an error.
  if (name.empty() || !FileExists(name)) return;
  // Arrow size follows the view height, so the arrows keep their share of the window when zooming:
  // 160 units high gives c = 1.
  const double c = (double(ViewTop) - double(ViewBottom)) / 160.0;
  SetColorMode(kCopy, kMarkColour);
  AllocRecordBuffer(1, 1);
  int16_t handle = 0;
  OpenElementFile(name, 1, handle, 0);
  if (handle == 0) {
    AllocRecordBuffer(1, 0);
    return;
  }
  TElementRec a{0, 0.0f, 0.0f, 0.0f};
  double bx = 0.0, by = 0.0;
  bool open = false;
  uint16_t n = 0;
  do {
    ReadElementRecords(handle, kElementBlock, n);
    for (uint16_t i = 0; i < n; ++i) {
      const TElementRec p = ElementBuffer[i];
      // Skips the record whole, a move included, leaving a and open as they were.
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) continue;
      if (p.Op == kOpDraw || p.Op == kOpDraw3D) {
        const bool inside = ViewLeft < p.X && p.X < ViewRight && ViewBottom < p.Y && p.Y < ViewTop;
        if (inside) {
          if (marksOnly) {
            MarkPointSquare(1, p.X, p.Y);
          } else if (Distance(p.X, p.Y, bx, by) * ScaleX > 5.0) {
            // Reached when the point lies more than 5 from the last tip after scaling by ScaleX,
            // so dense points share one arrow. The tip is noted even if the segment turns out to
            // have no length.
            bx = p.X;
            by = p.Y;
            const double d = Distance(p.X, p.Y, a.X, a.Y);
            if (d != 0.0) {
              const double ux = (double(p.X) - a.X) / d, uy = (double(p.Y) - a.Y) / d;
              const double qx = p.X - ux * 2.0 * c, qy = p.Y - uy * 2.0 * c;
              // (ox, oy) is the sideways step, at right angles to the direction. Heading right to
              // (10, 5) with c = 1, the head runs (8, 6), (10, 5), (8, 4).
              const double ox = c * uy, oy = -c * ux;
              MoveToWorld(float(qx - ox), float(qy - oy));
              LineToWorldOrDot(p.X, p.Y);
              LineToWorldOrDot(float(qx + ox), float(qy + oy));
            }
          }
        }
        // Kept up for points outside the window too, so that the first arrow after re-entry points
        // the right way.
        a = p;
        open = true;
      } else if (p.Op == kOpMove) {
        // A move ends the path before it: its last point is marked, then the start of the new one.
        // After two moves in a row there is no end to mark.
        if (open) DrawNodeMark(a);
        DrawNodeMark(p);
        a = p;
        SetColor(kMarkColour);
        open = false;
      }
    }
  } while (n == kElementBlock);
  // No move follows the last path, so its end is marked here.
  if (open) DrawNodeMark(a);
  CloseFile(handle);
  AllocRecordBuffer(1, 0);
}

void DeleteSelection() {
  if (!SelectionActive) return;
  SaveUndo(kUndoCurrentLayer | kUndoSelection);
  HideCursor();
  // The undo step holds the selection.
  if (TotalLayerRecords() < kRedrawRecordLimit) {
    DropSelection();
    RequestRedraw(kViewDrawing);
  } else {
    // From 20001 records on, a full redraw is avoided by painting the selection over in the
    // background colour. This has to come before DropSelection, while the selection file still
    // stands for what is on the screen.
    DrawElementFile(SelectionFilePath(), kCopy, BackgroundColour, 0);
    DropSelection();
  }
}

}  // namespace zarn
