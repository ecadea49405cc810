// The dialogs and pickers the relief views ask through, so that tests can
// answer them. Defaults: the real ones.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"

namespace zarn {

struct TMenuRec;

struct TReliefViewDialogs {
  std::function<void(TMenuRec&)> RunMenu;
  std::function<void(const std::string& caption, int16_t column, int16_t row, float& value,
                     float min, float max, float step, uint8_t decimals, uint8_t& exit)>
      Spinner;
  // The rotation panel of the drawing views: turn, tilt, mode, exit code,
  // display choice.
  std::function<void(float& turn, float& tilt, int16_t& mode, uint8_t& exit, uint8_t& choice)>
      RotationPanel;
  // The angle panel: turn, tilt, projection, position mode, exit state.
  std::function<void(float& turn, float& tilt, int16_t& projection, uint8_t& mode,
                     uint8_t& exit)>
      AnglePanel;
  std::function<void(TBoxRec& box, uint8_t& ok)> PickWindow;
  std::function<void(const std::string& name, uint8_t type)> Navigator;
  std::function<void(uint8_t type)> PaletteMenu;
  // The picture exports of the current relief.
  std::function<void()> SaveBmp;
  std::function<void()> SaveJpeg;
};
TReliefViewDialogs& ReliefViewDialogs();
void ResetReliefViewDialogs();

}  // namespace zarn
