/*
 * Seeds the textures' generator and computes runs of its states in bulk, without moving the shared
 * state word on.
 */
#include "relief/texture/texture_random.h"

#include "platform/clock.h"

namespace zarn {

std::function<uint32_t()>& TextureRandomClock() {
  static std::function<uint32_t()> clock = [] { return platform::TickCount(); };
  return clock;
}

void ResetTextureRandomClock() {
  TextureRandomClock() = [] { return platform::TickCount(); };
}

void FillTextureDraws(uint32_t state, uint32_t* out, size_t n) {
  constexpr uint32_t kA = 134775813u;
  uint32_t lanes[8];
  // After eight rounds these hold eight steps as one multiplication and one addition; two rounds
  // would give a * a and a + 1.
  uint32_t jumpA = 1, jumpC = 0;
  for (int j = 0; j < 8; ++j) {
    state = state * kA + 1u;
    lanes[j] = state;
    jumpC = jumpC * kA + 1u;
    jumpA *= kA;
  }
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    for (int j = 0; j < 8; ++j) {
      out[i + size_t(j)] = lanes[j];
      lanes[j] = lanes[j] * jumpA + jumpC;
    }
  // Fewer than eight draws remain, and the lanes already hold them.
  for (int j = 0; i < n; ++i, ++j) out[i] = lanes[j];
}

void SeedTextureRandom(int32_t seed) {
  TextureRandomStateWord = seed > 0 ? uint32_t(seed) : TextureRandomClock()();
}

}  // namespace zarn
