// The relief information window: size, cells, dimensions, corners and cell
// sizes of a relief file, with an optional "Abbruch" button. One window at
// a time; the relief tools open it without waiting and close it when they
// finish.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

void ShowReliefInfo(const std::string& name, bool withButton);
void ShowCurrentReliefInfo(uint8_t withButton);
void CloseReliefInfo();
// Relief code 1750: the window of the current relief until the button or
// the right mouse button is pressed; without a relief error text 42.
void ReliefInfoCommand();

}  // namespace zarn
