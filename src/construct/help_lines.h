// Help lines: vertical and horizontal guide lines over the drawing, kept in
// settings section 1 (THelpLinesRec), the help-line menu and its commands,
// and the snapping of points to help lines and to element points that every
// interactive point input uses.
//
// All distances are in millimetres; "n pixels" means n divided by the view
// scale (ScaleX). A snap result is a 9-byte point whose op byte is 10 when
// it was snapped and 0 when it was not.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "drawing/selection.h"
#include "ui/view_content.h"

namespace zarn {

// How far a help line reaches, in pixels (a line exactly this far does not catch).
constexpr float kHelpLineReachPixels = 10.0f;
// The lists hold at most this many lines for the commands (the search reads all 55).
constexpr int kHelpLinesUsed = 50;
constexpr int kHelpLineSlots = 55;
// Snap-layer selector of the selection file.
constexpr int16_t kSnapSelection = -2;
constexpr int16_t kSnapCurrentLayer = -1;

// Texts.
constexpr uint16_t kTextVerticalLinePrompt = 1135;
constexpr uint16_t kTextHorizontalLinePrompt = 1136;
constexpr uint16_t kTextHelpLinesFull = 1137;
constexpr uint16_t kTextHelpLinesHidden = 1147;
constexpr uint16_t kTextHelpLineMenuTitle = 1138;

// --- Snapping ----------------------------------------------------------------------------

// The nearest X line to the point's X and Y line to its Y, each strictly
// closer than the limit (ties go to the lower index); found lines replace
// the point's X or Y and set its op to 10. dx and dy are the distances
// found (the limit when none).
void NearestHelpLines(const THelpLinesRec& lines, TProfilePointRec& point, float& dx, float& dy,
                      float limit);
// NearestHelpLines with the 10-pixel limit while HelpLineSnapActive is set.
void SnapToHelpLines(TProfilePointRec& point);
// Whether MouseWorld lies within 10 pixels of a help line that is shown and snapping.
bool IsNearHelpLine();
// The op-10, -11 or -12 record of the file nearest to the point whose X and
// Y each lie within r and whose squared distance is below 2 r^2; the point
// takes its X, Y and op 10 when one was found.
void NearestElementPoint(const std::string& fileName, TProfilePointRec& point, float r);
// Element snapping with the snap radius (ToolBoxHalfSize pixels; 0 is off):
// -2 the selection, -1 the current layer, 0 to 50 that layer, else nothing.
void SnapToLayerPoint(TProfilePointRec& point, int16_t layer);
// The nearer of the help-line and the element-point candidates (a tie goes
// to the element point); its op (10) is returned, 0 when neither snapped.
uint8_t SnapPointToLayer(TProfilePointRec& point, int16_t layer);
// SnapPointToLayer with every negative selector meaning the selection.
uint8_t SnapPoint(TProfilePointRec& point, int16_t layer);
// The point becomes MouseWorld, snapped to the snap layer.
void SnapMousePoint(TProfilePointRec& point);
// The point becomes MouseWorld, snapped to element points of the snap layer
// only (a negative snap layer is the current layer).
void SnapMouseToLayerPoint(TProfilePointRec& point);
// One status-line input step, then MouseWorld snapped to the snap layer
// (also called InputStepSnapped).
uint8_t SnapInputStep(std::string& text);
// The same, with MouseWorld held horizontal or vertical to the reference
// point while Shift is down (also called InputStepAxisLock).
uint8_t SnapInputStepAxis(const TProfilePointRec& reference, std::string& text);
// Help lines catch MouseWorld while element snapping is off.
void SnapMouseToHelpLines();
// Shifts the box (keeping its size) so that its nearest reference (upper-
// right corner, centre, lower-left corner, in that order on ties) lies on
// a help line, X and Y independently.
void SnapBoxToHelpLines(TBoxRec& box);

// --- The record ----------------------------------------------------------------------------

void ClearHelpLines(THelpLinesRec& lines);
// Appends to the X list (vertical) or the Y list; false when 50 are in use.
bool AddHelpLine(bool vertical, float position, THelpLinesRec& lines);
// The nearer of the nearest X line and the nearest Y line (the Y line unless
// the X distance is smaller); false when both lists are empty.
bool FindNearestHelpLine(const TProfilePointRec& point, float& position, bool& vertical,
                         int& index);

// --- Commands ------------------------------------------------------------------------------

// Drags a line; true when it was placed (position set; -10000 when a
// deletable line was deleted with "S").
bool DragHelpLine(float& position, bool deletable, bool vertical);
void NewHelpLine(bool vertical);
void MoveHelpLine();
void AddFrameHelpLines();
void AddCrossHelpLines();
void EditHelpLines(uint8_t viewType, bool redraw);
// Action: low byte 0 the menu, 1 a new horizontal line, 2 a new vertical
// line, 3 moving a line; bit 8 suppresses the redraws.
void HelpLineCommand(uint16_t action, uint8_t viewType);
// Codes 1695-1698: HelpLineCommand(action, 2).
void HelpLineMenu(uint16_t action);

}  // namespace zarn
