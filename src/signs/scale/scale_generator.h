// The scale generator: a mode of the sign module with a live preview of
// the scale over the drawing, one side-menu page for straight scales, one
// for circular ones and one for the number texts. It ends by writing the
// scale into the current layer (9901) or by leaving it unwritten (9900,
// 9997); the parameters and texts live on in settings section 4 and in
// the scale work file.
#pragma once

#include <cstdint>

namespace zarn {

inline constexpr int16_t kStraightScalePage = 12;
inline constexpr int16_t kCircularScalePage = 13;
inline constexpr const char* kScalePicture = "M2-Skala.gif";

// The page to show again after the text mode.
extern int16_t ScaleGeneratorPage;

// Runs the mode with the kind (1 straight, 2 circular).
void ScaleGenerator(uint8_t kind);
void RedrawScalePreview();
void RelabelScaleMenu();
void SetScaleKind(int16_t page, uint8_t kind);
// The view commands the mode and its text mode share (1092, 1102, 1105,
// 1106, 1107, 1111), each followed by the preview.
void ScaleViewCommand(int32_t code);
// One command of the mode.
void ScaleGeneratorCommand(int32_t code);
// The spinner step of Length and the angles: the interval of the
// highest-numbered level that is not 0 (1 when none).
float ScaleValueStep();
// The origin from typed text or the pointer (ABSOLUT).
void PlaceScaleOrigin();
inline constexpr int16_t kTextRectangleShape = 5822;
inline constexpr int16_t kTextEllipseShape = 5823;
// Beside the level dialog's shape field.
inline constexpr int16_t kTextShapeHint = 603;
// The level dialog's shape picture: a square box of this many pixels, ink.
inline constexpr int16_t kLevelPreviewSize = 32;
inline constexpr int16_t kLevelPreviewInk = 274;
// The tick shape (0..5) drawn in screen pixels centred in the box.
void DrawTickShapePreview(uint8_t shape, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The level dialog; true when the level changed. F2 on the shape row opens
// the shape menu; the dialog shows the shape as a picture.
bool EditScaleLevel(int level);
// "OK": the ticks and numbers appended to the current layer, code 9901.
void WriteScaleToLayer();

}  // namespace zarn
