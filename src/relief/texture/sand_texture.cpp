#include "relief/texture/sand_texture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// _m_prefetchw: clang declares it here only.
#include <x86intrin.h>
#endif

#include "drawing/drawing_layers.h"
#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "machining/property_store.h"
#include "machining/texture_properties.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/distance_field_rows.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/model/raster/scan_fill.h"
#include "relief/texture/texture_kind_support.h"
#include "relief/texture/texture_random.h"
#include "ui/picture_menus.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/world_view.h"

namespace zarn {

namespace {

// The grey of the dot that marks a grain on the screen.
constexpr uint8_t kGrainDotGrey = 7;

// Round (halves to even) held to the counts of a cell, without the call
// that nearbyint costs in the loop over every cell: adding and taking away
// 1.5 x 2^52 leaves the value rounded in the default rounding mode.
int16_t RoundedCount(double v) {
  constexpr double kShift = 6755399441055744.0;
  v = std::clamp(v, -32766.0, 32767.0);
  return int16_t((v + kShift) - kShift);
}

int32_t RoundedDensity(float density) { return int32_t(std::nearbyint(density)); }

TConstructionKind SandKind(TSandProps& p) {
  TConstructionKind kind;
  kind.Row = FindReliefKind(kKindSand);
  kind.Title = GetText(2125, -39);
  kind.Shape = kShapeClosed;
  kind.Op12Mode = 0;
  kind.Mode = &p.Mode;
  kind.Read = [&p](int32_t n) {
    p = TSandProps{};
    if (n > 0) ReadSandProperties(n, p);
    p.LowerLimit = HeldTo(p.LowerLimit, -9999, 9999);
    p.ScatterHeight = HeldTo(p.ScatterHeight, -9999, 9999);
    p.ScatterDensity = HeldTo(p.ScatterDensity, 1, 20);
  };
  kind.Entries = [&p](TMenuRec& menu, const TConstructionRun&) {
    SetValueEntry(menu, 1, 1016, " ", p.ScatterHeight, "StreuHoehe");
    SetValueEntry(menu, 2, 2140, " ", p.ScatterDensity, "StreuDichte");
    SetBaseEntry(menu, 3, " ", p.LowerLimit);
    return 3;
  };
  kind.Choose = [&p](int32_t item, TConstructionRun&) {
    if (item == 1) {
      ReliefPickers().InputHeightOrPick(GetText(1016, -6), p.ScatterHeight, int16_t(item), 0);
    } else if (item == 2) {
      uint8_t exit = 0;
      AskRealSpinner(GetText(2140, -6), int16_t(item), p.ScatterDensity, 1, 20, 1, exit);
    } else if (item == 3) {
      AskBaseHeight(p.LowerLimit, item);
    }
  };
  kind.Kernel = [&p](TReliefRaster& raster, TConstructionRun&) {
    // The grains are marked on the screen also while recomputing.
    SandRaster(raster, RoundedDensity(p.ScatterDensity), 1, p.LowerLimit, p.ScatterHeight);
  };
  kind.Write = [&p] { WriteSandProperties(kSelectionFile, p); };
  return kind;
}

// The grains of a run of cells, read from draws made ahead. The draws are
// used exactly as one after the other would be: per cell one draw below the
// density (0: a grain), then for a grain one draw for its height; every
// cell a grain below density 2, one draw each. Which draw starts a cell is
// found for 64 draws at a time from the bits "this draw says grain": a run
// of such bits always begins on a cell (a draw that says no grain, or a
// height, is followed by a cell), and within the run the cells lie two
// draws apart with the heights between them.
struct TGrainValues {
  TGrainValues(double base, double grain, double step)
      : Base(base), Grain(grain), Step(step), Inverse(1.0 / step) {
    // Heights that stay well inside the counts of a cell need no clamp.
    const double a = base / step, b = (base + grain) / step;
    InRange = std::isfinite(a) && std::isfinite(b) && std::fabs(a) < 32000 && std::fabs(b) < 32000;
  }
  double Base, Grain, Step, Inverse;
  bool InRange;
  // Round(h / step) held to the counts of a cell, as the single draws give
  // it. h x (1 / step) differs from h / step by far less than 1e-7 counts,
  // so it rounds alike unless it lies that near a half.
  int16_t Count(uint32_t draw) const {
    const double h = double(draw) * (1.0 / 4294967296.0) * Grain + Base;
    const double q = h * Inverse;
    constexpr double kShift = 6755399441055744.0;
    const double r = (q + kShift) - kShift;
    const double d = std::fabs(q - r) - 0.5;
    if (!InRange || (d > -1e-7 && d < 1e-7)) return RoundedCount(h / Step);
    return int16_t(int32_t(r));
  }
};

// A block of draws and their grain bits (bit k of word w: draw 64 w + k
// is at most the threshold).
constexpr size_t kGrainBlock = 8192;
constexpr size_t kGrainDraws = kGrainBlock + 192;  // 64 looked ahead, one height more
static_assert(kGrainDraws % 64 == 0);
struct TGrainDraws {
  uint32_t Draws[kGrainDraws];
  uint64_t Bits[kGrainDraws / 64 + 1];
};

inline __attribute__((always_inline)) void FillGrainBitsPlain(TGrainDraws& d, uint32_t threshold) {
  for (size_t w = 0; w < kGrainDraws / 64; ++w) {
    uint64_t word = 0;
    for (size_t k = 0; k < 64; ++k)
      word |= uint64_t(d.Draws[w * 64 + k] <= threshold) << k;
    d.Bits[w] = word;
  }
  d.Bits[kGrainDraws / 64] = 0;
}

// The cells of a run from `cursor` on (a draw that starts a cell); the
// cursor moves past the draws used, `last` is the last of them. Grain
// cells are listed in `grains` when given.
inline __attribute__((always_inline)) void GrainSpanBody(const TGrainDraws& d, size_t& cursor,
                                                         int16_t* cells, int32_t& n,
                                                         uint32_t& last, const TGrainValues& v,
                                                         std::vector<int32_t>* grains,
                                                         int32_t column) {
  constexpr uint64_t kEven = 0x5555555555555555ull;
  while (n > 0 && cursor <= kGrainBlock) {
    const size_t w = cursor / 64, o = cursor % 64;
    const uint64_t g = o == 0 ? d.Bits[w] : (d.Bits[w] >> o) | (d.Bits[w + 1] << (64 - o));
    const uint64_t starts = g & ~(g << 1);
    const uint64_t evenRuns = g & ~(g + (starts & kEven));
    // The grain cells: the run bits at even distance from their run's start.
    const uint64_t grainStarts = (evenRuns & kEven) | (g & ~evenRuns & ~kEven);
    const uint64_t cellStarts = ~(grainStarts << 1);
    uint64_t use = cellStarts;
    size_t advance = (grainStarts >> 63) != 0 ? 65 : 64;
    int32_t count = __builtin_popcountll(cellStarts);
    if (count > n) {
      uint64_t rest = cellStarts;
      for (int32_t k = 0; k < n; ++k) rest &= rest - 1;
      const int q = __builtin_ctzll(rest);
      use = cellStarts & ((uint64_t(1) << q) - 1);
      advance = size_t(q);
      count = n;
    }
    for (uint64_t b = g & use; b != 0; b &= b - 1) {
      const int p = __builtin_ctzll(b);
      const int32_t c = __builtin_popcountll(use & ((uint64_t(1) << p) - 1));
      cells[c] = v.Count(d.Draws[cursor + size_t(p) + 1]);
      if (grains != nullptr) grains->push_back(column + c);
    }
    const int lastStart = 63 - __builtin_clzll(use);
    last = d.Draws[cursor + size_t(lastStart) + ((g >> lastStart) & 1)];
    cursor += advance;
    cells += count;
    column += count;
    n -= count;
  }
}

void GrainSpanPlain(const TGrainDraws& d, size_t& cursor, int16_t* cells, int32_t& n,
                    uint32_t& last, const TGrainValues& v, std::vector<int32_t>* grains,
                    int32_t column) {
  GrainSpanBody(d, cursor, cells, n, last, v, grains, column);
}
void FillGrainBitsDefault(TGrainDraws& d, uint32_t threshold) { FillGrainBitsPlain(d, threshold); }

#if defined(__x86_64__) && defined(__GNUC__)
// The same with the bit counts of the processor.
__attribute__((target("popcnt,bmi,bmi2,lzcnt"))) void GrainSpanFast(
    const TGrainDraws& d, size_t& cursor, int16_t* cells, int32_t& n, uint32_t& last,
    const TGrainValues& v, std::vector<int32_t>* grains, int32_t column) {
  GrainSpanBody(d, cursor, cells, n, last, v, grains, column);
}

// The draws made eight at a time (each lane jumps eight steps) and compared
// with the threshold as they are made.
__attribute__((target("avx2"))) void FillGrainDrawsAvx2(TGrainDraws& d, uint32_t state,
                                                        uint32_t threshold) {
  constexpr uint32_t kA = 134775813u;
  uint32_t first[8];
  uint32_t jumpA = 1, jumpC = 0;
  for (int j = 0; j < 8; ++j) {
    state = state * kA + 1u;
    first[j] = state;
    jumpC = jumpC * kA + 1u;
    jumpA *= kA;
  }
  __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i a = _mm256_set1_epi32(int32_t(jumpA)), c = _mm256_set1_epi32(int32_t(jumpC));
  const __m256i t = _mm256_set1_epi32(int32_t(threshold));
  for (size_t w = 0; w < kGrainDraws / 64; ++w) {
    uint64_t word = 0;
    for (size_t k = 0; k < 8; ++k) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d.Draws + w * 64 + k * 8), x);
      const __m256i le = _mm256_cmpeq_epi32(_mm256_max_epu32(x, t), t);
      word |= uint64_t(uint32_t(_mm256_movemask_ps(_mm256_castsi256_ps(le)))) << (k * 8);
      x = _mm256_add_epi32(_mm256_mullo_epi32(x, a), c);
    }
    d.Bits[w] = word;
  }
  d.Bits[kGrainDraws / 64] = 0;
}

