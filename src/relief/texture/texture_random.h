// The pseudo-random generator of the relief textures: a 32-bit state s,
// each draw s := s x 134775813 + 1 (mod 2^32), returning s / 2^32. A seed
// above 0 sets the state; otherwise the clock's ticks do, read through a
// routine that tests replace. Nothing else draws from it between a seed
// and the texture that uses it.
#pragma once

#include <cstdint>
#include <functional>

namespace zarn {

// A seed above 0 becomes the state, any other the clock's ticks.
void SeedTextureRandom(int32_t seed);
void SetTextureRandomState(uint32_t state);
uint32_t TextureRandomState();
// The next value, uniform in [0, 1).
double TextureRandom();
// A whole number from 0 to n - 1 (0 for n below 2).
int32_t TextureRandomBelow(int32_t n);

// The clock that seeds the generator (platform::TickCount unless a test
// installs its own); ResetTextureRandomClock puts the platform's back.
std::function<uint32_t()>& TextureRandomClock();
void ResetTextureRandomClock();

}  // namespace zarn
