// A picked contour turned into a wide line: n parallel strokes spread
// evenly across a width, joined into one zig-zag path that runs along the
// first stroke, back along the second, and so on. Stroke 1 lies farthest to
// the left of the contour's direction, stroke n farthest to the right.
//
// Work files: "VekAR1.TMP" the picked contour and then the base on the
// right side, "VekAR2.TMP" the base on the left side, "VekAR3.TMP" each new
// offset, "VekAR4.TMP" all strokes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zarn {

// The wide-line fields of settings section 0 (153 bytes).
constexpr int16_t kWideLineSection = 0;
constexpr uint16_t kWideLineSectionSize = 153;
constexpr size_t kWideLineWidthAt = 4;   // f32, 0.2 to 50
constexpr size_t kWideLineCountAt = 8;   // u16, 2 to 50
constexpr size_t kWideLineGapAt = 10;    // f32, 0.01 to 99.999 (the shortening gap)
constexpr uint16_t kMaxStrokes = 50;

struct TWideLineSettings {
  float Width = 0;
  uint16_t Strokes = 0;
  float Gap = 0;
};
// The three fields of section 0; the stroke count held to 2..50, so a
// damaged settings file cannot give a division by zero.
TWideLineSettings ReadWideLineSettings();
void WriteWideLineSettings(const TWideLineSettings& s);

// The records of stroke k (1-based) in "VekAR4.TMP": First to End - 1.
struct TStrokeRange {
  int32_t First = 0;
  int32_t End = 0;
};
extern std::array<TStrokeRange, kMaxStrokes + 2> StrokeTable;

// Command 624: the dialog of the three fields.
void WideLineSettings();
// Command 625: pick a contour and replace it by the strokes.
void WideLineStrokes();
// c passes, each adding the offset of the right base by -q as stroke b
// (counting up) and of the left base by +q as stroke a (counting down).
void OffsetStrokePairs(int c, int a, int b, float q);
// Appends strokes 1 to n to the current layer file as one path; false when
// it could not be written whole (text 8 shown, the layer as it was).
bool WriteZigZagPath(int n);

}  // namespace zarn
