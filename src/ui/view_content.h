// What the drawing area shows, and drawing it again.
//
// The drawing area keeps no picture of its own: whenever it must be shown
// again, the view is refitted and redrawn from the work files. What is drawn
// is decided by one global, the view type (ViewType, main_window.h), which
// commands and modules set: all drawing layers, the layers over a relief,
// scan or background picture, the toolpath layers, one named element file,
// relief views. This unit draws the drawing area for a view type, sets and
// reuses the view box, keeps the redraw hook, chooses the view type by what
// is present, and draws help lines, crossing marks and path directions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"

namespace zarn {

// View types (values of ViewType). Bit 7 of a type passed to
// DrawViewContent leaves the work area undrawn.
enum ViewTypes : uint8_t {
  kViewAllLayers = 0,
  kViewFile = 1,       // one element file in the current layer's colour
  kViewDrawing = 2,    // help lines, marks, text lines and all layers
  kViewHelpLayer = 3,  // toolpath layers and the help-layer file
  kViewToolpathsWide = 4,
  kViewOverRelief = 5,
  kViewNothing = 6,
  kViewRelief = 7,
  kViewReliefSlope = 8,
  kViewReliefAndFile = 9,
  kViewToolpaths = 10,
  kViewFileOnly = 11,
  kViewOverScan = 12,
  kViewToolPreview = 13,
  kViewOverBackground = 14,
  kViewReliefToolpaths = 15,
  kViewReliefFile = 16,
  kViewReliefFramed = 17,
  kViewReliefOnly = 18,
  kViewSelection = 20,
  kViewFileOnGrid = 21,
  kViewToolPreviewOnGrid = 22,
  kViewDrawingNoFrame = 23,
  kViewFileNoMarks = 24,
  kViewReliefAndLayers = 25,
  kViewEmpty = 97,
  kViewNone = 253,
  kViewStartUp = 254,
  kViewMainLoop = 255,
  kViewNoWorkArea = 0x80,
};

// Display options (settings section 3, byte 10; loaded with the settings).
inline uint8_t& ScreenOptions = BackgroundFlags;
enum ScreenOptionBits : uint8_t {
  kShowReliefUnder = 0x02,
  kShowScan = 0x04,
  kShowBackground = 0x08,
  kFillCurrentLayer = 0x10,
  kShowPathDirections = 0x20,
  kShowFrameFile = 0x40,
};

// One byte per layer 0 .. 50: 1 shown, 0 hidden; initially all 1.
extern uint8_t LayerVisible[kLayerTableSize];
// The cursor mode the main input loop takes for the view: 132 while a
// picture (relief, scan or background) lies under the drawing, else 0.
extern uint8_t CursorModeForView;
// Set to 1 each time a redraw has drawn the selection.
extern uint8_t SelectionShown;
// 2 while the rotated 3D view is on the screen; a normal redraw clears it.
extern uint8_t View3DShown;
// Counts the redraws of the drawing area, so that XOR marks drawn before a
// redraw are known to be gone.
extern uint32_t ViewRedrawCount;
// Redraws the drawing area with its present content. RedrawCurrentView by
// default; a module may put its own routine here while it runs and put the
// old one back.
extern std::function<void()> RedrawHook;

// Work files this unit draws from (in the working folder).
inline constexpr const char* kHelpLayerFileName = "VekARH0.TMP";
inline constexpr const char* kPreviewFileName = "VekAR2.TMP";
inline constexpr const char* kReliefFileName = "RELAR0.TMR";
inline constexpr const char* kBackgroundFileName = "Hintergr.TMH";

// The display flag byte (settings section 0, byte 103): every redraw passes
// it to DrawElementFile as its option flags.
uint8_t DisplayFlagByte();

// --- Drawing a view ---------------------------------------------------------------

// Draws the drawing area for a view type. Bit 7 of type: the work area is
// left undrawn. Bit 7 of mode: the status line is left alone; the other
// seven bits are the option flags for the element files.
void DrawViewContent(const std::string& name, uint8_t type, uint8_t mode);
// Fits the view to the box, draws the view type and keeps the box for redraws.
void SetViewAndRedraw(const std::string& name, const TBoxRec& box, uint8_t type);
// Draws the view type again in the kept box (or the work area when none is kept).
void RedrawDrawing(const std::string& name, uint8_t type);
// The default redraw hook: the present view type again, status line untouched.
void RedrawCurrentView();

// Relief, scan or background picture under the drawing when shown and
// present (in this order), with their palette and cursor mode; otherwise the
// type's low five bits and the normal colour scheme.
void ChooseViewTypeByContent(uint8_t& type);
// Redraws in the kept box, or shows the work area, with the type chosen by content.
void RequestRedraw(uint8_t type);
void ShowNormalView(const TBoxRec& box, uint8_t type);

// --- Layers ---------------------------------------------------------------------------

// The dot grid, then every visible layer with records in its colour, the
// current layer last; stops at a pending error (Escape). Mode bit 0 draws
// the toolpath layers instead.
void DrawAllLayers(uint8_t mode);
// Help lines, crossing marks, the sign's text lines, then DrawAllLayers.
void DrawLayersWithHelpLines(uint8_t mode);
// The shown toolpath layers (settings section 7) in their layer colours.
void DrawToolpathLayers();
// The same, each with its tool's width; stops at a pending error.
void DrawToolpathLayersWide();

// --- Help lines, marks and path directions -------------------------------------------

// Settings section 1: up to 55 X positions, then up to 55 Y positions; a
// position not above -10000 ends each list; Show non-zero shows them.
#pragma pack(push, 1)
struct THelpLinesRec {
  float X[55];
  float Y[55];
  uint8_t Show;
  uint8_t Snap;
  uint8_t Reserved;
};
// Settings section 37: the crossings the contour check found.
struct TCrossingMarksRec {
  int16_t Count;
  float X[500];
  float Y[500];
};
#pragma pack(pop)
static_assert(sizeof(THelpLinesRec) == 443);
static_assert(sizeof(TCrossingMarksRec) == 4002);

constexpr float kNoHelpLine = -10000.0f;

// A dotted line across the drawing area at world X (vertical) or Y.
void DrawHelpLine(bool vertical, int32_t mode, int16_t colour, float position);
void DrawHelpLines(const THelpLinesRec& record, int32_t mode);
void DrawHelpLinesFromSettings();
void DrawCrossingMarks();
// Arrow heads along the contours of a file, or with marksOnly small squares
// at the points, and node marks at the contour ends.
void ShowPathDirections(const std::string& name, bool marksOnly);

// Deletes the selection (with an undo snapshot) and redraws, or for a large
// drawing only erases the selection from the screen.
void DeleteSelection();

}  // namespace zarn
