// The milled-track simulation: a tool mark runs along the paths of a
// toolpath file at a speed derived from the feed in the file, leaving a
// track as wide as the tool at its depth or a thin line, optionally over
// the relief the paths mill. Waits go through the program clock.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

// Settings section 3 words of the options.
inline constexpr size_t kTrackOptionByte = 110;
inline constexpr size_t kRapidOptionByte = 112;
inline constexpr size_t kReliefOptionByte = 114;
inline constexpr size_t kReliefResolutionByte = 116;  // 0..5
inline constexpr size_t kRenderOptionByte = 118;

// Piece length (mm) of a feed: F x 0.1 / 0.06.
double FeedToSpeed(double feed);
// The wait of a piece in ms: L / F x 0.06 x 1000, at most 5000; 0 below 0.5.
double SimulationPause(double length, double feed);
// Pieces of a move: trunc(L / s) + 1.
int32_t SimulationPieces(double length, double feed);
// The resolution option after item 5: one lower, from 0 back to 5.
int16_t NextTrackResolution(int16_t resolution);

struct TSimulation {
  float X = 0, Y = 0, Z = 0;
  uint8_t LastOp = 11;
  TToolRec Tool{};
  float ToolWidth = 0;
  float Feed = 1, Plunge = 0;
  int16_t Colour = 12;
  bool FirstMove = true;
  bool Stop = false;
  bool Track = false;
  bool Rapid = false;
  float SpeedFactor = 1.0f;
  int32_t Dropped = 0;  // moves left out for a target not finite or far beyond the work area
  // The mark on the screen: shown, and the centre and radius it was drawn
  // with (the tool's width may change while it is shown).
  bool MarkShown = false;
  int32_t MarkX = 0, MarkY = 0, MarkR = 0;
};

// One move to the target, cut into pieces with a wait after each. A target
// that is not finite or lies orders of magnitude beyond the work area is
// left out (counted in Dropped); a move longer than any inside the work
// area is cut into no more pieces than such a move.
void SimulateSegment(TSimulation& s, uint8_t op, int16_t colour, bool track, float feed,
                     float x, float y, float z);
// The XOR circle around the position as wide as the tool; when one is shown
// it is erased instead, where and as large as it was drawn.
void DrawToolMark(TSimulation& s);
void SimulateToolpathFile(const std::string& fileName, int16_t colour, bool track, bool rapid,
                          bool render, int16_t resolution, bool reliefBackground,
                          float speedFactor);
// Main dispatcher 1003.
void MilledTrackMenu(const std::string& fileName);

}  // namespace zarn
