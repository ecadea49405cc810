// The engraved 3D line ("LINGRA", relief module commands 1742 and 1743): a
// line drawn point by point, freehand or as a spline through control
// points, every point at its own depth ZAkt set while drawing (F3/F4, "="
// and ">", the mouse wheel). The profile hangs from the line and is swept
// along it. The tool settings live in settings section 28.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

struct TMenuRec;
struct TWindowRec;

// Settings section 28 as this tool reads and writes it.
struct TEngravedLineSettings {
  std::string Profile;
  uint8_t Mode = 5;
  uint8_t EndShape = 1;   // 1 round ends
  uint8_t InputKind = 1;  // 1 positions, 2 freehand, 3 spline
  float ZAkt = 0, ZMax = 1, ZMin = 0, ZStep = 0.1f, LevelStep = 1.0f / 256, FreeZ0 = 0, FreeZ1 = 0;
};
void ReadEngravedLineSettings(TEngravedLineSettings& s);
void WriteEngravedLineSettings(const TEngravedLineSettings& s);

// Key codes 61 (F3, "=") and 62 (F4, ">") raise or lower ZAkt by the step
// within Z minimum and Z maximum; true when the key was one of them.
bool StepEngravedDepth(TEngravedLineSettings& s, uint8_t key);
// The status note "Depth= 1.50 Step= 0.25".
std::string EngravedDepthNote(float zAkt, float zStep);
// The gauge of the depth panel: the filled pixels of its 14.
int32_t EngravedGaugePixels(float zAkt, float zMax);

// One point of the input with its depth: op 10 given, 0 cancelled (right
// click or Esc; the point is still where the mouse was); ZAkt may change.
struct TDepthPoint {
  uint8_t Op = 0;
  float X = 0, Y = 0;
};

// The interactive steps, replaceable by tests: the point input with the
// depth panel, the menu run, the depth dialog's fields, the freehand stroke
// into a file and its depth ramp (false ends the input).
struct TEngravedLineRoutines {
  std::function<TDepthPoint(const std::string& prompt, bool rubberBand, float lastX, float lastY,
                            TEngravedLineSettings& s)>
      PointWithDepth;
  std::function<void(TMenuRec& menu)> RunMenu;
  // Edits Z maximum, ZAkt and Z step; false when cancelled.
  std::function<bool(float& zMax, float& zAkt, float& zStep, float zMin, float heightStep)>
      DepthFields;
  std::function<void(const std::string& file)> Freehand;
  std::function<bool(const std::string& file)> DepthRamp;
  std::function<void(std::string& name)> ChooseProfile;
};
TEngravedLineRoutines& EngravedLineRoutines();
void ResetEngravedLineRoutines();

// Code 1742: the settings menu "LINE - Grav".
void EngravedLineSettingsMenu();
// Draws the profile into the preview panel: a ".PLI" name from the
// project, any other as a standard profile.
void ShowEngravedProfile(const std::string& profile, const TWindowRec& panel);
// The depth dialog of the settings menu.
void EngravedLineParameterDialog(TEngravedLineSettings& s);
// Code 1743: draws a new line and creates its object.
void EngravedLineInputCommand();
// The spline records (op 11, op 12 and op 10 at the first control point,
// then per segment its points as op 12 and its end control point as op 10)
// through the control points; fewer than four give the first point only.
std::vector<TElementRec> EngravedSplineRecords(const std::vector<TElementRec>& controls,
                                               uint16_t subdivisions);
// Rebuilds the curve of the selection from its move-to and control points.
void SplineFromControlPoints();
// A "#" name (or none) is a standard profile, any other a file of the
// project.
void ResolveEngravedProfileName(std::string& name);
// Removes every control point (op 10) from the selection.
void DropControlPoints();
// The recompute of object n (its outline in the selection).
void RecomputeEngravedLine(int32_t n);

}  // namespace zarn
