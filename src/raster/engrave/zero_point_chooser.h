// The zero-point chooser: a window with a preview of a job (an element
// file) in which the user picks one of nine reference points of the job's
// frame, or types the coordinates of its lower-left corner, and the file is
// shifted so that the chosen point becomes the origin.
//
// The window's state and its handlers are plain data and functions, so that
// tests drive them as the window's buttons do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn {

// Zero-point codes: the two high bits the row (0x40 bottom, 0x80 middle,
// 0xC0 top), the low six bits the column (12 left, 26 centre, 18 right).
inline constexpr uint8_t kZeroPointTyped = 0;     // "ext": typed coordinates
inline constexpr uint8_t kZeroPointNoChange = 255;  // "Esc"
// The codes of the buttons 1 to 9 ("lo" ... "ur").
inline constexpr uint8_t kZeroPointButtonCodes[9] = {204, 218, 210, 140, 154, 146, 76, 90, 82};

// The preview area inside the preview panel.
inline constexpr int16_t kPreviewAreaWidth = 360;
inline constexpr int16_t kPreviewAreaHeight = 322;
inline constexpr int16_t kLeastPreviewSide = 144;

struct TZeroPointFrame {
  float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// The state of one run of the window.
struct TZeroPointChooser {
  std::string FileName;
  TZeroPointFrame Frame;
  uint8_t Code = kZeroPointTyped;
  float Scale = 1;                  // pixels per mm
  int16_t PaintWidth = kLeastPreviewSide, PaintHeight = kLeastPreviewSide;
  std::string EditX, EditY;         // the "ext" panel's entries
  bool PanelShown = false;
  bool Hint = false;                // the panel shows that an entry is not a number
  bool TimerRunning = false;
  uint32_t TimerStart = 0;
  bool Closed = false;
  TZeroPointFrame Shown;            // the frame after the shift
};
TZeroPointChooser& ZeroPointChooser();

// The code whose reference point lies at the origin (within 0.001 mm), else
// kZeroPointTyped.
uint8_t PresentZeroPointCode(const TZeroPointFrame& frame);
// The frame after the shift of a code; for kZeroPointTyped the typed
// corner (ex, ey).
TZeroPointFrame ShiftedZeroPointFrame(const TZeroPointFrame& frame, uint8_t code, float ex,
                                      float ey);
// Scale and paint box of the preview: the job fitted into 360 x 322
// pixels, each side at least 144; a job without width and height gets
// scale 1.
void LayOutZeroPointPreview(const TZeroPointFrame& frame, float& scale, int16_t& width,
                            int16_t& height);
// The shift that puts the code's reference point at the origin (for the
// typed code: the typed corner minus the frame's).
void ZeroPointShift(const TZeroPointFrame& frame, uint8_t code, float ex, float ey, float& dx,
                    float& dy);

// The handlers of the window. Button 1-9 the point buttons, 10 "ext", 11
// "Esc", 12 "OK", 13 the panel's cancel, 14 the panel's OK.
void ZeroPointFormActivate();
void ZeroPointButtonClick(int16_t button);
// The one-shot repaint of the preview.
void ZeroPointTimer();
// Shifts the file by the chosen code (nothing for "Esc" or a shift below
// 0.001 mm in both directions).
void ApplyZeroPoint();

// Runs the window on the file and applies the choice.
void ShowZeroPointForm(const std::string& fileName);

// The window's input loop, the real one by default (tests replace it with
// a sequence of handler calls).
extern std::function<void()> ZeroPointFormLoop;
void RunZeroPointFormLoop();

}  // namespace zarn