bool ProcessorHasFastGrains() {
  static const bool have = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") &&
                                                      __builtin_cpu_supports("popcnt") &&
                                                      __builtin_cpu_supports("bmi") &&
                                                      __builtin_cpu_supports("bmi2"));
  return have;
}
bool HaveFastGrains() {
  return ProcessorHasFastGrains() && SandKernelLimit() >= TSandKernel::Avx2;
}

bool HaveWideGrains() {
  static const bool have =
      (__builtin_cpu_init(),
       ProcessorHasFastGrains() && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vbmi2"));
  return have && SandKernelLimit() >= TSandKernel::Avx512;
}

// The state `steps` draws after `state`: the step x -> a x + 1 composed
// with itself by squaring.
uint32_t JumpTextureState(uint32_t state, uint64_t steps) {
  uint32_t a = 134775813u, c = 1u, mulA = 1u, addC = 0u;
  for (; steps != 0; steps >>= 1) {
    if ((steps & 1) != 0) {
      mulA *= a;
      addC = addC * a + c;
    }
    c = c * a + c;
    a *= a;
  }
  return state * mulA + addC;
}

#define ZARN_WIDE_GRAINS \
  __attribute__((target("prfchw,avx512f,avx512bw,avx512vl,avx512dq,avx512vbmi2,popcnt,bmi,bmi2,lzcnt")))

// The grains with 512-bit lanes, a batch of draws at a time:
// 1. the draws are made 64 at a time (four lanes of 16, each jumping 64
//    steps), and every word of 64 draws is split into its cells by the run
//    rule above, whole words from their first draw on, carrying into the
//    next word whether its first draw is a height. Every draw that is not a
//    height starts a cell. The heights' draws are packed one after the
//    other, and each cell's grain bit goes to a stream of cell bits;
// 2. the packed heights become counts eight at a time, as TGrainValues
//    gives them;
// 3. the spans take 32 cells at a time: the counts are expanded into the
//    grain cells, the other cells keep what they held.
// The draws are those of one after the other, and the generator is left
// at the last draw the cells used.
class TWideGrains {
 public:
  // `own`: the generator is left at the last draw the cells took when done
  // (a worker of the split work leaves it alone).
  TWideGrains(int32_t density, double base, double grain, double step, bool own = true)
      : own_(own),
        density_(density),
        values_(base, grain, step),
        threshold_(density >= 2 ? uint32_t(0xFFFFFFFFu / uint32_t(density)) : 0xFFFFFFFFu),
        // x -> A x + C over 64 steps: C is where 0 goes, A where 1 goes less C.
        jumpA_(JumpTextureState(1, 64) - JumpTextureState(0, 64)),
        jumpC_(JumpTextureState(0, 64)),
        batch_(std::make_unique<TBatch>()),
        nextStart_(TextureRandomState()),
        lastState_(TextureRandomState()) {
    for (uint64_t j = 0; j < 64; ++j) {
      laneC_[j] = JumpTextureState(0, j + 1);
      laneA_[j] = JumpTextureState(1, j + 1) - laneC_[j];
    }
  }
  ~TWideGrains() {
    if (own_) SetTextureRandomState(LastState());
  }
  TWideGrains(const TWideGrains&) = delete;
  TWideGrains& operator=(const TWideGrains&) = delete;

  static constexpr size_t kDraws = 64 * 64;

  // For the split work: batch `k` of the draws after `seed` (its first
  // draw a height when `carry`), whole (`full`) or only its cells found.
  // Its cells; Carry() then says whether the next batch starts on a height.
  ZARN_WIDE_GRAINS int32_t MakeBatch(uint32_t seed, uint64_t k, uint64_t carry, bool full) {
    nextStart_ = JumpTextureState(seed, k * kDraws);
    carry_ = carry;
    Make(*batch_, full);
    made_ = true;
    cell_ = 0;
    count_ = 0;
    return batch_->Cells;
  }
  uint64_t Carry() const { return carry_; }
  // The batch's first `cells` cells count as taken (for LastState).
  void Took(int32_t cells) { cell_ = cells; }

  // Whether the draw before draw `first` (0: the first after `seed`)
  // starts a grain, so that draw `first` is its height. A draw above the
  // threshold (no grain, or a height) is always followed by a cell, and
  // from there on the grain draws alternate cell and height; the stream
  // itself starts on a cell.
  uint64_t CarryBefore(uint32_t seed, uint64_t first) const {
    if (density_ < 2) return 0;
    uint64_t end = first;
    while (end > 0) {
      const uint64_t from = end >= 64 ? end - 64 : 0;
      uint32_t draws[64];
      uint32_t s = JumpTextureState(seed, from);
      for (uint64_t i = from; i < end; ++i) draws[i - from] = s = s * 134775813u + 1u;
      for (uint64_t i = end; i > from; --i)
        if (draws[i - 1 - from] > threshold_) return (first - i) & 1;
      end = from;
    }
    return first & 1;
  }

  ZARN_WIDE_GRAINS void Span(int16_t* cells, int32_t n, std::vector<int32_t>* grains) {
    int32_t column = 0;
    while (n > 0) {
      if (!made_ || cell_ == batch_->Cells) NextBatch();
      const TBatch& b = *batch_;
      const int32_t k = std::min({n, 32, b.Cells - cell_});
      uint64_t word = 0;
      std::memcpy(&word, reinterpret_cast<const uint8_t*>(b.CellBits) + cell_ / 8, sizeof word);
      const __mmask32 take = k == 32 ? ~__mmask32(0) : __mmask32((uint32_t(1) << k) - 1);
      const __mmask32 grain = __mmask32(uint32_t(word >> (cell_ % 8))) & take;
      // Only the grain cells are written: the others keep what they held,
      // without being read.
      // The cells a little further on, for writing (an address only: a
      // prefetch past the row's end touches nothing).
      _m_prefetchw(reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(cells) + 1024));
      const __m512i counts = _mm512_loadu_si512(b.Counts + count_);
      _mm512_mask_storeu_epi16(cells, grain, _mm512_maskz_expand_epi16(grain, counts));
      if (grains != nullptr)
        for (uint32_t g = grain; g != 0; g &= g - 1) grains->push_back(column + __builtin_ctz(g));
      count_ += __builtin_popcount(grain);
      cell_ += k;
      cells += k;
      column += k;
      n -= k;
    }
  }

 private:
  static constexpr size_t kWords = kDraws / 64;
  struct TBatch {
    uint32_t Heights[kDraws + 16];
    int16_t Counts[kDraws + 32];
    uint64_t CellBits[kWords + 2];
    uint64_t CellStarts[kWords];
    uint64_t GrainStarts[kWords];
    uint32_t Start;  // the state before the batch's first draw
    int32_t End;     // the last draw of the batch's last cell
    int32_t Cells;
  };

  // The next batch for the spans.
  void NextBatch() {
    if (made_) lastState_ = JumpTextureState(batch_->Start, uint64_t(batch_->End) + 1);
    Make(*batch_, true);
    made_ = true;
    cell_ = 0;
    count_ = 0;
  }

  ZARN_WIDE_GRAINS void Make(TBatch& b, bool full) {
    b.Start = nextStart_;
    // Lane j starts j + 1 steps after the batch's start.
    const __m512i startState = _mm512_set1_epi32(int32_t(nextStart_));
    __m512i x[4];
    for (int i = 0; i < 4; ++i)
      x[i] = _mm512_add_epi32(_mm512_mullo_epi32(startState, _mm512_loadu_si512(laneA_ + 16 * i)),
                              _mm512_loadu_si512(laneC_ + 16 * i));
    uint64_t carry = carry_;
    const __m512i a = _mm512_set1_epi32(int32_t(jumpA_)), c = _mm512_set1_epi32(int32_t(jumpC_));
    const __m512i t = _mm512_set1_epi32(int32_t(threshold_));
    constexpr uint64_t kEven = 0x5555555555555555ull;
    size_t heights = 0;
    int32_t cells = 0;
    uint64_t pending = 0;  // cell bits not yet stored, `filled` of them
    int filled = 0;
    size_t stored = 0;
    for (size_t w = 0; w < kWords; ++w) {
      // Below density 2 every draw is a cell and its height.
      uint64_t heightBits = ~uint64_t(0), cellStarts = ~uint64_t(0), grainStarts = 0;
      uint64_t cellBits = ~uint64_t(0), packed = heightBits;
      if (density_ >= 2) {
        uint64_t g = 0;
        for (int i = 0; i < 4; ++i)
          g |= uint64_t(_cvtmask16_u32(_mm512_cmple_epu32_mask(x[i], t))) << (16 * i);
        g &= ~carry;
        const uint64_t starts = g & ~(g << 1);
        const uint64_t evenRuns = g & ~(g + (starts & kEven));
        grainStarts = (evenRuns & kEven) | (g & ~evenRuns & ~kEven);
        heightBits = (grainStarts << 1) | carry;
        cellStarts = ~heightBits;
        cellBits = _pext_u64(grainStarts, cellStarts);
        // A height carried in from the batch before was packed there.
        packed = w == 0 ? grainStarts << 1 : heightBits;
        carry = grainStarts >> 63;
      }
      b.CellStarts[w] = cellStarts;
      b.GrainStarts[w] = grainStarts;
      for (int i = 0; i < 4; ++i) {
        if (full) {
          const __mmask16 take = __mmask16(packed >> (16 * i));
          _mm512_storeu_si512(b.Heights + heights, _mm512_maskz_compress_epi32(take, x[i]));
          heights += size_t(__builtin_popcount(take));
        }
        x[i] = _mm512_add_epi32(_mm512_mullo_epi32(x[i], a), c);
      }
      const int count = __builtin_popcountll(cellStarts);
      pending |= cellBits << filled;
      if (filled + count >= 64) {
        b.CellBits[stored++] = pending;
        pending = filled == 0 ? 0 : cellBits >> (64 - filled);
        filled += count - 64;
      } else {
        filled += count;
      }
      cells += count;
    }
    // The height of a grain in the batch's last draw is the next batch's
    // first draw.
    carry_ = carry;
    if (full && carry != 0) b.Heights[heights++] = JumpTextureState(nextStart_, kDraws + 1);
    nextStart_ = JumpTextureState(nextStart_, kDraws);
    b.CellBits[stored] = pending;
    b.CellBits[stored + 1] = 0;
    const uint64_t lastStarts = b.CellStarts[kWords - 1];
    const int p = 63 - __builtin_clzll(lastStarts);
    b.End = int32_t(64 * (kWords - 1)) + p + int32_t((b.GrainStarts[kWords - 1] >> p) & 1);
    b.Cells = cells;
    if (full) MakeCounts(b, heights);
  }

  ZARN_WIDE_GRAINS void MakeCounts(TBatch& b, size_t heights) const {
    if (!values_.InRange) {
      for (size_t i = 0; i < heights; ++i) b.Counts[i] = values_.Count(b.Heights[i]);
      return;
    }
    // The same operations as TGrainValues::Count, in the same order, so the
    // same roundings; a quotient near a half is left to Count.
    const __m512d scale = _mm512_set1_pd(1.0 / 4294967296.0);
    const __m512d grain = _mm512_set1_pd(values_.Grain), base = _mm512_set1_pd(values_.Base);
    const __m512d inverse = _mm512_set1_pd(values_.Inverse);
    const __m512d half = _mm512_set1_pd(0.5);
    __m512d nearest = _mm512_set1_pd(1.0);  // the least distance from a half
    for (size_t i = 0; i < heights; i += 8) {
      const __m512d d = _mm512_cvtepu32_pd(
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b.Heights + i)));
      // Rounded after each operation, as the single draws are: the
      // rounding forms keep the compiler from fusing them.
      constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
      const __m512d h = _mm512_add_round_pd(
          _mm512_mul_round_pd(_mm512_mul_round_pd(d, scale, kNearest), grain, kNearest), base,
          kNearest);
      const __m512d q = _mm512_mul_round_pd(h, inverse, kNearest);
      const __m512d r = _mm512_roundscale_pd(q, kNearest);
      const __m512d off = _mm512_sub_pd(_mm512_abs_pd(_mm512_sub_pd(q, r)), half);
      nearest = _mm512_min_pd(nearest, _mm512_abs_pd(off));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(b.Counts + i),
                       _mm256_cvtepi32_epi16(_mm512_cvtpd_epi32(r)));
    }
    // Seldom: a quotient near a half somewhere in the batch.
    if (_mm512_reduce_min_pd(nearest) < 1e-7)
      for (size_t i = 0; i < heights; ++i) b.Counts[i] = values_.Count(b.Heights[i]);
  }

  // The state after the last draw the cells took.
  uint32_t LastState() const {
    if (!made_ || cell_ == 0) return lastState_;
    const TBatch& b = *batch_;
    int32_t rest = cell_ - 1;
    size_t w = 0;
    for (;; ++w) {
      const int32_t inWord = __builtin_popcountll(b.CellStarts[w]);
      if (rest < inWord) break;
      rest -= inWord;
    }
    uint64_t starts = b.CellStarts[w];
    for (int32_t k = 0; k < rest; ++k) starts &= starts - 1;
    const int p = __builtin_ctzll(starts);
    const uint64_t end = 64 * w + uint64_t(p) + ((b.GrainStarts[w] >> p) & 1);
    return JumpTextureState(b.Start, end + 1);
  }

  const bool own_;
  const int32_t density_;
  const TGrainValues values_;
  const uint32_t threshold_;
  const uint32_t jumpA_, jumpC_;
  uint32_t laneA_[64], laneC_[64];  // j + 1 steps: x -> laneA_[j] x + laneC_[j]
  std::unique_ptr<TBatch> batch_;
  bool made_ = false;
  uint32_t nextStart_;  // the state before the next batch's first draw
  uint64_t carry_ = 0;  // the next batch's first draw is a height
  uint32_t lastState_;  // the state after the last draw of the cells before the batch
  int32_t cell_ = 0, count_ = 0;
};

