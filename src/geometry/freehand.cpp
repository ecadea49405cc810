/*
 * Records the mouse path from the button press to its release as one contour of a move followed by
 * draws. The path also ends when it returns to its start after having left it, and is then closed
 * exactly on that point. The track grows in memory, is saved and redrawn from the file, and only
 * then can arc fitting replace that file with a smoothed one.
 */
#include "geometry/freehand.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/ram_file.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/arc_fitting.h"
#include "platform/canvas.h"
#include "ui/element_display.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/world_view.h"

namespace zarn {

int16_t SketchColour = 15;
std::function<void(TProfilePointRec&)> HelpLineSnapHook;

namespace {

// Both mouse coordinates at this value mean there is no usable position, and no track is begun.
constexpr float kNoCursorPoint = -9999.999f;
constexpr uint8_t kFitMode = 135;  // points re-stepped, no progress bar
constexpr float kFitRadius = 10000.0f;
constexpr float kFitTolerancePixels = 2.0f;

}  // namespace

// Waits for a button, then polls until it is released or the line closes. Without a usable start
// position the track stays empty and the save still runs.
void SketchFreehand(const std::string& fileName, uint8_t flags, bool& closed) {
  closed = false;
  std::vector<TElementRec> track;
  ClearStatusLine();
  WriteStatusLine(1, GetText(int16_t(kTextSketchPrompt), -39), kStatusWhite, kStatusBlack);
  do {
    PollInput();
  } while (MouseButtonState == kButtonNone);

  const float scale = ScaleX > 0.0f ? ScaleX : 1.0f;
  if (MouseWorld.X != kNoCursorPoint || MouseWorld.Y != kNoCursorPoint) {
    HideCursor();
    const TProfilePointRec start = MakeProfilePointRec(kOpMove, MouseWorld.X, MouseWorld.Y);
    track.push_back(MakeElementRec(kOpMove, start.X, start.Y, 0));
    TProfilePointRec last = start;
    bool wasAway = false;
    for (;;) {
      PollInput();
      if (ToolBoxHalfSize == 0 && HelpLineSnapHook) HelpLineSnapHook(MouseWorld);
      // The reach is set in pixels and divided by the scale, so it looks the same at each zoom: 8
      // pixels at a scale of 4 give 2 drawing units.
      const float reach = std::max(float(ToolBoxHalfSize), kSketchLeastReach) / scale;
      const float away = std::hypot(MouseWorld.X - start.X, MouseWorld.Y - start.Y);
      bool reached = false;
      if (away >= reach) {
        // The track starts inside the reach, so only a return after leaving it may close the line.
        wasAway = true;
      } else if (wasAway) {
        MouseWorld.X = start.X;
        MouseWorld.Y = start.Y;
        reached = true;
      }
      // A resting mouse adds no records.
      if (!SamePoint(MouseWorld, last)) {
        track.push_back(MakeElementRec(kOpDraw, MouseWorld.X, MouseWorld.Y, 0));
        if (flags & kSketchDraw) {
          HideCursor();
          SetColorMode(platform::kRop2CopyPen, SketchColour);
          MoveToWorld(last.X, last.Y);
          LineToWorld(MouseWorld.X, MouseWorld.Y);
          ResetWriteMode();
        }
        last = MakeProfilePointRec(kOpDraw, MouseWorld.X, MouseWorld.Y);
      }
      if (reached) {
        closed = true;
        break;
      }
      // Tested after the point is stored, so the position at the release still belongs to the
      // track.
      if (MouseButtonState == kButtonNone) break;
    }
  }

  TElementArray records;
  AllocElementArrayN(records, int32_t(track.size()));
  for (size_t i = 0; i < track.size(); ++i) records.Records[i] = track[i];
  uint32_t written = 0;
  SaveElementArray(fileName, records, written);
  MouseButtonState = kButtonNone;
  HideCursor();
  ClearStatusLine();
  DrawElementFile(fileName, platform::kRop2CopyPen, SketchColour, 0);
  if ((flags & kSketchFitArcs) && track.size() > 1) {
    FitArcs(fileName, kSketchFitFile, kFitMode, float(2 * std::numbers::pi),
            kFitTolerancePixels / scale, kFitRadius);
    // If the fit left no file, the raw track stays as the result.
    if (FileExists(kSketchFitFile)) RenameWorkFile(kSketchFitFile, fileName);
  }
}

}  // namespace zarn
