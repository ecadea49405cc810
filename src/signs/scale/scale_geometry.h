// The scale generator's geometry: the ticks of a straight or circular
// scale at up to five levels, linear or by the arcsine law, their shapes,
// and the number text lines that stand beside the numbered ticks. The same
// routines draw the preview and, with write set, append the ticks and the
// rendered numbers to the current layer file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/element_records.h"
#include "signs/scale/scale_params.h"

namespace zarn {

// The parameters in use and the kind (1 straight, 2 circular).
extern TScaleParamsRec ScaleParams;
extern uint8_t ScaleKind;
// The number texts; allocated while the generator runs.
extern std::unique_ptr<TScaleTextImage> ScaleImage;

inline constexpr int16_t kScalePreviewColour = 13;
// Ticks closer than this count as one.
inline constexpr float kScaleTickTolerance = 0.05f;

// 'J' or 'Y' in either case.
bool ScaleFlagIsYes(char flag);

// The tick's outline in tick coordinates (base at the origin, length along
// +Y): an op-11 record, then op-10 records. Empty for shape 0; false for a
// shape number above 5.
bool BuildTickShape(uint8_t shape, float width, float length, std::vector<TElementRec>& records);

// Generates the scale of the kind with writing on or off, then its texts.
void DrawScale(int16_t colour);
void GenerateScale(bool write, int16_t colour);
void GenerateStraightScale(bool write, int16_t colour);
void GenerateCircularScale(bool write, int16_t colour);
void GenerateStraightArcsineScale(bool write, int16_t colour);
void GenerateCircularArcsineScale(bool write, int16_t colour);

// One tick of a level (1-5) at a base point, turned by angle (radians)
// about the scale origin, with its number line when numbered.
void PlaceScaleTick(int level, char position, bool circular, bool numbered, bool write,
                    int16_t colour, float angle, float baseX, float baseY);

// The number texts: drawn, and with write set rendered into the current
// layer file.
void DrawScaleTexts(int16_t colour, char orientation, bool write, float textOffset);
// Moves a 'H' or 'V' number (anchor and frame) so that it stands beside
// its tick; angle is the tick's direction in radians.
void FitScaleTextToTick(TTextLineRec& line, TTextFrameRec& frame, char orientation,
                        float textOffset);
// The crossing of segment p-q with a-b; false when none.
bool IntersectSegments(TFramePoint p, TFramePoint q, TFramePoint a, TFramePoint b,
                       TFramePoint& crossing);

}  // namespace zarn
