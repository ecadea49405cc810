// The frame of the drawing area, drawn before any drawing: the background,
// millimetre rulers along the top and left edges, the layer list, the dot
// grid the pointer snaps to, and the work area (the job's material) filled,
// outlined and optionally ruled, with its margin frame, centre lines, origin
// mark and the frame file.
//
// WorkArea, WorkMargins, GridX, GridY and GridActive are loaded with the
// settings and defined there (settings_file.h); this unit draws them and
// stores the work area back.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/settings_file.h"

namespace zarn {

// --- Colours of the colour scheme ------------------------------------------------
// The colour scheme sets them; the frame only reads them (0x00BBGGRR).

// Fill of the drawing area (the drawing-area colour of the UI colours).
extern uint32_t BackgroundRGB;
// Band behind the ruler ticks and labels.
extern uint32_t RulerBackgroundRGB;
// Background of the layer-list column.
extern uint32_t LayerListBackgroundRGB;
// 1: the work area gets its dotted grid of ruler lines.
extern uint8_t ShowDottedGrid;

// The module loop that runs: 0 the drawing, 1 the relief module, 3 the
// sign editor, others further modules. Each module loop sets it.
extern int16_t ModuleMode;

// --- Frame ----------------------------------------------------------------------------

// Background, right border, rulers and layer list.
void ClearDrawingArea();
// Rulers (when shown and ScreenLeft > 0) and the layer list (when shown).
void DrawScreenPanels();
void DrawHorizontalRuler();
void DrawVerticalRuler();

// The ruler step for a scale in pixels per mm: the largest of 1, 2, 5 times
// a power of ten not above the length of 96 pixels (decimals 0), or, below
// 1 mm, the smallest such step not below it with its decimals.
struct TRulerStep {
  float step;
  int16_t decimals;
};
TRulerStep RulerStep(float scale);
// Right-aligned in 10 characters with the decimals, trailing zeros and a
// bare point removed when decimals > 0, then the leading blanks removed.
std::string FormatRulerNumber(float value, int16_t decimals);

// The dot grid of GridX by GridY over the view; sets GridActive.
void DrawGridDots();

// --- Work area --------------------------------------------------------------------------

void FillWorkArea();
// The dotted ruler grid inside the filled rectangle (x1, y1)-(x2, y2).
void DrawWorkAreaGrid(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The four margins in mm: Min.X left, Min.Y bottom, Max.X right, Max.Y top.
TBoxRec ComputeMargins();
void DrawWorkAreaFrame(bool full);
// FillWorkArea when full, then DrawWorkAreaFrame(full).
void DrawWorkArea(bool full);
// Writes WorkArea and WorkMargins into display settings bytes 14-49 and
// rebuilds the window title.
void SaveWorkArea();

}  // namespace zarn