// The spans of the inside cells in the order the scan hands them over, and
// the cells before each.
struct TSandSpans {
  std::vector<int16_t*> Cells;
  std::vector<uint64_t> Before{0};  // one more: all cells
  void Add(int16_t* cells, int32_t n) {
    Cells.push_back(cells);
    Before.push_back(Before.back() + uint64_t(n));
  }
};

// Below this many cells the work is not split (threads cost more than
// they save).
constexpr uint64_t kLeastSplitCells = uint64_t(1) << 18;

// The grains of the spans, the work split over threads, with the cells
// and the generator's end state of one thread: the batches of draws are
// independent once it is known whether each starts on a height (found
// from the few draws before it), so first the cells of each batch are
// counted in parallel, then each batch is made in full and written into
// the cells it falls on. The spans touch each cell once, so no two
// threads write the same cell. False on Esc (pending error code set).
bool SplitSandGrains(const TSandSpans& spans, int32_t density, double base, double grain,
                     double step) {
  const uint64_t total = spans.Before.back();
  const uint32_t seed = TextureRandomState();
  constexpr uint64_t kDraws = TWideGrains::kDraws;
  // Draws per cell: one, and one more for a grain (1 / D of the cells); a
  // little more batches than that, the rest counted afterwards if short.
  const double perCell = density >= 2 ? 1.0 + 1.0 / density : 1.0;
  size_t batches = size_t(double(total) * perCell / double(kDraws) * 1.01) + 4;
  std::vector<uint64_t> carries(batches);
  std::vector<int32_t> cells(batches);
  const auto chunkOf = [](size_t n, int32_t chunks, int32_t c) {
    return n * size_t(c) / size_t(chunks);
  };
  // Unless a number of threads is set, four parts on at most four threads:
  // the split costs about half as much work again (the cells of each batch
  // are found twice), and more threads lose on a busy machine.
  const int32_t kChunks = DistanceFieldThreads > 1 ? 64 : 4;
  if (!ComputeRows(kChunks, false, [&](int32_t c) {
        TWideGrains w(density, base, grain, step, false);
        const size_t k0 = chunkOf(batches, kChunks, c), k1 = chunkOf(batches, kChunks, c + 1);
        uint64_t carry = w.CarryBefore(seed, k0 * kDraws);
        for (size_t k = k0; k < k1; ++k) {
          carries[k] = carry;
          cells[k] = w.MakeBatch(seed, k, carry, false);
          carry = w.Carry();
        }
      }))
    return false;
  std::vector<uint64_t> before{0};
  for (size_t k = 0; before.back() < total; ++k) {
    if (k == batches) {  // seldom: more draws than thought
      TWideGrains w(density, base, grain, step, false);
      carries.push_back(w.CarryBefore(seed, k * kDraws));
      cells.push_back(w.MakeBatch(seed, k, carries.back(), false));
      ++batches;
    }
    before.push_back(before.back() + uint64_t(cells[k]));
  }
  const size_t used = before.size() - 1;
  const int32_t chunks = int32_t(std::min<size_t>(used, size_t(kChunks)));
  if (!ComputeRows(chunks, false, [&](int32_t c) {
        TWideGrains w(density, base, grain, step, false);
        for (size_t k = chunkOf(used, chunks, c); k < chunkOf(used, chunks, c + 1); ++k) {
          w.MakeBatch(seed, k, carries[k], true);
          uint64_t at = before[k];
          const uint64_t end = std::min(before[k + 1], total);
          size_t s = size_t(std::upper_bound(spans.Before.begin(), spans.Before.end(), at) -
                            spans.Before.begin()) - 1;
          for (; at < end; ++s) {
            const uint64_t n = std::min(spans.Before[s + 1], end) - at;
            w.Span(spans.Cells[s] + (at - spans.Before[s]), int32_t(n), nullptr);
            at += n;
          }
        }
      }))
    return false;
  // The generator at the last draw the cells took.
  TWideGrains last(density, base, grain, step);
  last.MakeBatch(seed, used - 1, carries[used - 1], false);
  last.Took(int32_t(total - before[used - 1]));
  return true;
}
#endif

