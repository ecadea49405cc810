// The area-clearing command: a spiral, concentric circles or radial strokes
// around a centre, a pattern over the work area (zig-zag lines, rectangular
// spirals, spirals with rounded corners) or the work area's outline, laid
// into the current layer as drawing elements. The values live in settings
// section 5 from run to run.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int16_t kClearingSection = 5;

// The clearing fields of settings section 5 (byte offsets in brackets).
struct TClearingValues {
  char Mode = 'H';         // [44] pattern letter, shared by the three work-area patterns
  float Margin = 0;        // [45]
  float Step = 1;          // [49]
  float CornerRadius = 1;  // [53]
  char Frame = 'N';        // [57] 'J' a frame after the lines
  float CentreX = 0;       // [58]
  float CentreY = 0;       // [62]
  float FirstRadius = 0;   // [66]
  float LastRadius = 0;    // [70]
  float RadialStep = 1;    // [74]
  float AngleStep = 0;     // [82] degrees
  char FullCircles = 'N';  // [86] 'J' full circles at the spiral's ends
};
TClearingValues ReadClearingValues();
// Writes the fields back; the other bytes of the section stay as they are.
void WriteClearingValues(const TClearingValues& v);

// The three own dialogs of the work-area patterns.
enum ClearingDialogKind : uint8_t {
  kClearRectangle = 4,    // mode, margin, step, frame
  kClearArcSpiral = 5,    // mode, margin, step, corner radius
  kClearCornerSpiral = 6  // mode, step
};
// Runs the dialog over the values; true on OK (section 5 then written).
bool ClearingModeDialog(uint8_t kind, TClearingValues& v);
// The label a dialog shows for a mode or frame letter.
std::string ClearModeLabel(char letter);
// The letters a dialog's mode row accepts.
std::string ClearingModeLetters(uint8_t kind);

// The seven items of the command, each with its dialog.
void SpiralClearing();
void CircleClearing();
void RadialClearing();
void ArcSpiralClearing();
void CornerSpiralClearing();

// Command 855.
void AreaClearingCommand();

// The angle step the spiral item passes: degrees in radians, negated when
// the spiral runs inwards (first radius not below the last).
float SpiralAngleStep(const TClearingValues& v);

}  // namespace zarn
