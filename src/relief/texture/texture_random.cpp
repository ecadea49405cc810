#include "relief/texture/texture_random.h"

#include "platform/clock.h"

namespace zarn {

namespace {

uint32_t state = 1;

}  // namespace

std::function<uint32_t()>& TextureRandomClock() {
  static std::function<uint32_t()> clock = [] { return platform::TickCount(); };
  return clock;
}

void ResetTextureRandomClock() {
  TextureRandomClock() = [] { return platform::TickCount(); };
}

void SeedTextureRandom(int32_t seed) {
  state = seed > 0 ? uint32_t(seed) : TextureRandomClock()();
}

void SetTextureRandomState(uint32_t s) { state = s; }

uint32_t TextureRandomState() { return state; }

double TextureRandom() {
  state = state * 134775813u + 1u;
  return double(state) / 4294967296.0;
}

int32_t TextureRandomBelow(int32_t n) {
  if (n < 2) return 0;
  return int32_t(TextureRandom() * n);
}

}  // namespace zarn