class TGrainStream {
 public:
  TGrainStream(int32_t density, double base, double grain, double step)
      : density_(density),
        values_(base, grain, step),
        // TextureRandomBelow(d) is 0 exactly for draws up to this one.
        threshold_(density >= 2 ? uint32_t(0xFFFFFFFFu / uint32_t(density)) : 0xFFFFFFFFu),
        draws_(std::make_unique<TGrainDraws>()) {
    last_ = TextureRandomState();
    Refill();
  }
  // The generator's state after the last draw used.
  ~TGrainStream() { SetTextureRandomState(last_); }

  void Span(int16_t* cells, int32_t n, std::vector<int32_t>* grains) {
    int32_t column = 0;
    if (density_ < 2) {
      while (n > 0) {
        if (cursor_ >= kGrainBlock) Refill();
        const int32_t k = std::min<int32_t>(n, int32_t(kGrainBlock - cursor_));
        for (int32_t c = 0; c < k; ++c) cells[c] = values_.Count(draws_->Draws[cursor_ + size_t(c)]);
        if (grains != nullptr)
          for (int32_t c = 0; c < k; ++c) grains->push_back(column + c);
        cursor_ += size_t(k);
        last_ = draws_->Draws[cursor_ - 1];
        cells += k;
        column += k;
        n -= k;
      }
      return;
    }
    while (n > 0) {
      if (cursor_ > kGrainBlock) Refill();
      const int32_t before = n;
#if defined(__x86_64__) && defined(__GNUC__)
      if (HaveFastGrains()) {
        GrainSpanFast(*draws_, cursor_, cells, n, last_, values_, grains, column);
      } else {
        GrainSpanPlain(*draws_, cursor_, cells, n, last_, values_, grains, column);
      }
#else
      GrainSpanPlain(*draws_, cursor_, cells, n, last_, values_, grains, column);
#endif
      cells += before - n;
      column += before - n;
    }
  }

