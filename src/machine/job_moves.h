// The moves of a job run: job coordinates shifted by centring or copy
// offset, assigned to the machine axes, moved by the zero point and the
// tool length, checked against the machine's Z range, drawn in the preview
// and sent; the speed switching, parking and the mark after each copy.
#pragma once

#include <cstdint>

namespace zarn {

void JobMove(uint8_t rapid, uint8_t top, float x, float y, float z);
// A rapid move in machine coordinates.
void MachineMoveDirect(uint8_t send, float x, float y, float z);
void UseRapidSpeed();
void UsePlungeFeed();
void UseFeedXY();
void ParkMachine();
// The mark after one copy of an array (called at the end of every pass).
void MarkCopy();
void MarkFrame(float x1, float y1, float x2, float y2);
void MarkCorner(float x1, float y1, float x2, float y2);
void MarkPoint(float x1, float y1, float x2, float y2);

}  // namespace zarn
