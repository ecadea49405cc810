/*
 * Edits the caller's height in place through a spinner and discards its exit code.
 */
#include "relief/texture/pending_relief_texture.h"

#include "ui/spinners.h"

namespace zarn {

void InputHeightOrPick(const std::string& caption, float& height, int16_t column, uint8_t) {
  uint8_t exit = 0;
  AskRealSpinner(caption, column, height, -9999.0f, 9999.0f, 0.1f, exit);
}

}  // namespace zarn