 private:
  void Refill() {
#if defined(__x86_64__) && defined(__GNUC__)
    if (density_ >= 2 && HaveFastGrains()) {
      FillGrainDrawsAvx2(*draws_, last_, threshold_);
      cursor_ = 0;
      return;
    }
#endif
    FillTextureDraws(last_, draws_->Draws, kGrainDraws);
    if (density_ >= 2) FillGrainBitsDefault(*draws_, threshold_);
    cursor_ = 0;
  }

  int32_t density_;
  TGrainValues values_;
  uint32_t threshold_;
  std::unique_ptr<TGrainDraws> draws_;
  size_t cursor_ = 0;
  uint32_t last_ = 0;
};

}  // namespace

TSandKernel& SandKernelLimit() {
  static TSandKernel limit = TSandKernel::Widest;
  return limit;
}

void SandRaster(TReliefRaster& raster, int32_t density, uint8_t show, float base,
                float grainHeight) {
  std::vector<TElementRec> records;
  TPointBoxRec box{};
  int32_t count = 0;
  LoadSelectionWithBox(records, box, count);
  if (count < 2 || raster.Rows.empty()) return;
  double top = 0, bottom = 0, start = 0, factor = 0;
  ScanLineRange(top, bottom, raster, box);
  ProgressPercentStart(start, factor, bottom, top);
  SeedTextureRandom(0);
  const TReliefHeader& header = raster.Header;
  // The header is packed: its fields are passed by value.
  const double step = header.HeightStep;
  std::optional<TGrainStream> narrow;
#if defined(__x86_64__) && defined(__GNUC__)
  std::optional<TWideGrains> wide;
  if (HaveWideGrains()) wide.emplace(density, base, grainHeight, step);
#else
  constexpr std::optional<int> wide;
#endif
  if (!wide) narrow.emplace(density, base, grainHeight, step);
  const auto span = [&](int16_t* cells, int32_t n, std::vector<int32_t>* grains) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (wide) return wide->Span(cells, n, grains);
#endif
    narrow->Span(cells, n, grains);
  };
