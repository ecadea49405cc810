// The scale, mirror and tilt menu of the relief module (code 1813): one
// operation chosen among scale, reduce, the two mirror modes of each kind,
// the quarter turns and the tilt, with their values in settings section 66.
// With isNew 1 the accepted operation is carried out on the current relief;
// the tilt has a preview of a reduced copy tilted as its angles change.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

struct TReliefRaster;

inline constexpr int16_t kScaleMirrorTiltSection = 66;

#pragma pack(push, 1)
struct TScaleMirrorTiltRec {
  float ScaleX = 1, ScaleY = 1, ScaleZ = 1;  // factors (shown in percent)
  float Reduction = 1;                       // factor (shown in percent)
  float AngleX = 0, AngleY = 0;              // degrees
  uint8_t Spare = 4;
  uint8_t Operation = 1;  // 1 scale, 3 reduce, 5..8 mirror, 9 / 10 turn +-90, 11 tilt
};
#pragma pack(pop)
static_assert(sizeof(TScaleMirrorTiltRec) == 26);

// Code 1813 (isNew 1).
void ScaleMirrorTiltMenu(uint8_t isNew);
// The accepted operation on the current relief, after an undo copy.
void CarryOutScaleMirrorTilt(const TScaleMirrorTiltRec& s);
// The preview dialog: exitCode 3 cancelled, else 2 (the angles taken).
void TiltDialog(float& angleX, float& angleY, uint8_t cosine, uint8_t& exitCode,
                TReliefRaster& source, TReliefRaster& destination);
// RELAR1.TMR for the preview: the current relief resampled by w / m when
// it is larger (m the larger of rows and columns), else copied; false when
// the copy failed.
bool MakeTiltPreviewRelief(int32_t previewWidth);
// The current relief tilted about its X and Y axes (degrees).
void TiltCurrentRelief(uint8_t progress, float angleX, float angleY);
// A typed angle: the number held to -90..90 (0 for no number).
float TiltAngleFromText(const std::string& text);

}  // namespace zarn
