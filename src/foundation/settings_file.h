// The settings file: every option of the system in one 66,876-byte image,
// "ZARN.PAR" in the working folder, read whole at start and addressed by
// section number. A 152-byte header comes first, then sections 0 to 80 back
// to back, each of a fixed size. A dialog reads its section, edits it and
// writes it back; the image reaches the disk only with SaveSettings.
//
// Saving is safe: the image is written to "ZARNBak.PAR", read back and
// compared (up to three tries); only an equal read-back is put in place,
// after the old file has been copied to "ZARNAlt.PAR", by one rename over
// "ZARN.PAR". A crash at any moment leaves a complete "ZARN.PAR".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

constexpr int32_t kSettingsSize = 66876;
constexpr int32_t kSettingsHeaderSize = 152;
constexpr int16_t kSettingsSectionCount = 81;  // sections 0 to 80

// The byte size of each section.
inline constexpr std::array<uint16_t, kSettingsSectionCount> kSectionSizes = {
    153,  443, 846, 122, 197, 2862, 12,  107,  31,  256, 256, 256,  256, 256, 8096, 28000, 60,
    49,   217, 51,  256, 560, 4075, 28,  34,   87,  256, 365, 287,  23,  22,  7,    71,    206,
    256,  85,  12,  4002, 160, 256, 512, 512,  117, 81,  443, 420,  262, 11,  21,   256,   256,
    256,  517, 261, 10,  8,   204, 42,  116,  25,  20,  256, 15,   17,  2560, 470, 26,    256,
    162,  1,   160, 6,   4,   256, 200, 1659, 18,  330, 10,  150,  2244};

// The image of the file, byte for byte.
struct TSettingsBlock {
  uint8_t bytes[kSettingsSize];
};
static_assert(sizeof(TSettingsBlock) == kSettingsSize);

// The one settings image of the session. It lives for the whole run; a
// fresh allocation (LoadOrSaveSettings 1) and the release at the end
// (LoadOrSaveSettings 0) leave it all zero.
extern TSettingsBlock SettingsBlock;

// File names in the working folder.
extern const char* const kSettingsFileName;        // "ZARN.PAR"
extern const char* const kSettingsBackupFileName;  // "ZARNBak.PAR", the copy being written
// "ZARNAlt.PAR", the settings before the last save.
extern const char* const kSettingsPreviousFileName;

// 0 for a negative number (the header), 152 plus the sizes of the sections
// before it for 0 to 80, the block size 66876 for any number above 80.
int32_t GetSectionOffset(int16_t section);

// Copy count bytes between a section's place in the image and the caller's
// buffer. The count is not checked against the section's size (callers pass
// the size or less), but nothing is read or written beyond the image: bytes
// of the destination that lie beyond its end read as 0.
void ReadSection(int16_t section, void* destination, uint16_t count);
void WriteSection(int16_t section, const void* source, uint16_t count);

// Start-up: a ZARN.PAR of exactly 66876 bytes is read as it is; a missing
// file or one of any other size is created empty and the image gets the
// defaults of every section. Then the settings are applied to the globals.
void LoadSettings();
// 1: a fresh (zero) image with ZARN.PAR read into it by one block read;
// 0: SaveSettings, then the image is released (cleared).
void LoadOrSaveSettings(uint8_t flag);
// The safe save. False when the read-back never matched: the warning of
// texts 3129 and 3130 has been shown and ZARN.PAR is as it was.
bool SaveSettings();
// The defaults of every section (see settings_defaults.h).
void WriteDefaultSettings();
// Copies values of the image into the program's globals (listed below).
void ApplySettings();

// Test seam: when set, runs on each read-back of a save before the
// comparison, so tests can make a read-back differ.
extern std::function<void(std::vector<uint8_t>&)> SettingsReadBackHook;

// --- Arc steps --------------------------------------------------------------