#if defined(__x86_64__) && defined(__GNUC__)
  // Without dots on the screen, a large area is split over threads.
  if (wide && show == 0 && DistanceFieldThreads != 1 && std::thread::hardware_concurrency() > 1) {
    TSandSpans spans;
    // The columns each row's spans cover so far (its spans come from the
    // right, in the order the scan pairs the crossings).
    std::vector<std::pair<int32_t, int32_t>> covered(raster.Rows.size(), {INT32_MAX, -1});
    bool apart = true;  // no cell in two spans
    int32_t row = 0;
    ScanFillContourSpans(raster, row, records, count, box, true, false,
                         [&](int16_t* cells, int32_t first, int32_t last, float y) {
                           if (last >= first) {
                             if (row >= 0 && size_t(row) < covered.size()) {
                               auto& [low, high] = covered[size_t(row)];
                               apart = apart && (last < low || first > high);
                               low = std::min(low, first);
                               high = std::max(high, last);
                             } else {
                               apart = false;
                             }
                             spans.Add(cells + first, last - first + 1);
                           }
                           ProgressPercentStep(factor, start, y);
                         });
    if (apart && spans.Before.back() >= kLeastSplitCells) {
      // The generator is left to the split work (wide has drawn nothing).
      wide.reset();
      SplitSandGrains(spans, density, base, grainHeight, step);
    } else {
      for (size_t s = 0; s < spans.Cells.size(); ++s)
        span(spans.Cells[s], int32_t(spans.Before[s + 1] - spans.Before[s]), nullptr);
    }
    ClearProgressBar();
    return;
  }
