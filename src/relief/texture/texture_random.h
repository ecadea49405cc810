// The pseudo-random generator of the relief textures: a 32-bit state s,
// each draw s := s x 134775813 + 1 (mod 2^32), returning s / 2^32. A seed
// above 0 sets the state; otherwise the clock's ticks do, read through a
// routine that tests replace. Nothing else draws from it between a seed
// and the texture that uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zarn {

// The state; kept here so that the textures' inner loops draw inline.
inline uint32_t TextureRandomStateWord = 1;

// A seed above 0 becomes the state, any other the clock's ticks.
void SeedTextureRandom(int32_t seed);
inline void SetTextureRandomState(uint32_t state) { TextureRandomStateWord = state; }
inline uint32_t TextureRandomState() { return TextureRandomStateWord; }
// The next state.
inline uint32_t NextTextureRandomState() {
  TextureRandomStateWord = TextureRandomStateWord * 134775813u + 1u;
  return TextureRandomStateWord;
}
// The next value, uniform in [0, 1).
inline double TextureRandom() { return double(NextTextureRandomState()) / 4294967296.0; }
// A whole number from 0 to n - 1 (0 for n below 2): Trunc(value x n).
inline int32_t TextureRandomBelow(int32_t n) {
  if (n < 2) return 0;
  return int32_t((uint64_t(NextTextureRandomState()) * uint64_t(n)) >> 32);
}

// The n states that follow `state`, in order, as the draws would make
// them, eight at a time: lane j starts j + 1 steps ahead and each lane
// jumps eight steps (x a^8 + c (a^7 + ... + 1)). The textures' inner
// loops read the draws from memory instead of waiting on each step.
void FillTextureDraws(uint32_t state, uint32_t* out, size_t n);

// The clock that seeds the generator (platform::TickCount unless a test
// installs its own); ResetTextureRandomClock puts the platform's back.
std::function<uint32_t()>& TextureRandomClock();
void ResetTextureRandomClock();

}  // namespace zarn
