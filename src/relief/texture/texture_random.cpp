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

void SeedTextureRandom(int32_t seed) {
  TextureRandomStateWord = seed > 0 ? uint32_t(seed) : TextureRandomClock()();
}

}  // namespace zarn
