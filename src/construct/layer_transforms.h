// Whole-layer transformations of the drawing: mirroring (with the contours
// reversed so that outlines keep their sense of rotation), resizing to a
// measured width or height, distorting, scaling by a percentage or by
// separate axis factors, and shifting. Each works on the current layer or,
// in all-layers mode, on every drawing layer, and keeps the text lines of
// the sign in step where they can follow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"

namespace zarn {

// The number and text the calling menu prepared for the session log; the
// commands append " . " and their values.
extern uint16_t LayerLogNumber;
extern std::string LayerLogText;

// Texts.
constexpr uint16_t kTextSizeRefused = 58;
constexpr uint16_t kTextNotReversed = 76;
constexpr uint16_t kTextWriteFailed = 8;

// The extents of the current layer (with the text lines of that layer),
// and of all visible layers (with all text lines; the work area when there
// is nothing).
void CurrentLayerExtents(bool withTextLines, TBoxRec& box);
void AllLayersExtents(bool withTextLines, TBoxRec& box);
// The drawing layer files the layer commands work on.
std::vector<std::string> ScopeLayerFiles(bool allLayers);
// `change` (a whole-file change of element_file_utils.h) on each existing
// file in turn. Stops at the first that fails (text 8 shown): that file
// and those after it stand as they were, and the result is false.
[[nodiscard]] bool ChangeEachFile(const std::vector<std::string>& files,
                                  const std::function<bool(const std::string&)>& change);

// Makes every contour of the file run the other way; records other than
// contour points stay where they are. False when the file could not be
// written whole (error 8 shown); a contour with depth points shows error 76.
bool ReverseContoursInPlace(const std::string& name);

// The contours reversed in memory (the same rules).
std::vector<TElementRec> ReversedContours(const std::vector<TElementRec>& records,
                                          bool& hadDepthPoints);

// Two points picked with the mouse, each snapped to the nearest element
// point of the current layer (scope 0), the visible layers (1) or the
// selection (2) and marked; exit 2 when both were given, else 3.
void PickTwoPoints(TProfilePointRec& first, TProfilePointRec& second, uint8_t scope,
                   uint8_t& exit);

void MirrorDialog();
// Bits 0-1 the mirror kind (2 X, 3 Y), bit 3 all layers, bit 4 reverse the
// contours afterwards, bit 5 redraw only the current layer, bit 6 about the work area.
void MirrorLayers(uint8_t flags);
// Low three bits: 1 new width, 2 new height, 4 distort in X, 5 distort in Y,
// 6 distort X by percentage; bit 3 all layers.
void ScaleLayersByMeasure(uint8_t mode);
// The new size; false when cancelled.
bool NewSizeDialog(uint8_t kind, float measured, const std::string& picture, float& size);
void ScalePercentCommand();  // code 400
void ScaleLayersPercent(bool allLayers);
void ScaleAxesCommand();     // code 401
void ScaleLayersXYZ(bool allLayers);
// Kind 1 by typed X and Y, kind 2 to a typed reference position of the
// lower-left corner; bit 3 all layers.
void ShiftLayers(uint8_t mode);
// The move dialog for a box: option 1 asks the shift itself (from 0), option
// 2 the new position of the box's lower-left corner, with the box and the
// corner marked while it asks. shift gets dX and dY; exitCode 3 when
// cancelled (shift is then 0).
void AskShift(const TBoxRec& box, uint8_t option, TProfilePointRec& shift, uint8_t& exitCode);

// The record-level scalings (exposed for their callers' checks): every
// record of the file scaled about the origin.
void ScaleFileAboutOrigin(const std::string& name, float p);
void ScaleFileAxes(const std::string& name, float fx, float fy, float fz);
// The factors of the axis scaling held to 0.001 .. 1000.
float LimitAxisFactor(float f);

}  // namespace zarn