// Arc and curve resolution of the arc-point generators. ArcStepFactor is
// the wanted steps per radian scale (display settings byte 8), CurveQuality
// the points per curve span (byte 9). ArcStepsMin and ArcStepsMax bound the
// steps per radian; SetArcStepLimits derives them from the curve quality.
extern int16_t ArcStepFactor;
extern uint8_t CurveQuality;
extern float ArcStepsMin;  // initially 12/pi, 24 steps per turn
extern float ArcStepsMax;  // initially 80
// The geometry code spells them ArcResolution, ArcStepMin and ArcStepMax.
inline int16_t& ArcResolution = ArcStepFactor;
inline float& ArcStepMin = ArcStepsMin;
inline float& ArcStepMax = ArcStepsMax;

// ArcStepsMin: 45 degrees steps for quality 3 down to 22 degrees for 7,
// 15 degrees for any other; ArcStepsMax: 10 degrees for 3 and 4 down to
// 0.7 degrees for 70 to 80, 80 steps per radian for any other quality.
// Each value is 180 / (pi * step angle).
void SetArcStepLimits(uint8_t curveQuality);

// --- Output target and contrast colour --------------------------------------

// Section 69: how the machining output leaves, 0 or 1 through the
// export-format menu, 2 through the save command.
uint8_t GetOutputTarget();
void SetOutputTarget(uint8_t target);

// The colour number of marks on the drawing background: 15 on black
// (BackgroundColour 274), else 8.
int16_t GetContrastColour();

// --- The globals ApplySettings fills ----------------------------------------
// They belong to the view, the input poll, the display of element files and
// the editing commands; the settings own their start values, so they are
// defined here, below all of their readers.

// Dot grid: the steps the pointer snaps to (display bytes 0 and 4) and the
// flag set while the grid is shown; the settings switch snapping off.
extern float GridX;  // also called GridStepX
extern float GridY;  // also called GridStepY
extern uint8_t GridActive;  // also called GridSnapOn
// Display flags (byte 10): bit 1 the relief under-layer shown, bit 2 the
// scan, bit 3 the background picture, bit 6 the frame file. Bits 4 and 5
// describe the running state and are cleared when the settings are applied.
extern uint8_t BackgroundFlags;
// Brightness of pictures shown through the palette ramp (byte 11): 1 to 10,
// negative for the inverted picture.
extern int16_t PictureBrightness;
// Ask before editing a file that holds depth points (byte 82) or tool and
// header records (byte 83); show the selection handles (byte 84).
extern uint8_t Ask3DPointsOption;
extern uint8_t AskToolRecordsOption;
extern uint8_t ShowHandles;
// The work area (bytes 14 to 31) and its margins (bytes 32 to 49, laid out
// like a box: byte 0 the margin display flags, then left, bottom, right and
// top as percentages).
extern TBoxRec WorkArea;
extern TBoxRec WorkMargins;
// Radius in mm of the tool circle at the cursor (byte 53) and the same in
// pixels at the current view scale.
extern float ToolRadius;
extern uint16_t ToolRadiusPx;
// Pixels per mm of the view; the view transform sets it on every fit.
extern float ScaleX;
// Half side in pixels of the square drawn with the tool circle, also the
// catch radius of the constructions (byte 57).
extern uint16_t ToolBoxHalfSize;
// The layer the constructions snap points to (bytes 58-59): -2 the
// selection, -1 the current layer, else a layer number.
extern int16_t SnapLayerSelector;
// 1 side menu only, 2 tab menu, 3 both (byte 63).
extern uint8_t LayoutMode;
// Relief heights are shown with the Z offset added (byte 81).
extern uint8_t ZWarning;
// The drawing layer the relief module works on (bytes 88-89).
extern int16_t ReliefDrawingLayer;
// Symbols at zero-length steps of the element display (byte 102): 0 none,
// 1 plunge symbols for 2D steps, 2 also for 3D steps.
extern uint8_t PointSymbolMode;
// Points snap to the help lines: both flags of section 1 (bytes 440, 441).
extern uint8_t HelpLineSnapActive;
// Element display limits of section 0: the pixel range for the fast route
// (bytes 95-98) and the most points of one device polyline or pen-up run
// (bytes 99-102).
extern int32_t FastPathPixelLimit;
extern int32_t PolylineRunLimit;
// The language of the texts and menus (section 0, bytes 151-152).
extern int16_t LanguageIndex;

}  // namespace zarn