#endif
  std::vector<int32_t> grains;
  int32_t row = 0;
  ScanFillContourSpans(raster, row, records, count, box, true, false,
                       [&](int16_t* cells, int32_t first, int32_t last, float y) {
                         if (last < first) {
                           // nothing inside on this line
                         } else if (show == 0) {
                           span(cells + first, last - first + 1, nullptr);
                         } else {
                           grains.clear();
                           span(cells + first, last - first + 1, &grains);
                           for (const int32_t c : grains) {
                             int32_t sx = 0, sy = 0;
                             WorldToScreen32(sx, sy, header.OriginX + (first + c) * header.CellX, y);
                             PutGreyPixel(sx, sy, kGrainDotGrey);
                           }
                         }
                         ProgressPercentStep(factor, start, y);
                       });
  ClearProgressBar();
}

void ComputeSand(int32_t density, uint8_t mode, uint8_t show, float base, float grainHeight) {
  TReliefRaster raster;
  int32_t keep = 0;
  ReliefRasterCreate(raster, keep);
  if (PendingErrorCode == 0) SandRaster(raster, density, show, base, grainHeight);
  ReliefRasterFinish(raster, keep, mode);
}

void SandCommand(uint8_t isNew) {
  TSandProps p;
  RunConstructionCommand(SandKind(p), isNew);
}

void RecomputeSand(int32_t n) {
  TSandProps p;
  RunRecomputeFrame(SandKind(p), n);
}

}  // namespace zarn
