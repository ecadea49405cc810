/*
 * Converts a BIN stroke font into a font file of the program's own format. For each character
 * ReadBinGlyph decodes the command bytes into element records in a work file, NormaliseBinGlyph
 * moves them to X = 0 and measures their width, and ConvertBinFont packs them into the new font.
 * The three share that one work file, so they must run in this order for each character. Damaged
 * glyphs keep what was decoded and are listed in a warning at the end.
 */
#include "fonts/bin_font.h"

#include <algorithm>
#include <cmath>

#include "fonts/font_conversion.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kTextUnknownCommand = 1234;
constexpr int16_t kTextDamagedFile = 5556;
constexpr int16_t kTextDamagedCharacters = 5553;
constexpr int16_t kMessageBackground = 261, kMessageText = 274;
constexpr int32_t kMaxArcSteps = 56;

// These are codes of the source's offset table. In mode 1 the codes run from 0 to 31, so none of
// them is skipped there.
bool SkippedCode(int32_t code) {
  return code == 34 || code == 35 || code == 60 || code == 62 || code == 94;
}

}  // namespace

int32_t BinPointUnits(uint8_t b1, uint8_t b2) {
  // Each byte carries 7 bits; bit 13 of the joined value is the sign, the lower 13 bits the
  // magnitude. Bytes 129 and 133 give 133, bytes 193 and 133 give -133.
  const int32_t v = int32_t(b1 & 127) * 128 + int32_t(b2 & 127);
  const int32_t magnitude = v & 8191;
  return (v & 8192) != 0 ? -magnitude : magnitude;
}

int32_t BinArcNumber(uint8_t b1, uint8_t b2, uint8_t b3, bool isSigned) {
  const int32_t low = int32_t(b2 & 127) * 128 + int32_t(b3 & 127);
  if (!isSigned) return int32_t(b1 & 127) * 16384 + low;
  // The signed form gives bit 6 of the first byte to the sign and keeps 20 bits of magnitude: 65,
  // 0, 2 is -16386. Unsigned, all 21 bits count.
  const int32_t v = int32_t(b1 & 63) * 16384 + low;
  return (b1 & 64) != 0 ? -v : v;
}

TBinGlyphResult ReadBinGlyph(const std::vector<uint8_t>& binFile, const std::string& elementFile,
                             int32_t code) {
  TBinGlyphResult result;
  std::vector<TElementRec> out;
  const int64_t size = int64_t(binFile.size());
  int32_t offset = 0;
  if (code >= 0 && code <= 255 && size >= kBinHeaderSize)
    offset = int32_t(LoadUInt32LE(binFile.data() + kBinOffsetTable + 4 * code));
  // Offsets count from the end of the header. 0 means no glyph, and a value too large for 32
  // signed bits turns negative and is treated the same way.
  if (offset > 0 && !SkippedCode(code)) {
    const int64_t start = int64_t(kBinHeaderSize) + offset;
    if (start >= size) {
      result.Damaged = true;
    } else {
      // The program: at most 4000 bytes, and no byte beyond the file.
      const int64_t length = std::min<int64_t>(kBinGlyphLimit, size - start);
      const uint8_t* p = binFile.data() + start;
      int64_t pos = 0;
      bool ended = false;
      // True when n operand bytes follow the command inside the program: 'D' at position 0 needs a
      // length of at least 5.
      auto has = [&](int64_t n) { return pos + 1 + n <= length; };
      while (pos < length && !ended) {
        const uint8_t c = p[pos];
        const uint8_t* a = p + pos + 1;
        switch (c) {
          case 'D':
          case 'M':
            // This break leaves only the switch and reaches the break behind it, which ends the
            // loop with the glyph marked damaged; a command that was decoded uses continue
            // instead.
            if (!has(4)) break;
            out.push_back(TElementRec{uint8_t(c == 'D' ? 10 : 11),
                                      float(BinPointUnits(a[0], a[1])) * kBinPointUnit,
                                      float(BinPointUnits(a[2], a[3])) * kBinPointUnit, 0.0f});
            pos += 5;
            continue;
          case 'W':
            if (!has(9)) break;
            // The file gives start angle, sweep and radius; the record holds radius, start angle
            // and sweep in X, Y and Z.
            out.push_back(TElementRec{
                13, float(BinArcNumber(a[6], a[7], a[8], false)) * kBinRadiusUnit,
                float(double(BinArcNumber(a[0], a[1], a[2], true)) * kBinAngleUnit),
                float(double(BinArcNumber(a[3], a[4], a[5], true)) * kBinAngleUnit)});
            pos += 10;
            continue;
          case 'E':
            if (!has(4)) break;
            result.EndWidth = std::max(0.0f, float(BinPointUnits(a[0], a[1])) * kBinPointUnit);
            ended = true;
            continue;
          case 'N':
            pos += 1;
            continue;
          default:
            // Unknown bytes below 128 are reported with a beep, those from 128 up are passed over
            // silently; either way decoding goes on at the next byte.
            if (c < 128) {
              WriteStatusLine(0, GetText(kTextUnknownCommand, -39) + "  \"" + char(c) + "\"",
                              kMessageBackground, kMessageText);
              Beep();
            }
            pos += 1;
            continue;
        }
        // A command whose operands reach past the program: the glyph ends here.
        break;
      }
      if (!ended) result.Damaged = true;
    }
  }
  // Written even when empty, since the work file would otherwise still hold the previous character
  // and be measured for this one.
  SaveRecordList(elementFile, out);
  return result;
}

float NormaliseBinGlyph(const std::string& elementFile) {
  std::vector<TElementRec> records = LoadRecordList(elementFile);
  float lo = 100.0f, hi = -100.0f;
  auto count = [&](float x) {
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  // A resolution of 0 is harmless: k is then 0 and the branch that divides by steps is not taken.
  const double steps = std::min<double>(std::max<int16_t>(ArcResolution, 0), kMaxArcSteps);
  double cx = 0.0, cy = 0.0;  // the current point
  // A move counts towards the extent only once something is drawn from it, so a trailing move does
  // not widen the glyph.
  bool movePending = false;
  for (const TElementRec& r : records) {
    switch (r.Op) {
      case 11:
        cx = r.X;
        cy = r.Y;
        movePending = true;
        break;
      case 10:
        if (movePending) count(float(cx));
        movePending = false;
        count(r.X);
        cx = r.X;
        cy = r.Y;
        break;
      case 13: {
        if (movePending) count(float(cx));
        movePending = false;
        const double radius = r.X, a0 = r.Y, sweep = r.Z;
        // An arc record has no centre, so it is derived from the current point: at (5, 0) with
        // radius 2 and start angle 0 it is (3, 0).
        const double mx = cx - radius * std::cos(a0), my = cy - radius * std::sin(a0);
        const double k = std::fabs(sweep * steps);
        if (k > 2.0) {
          // The points between the ends are sampled, the end itself is counted below. Sweep 1.5 at
          // 8 steps gives k = 12 and 11 points, at 0.125 to 1.375 from the start; short arcs use
          // just their middle.
          const int32_t n = int32_t(std::nearbyint(k)) - 1;
          const double step = (sweep < 0 ? -1.0 : 1.0) / steps;
          for (int32_t i = 1; i <= n; ++i) count(float(mx + radius * std::cos(a0 + i * step)));
        } else {
          count(float(mx + radius * std::cos(a0 + sweep / 2.0)));
        }
        cx = mx + radius * std::cos(a0 + sweep);
        cy = my + radius * std::sin(a0 + sweep);
        count(float(cx));
        break;
      }
      default: break;
    }
  }
  // Nothing was drawn: the start value 100 must not become a shift, and the width comes out as 0.
  if (lo == 100.0f) lo = 0.0f;
  const float width = std::max(0.0f, hi - lo);
  // Arcs stay as they are, because their X is a radius and their place follows from the point
  // before them.
  for (TElementRec& r : records)
    if (r.Op == 10 || r.Op == 11) r.X -= lo;
  SaveRecordList(elementFile, records);
  return width;
}

void ConvertBinFont(uint8_t mode, TFontEditState& state) {
  const std::string source = state.FontPath;
  const std::vector<uint8_t> bytes =
      IsFilePresent(source) ? ReadFileBytes(source) : std::vector<uint8_t>{};
  if (bytes.size() < size_t(kBinHeaderSize)) {
    ShowWarning(GetText(kTextDamagedFile, -39) + "\r\n" + source);
    return;
  }
  const std::string target = ExpandPath(BareFileName(source) + ".ZZE");
  ResetCurrentFont();
  const std::string work = WorkFolder + "VekAR3.TMP";
  // Mode 1 fills characters 32 to 63 from source codes 0 to 31; otherwise character and code are
  // equal.
  const int32_t last = mode == 1 ? 63 : 255;
  TNewFont font;
  std::string damaged;
  OpenProgressBar(last - 32);
  for (int32_t c = 32; c <= last; ++c) {
    AdvanceProgressBar(c - 32);
    const TBinGlyphResult g = ReadBinGlyph(bytes, work, mode == 1 ? c - 32 : c);
    if (g.Damaged && damaged.size() < 60)
      damaged += (damaged.empty() ? "" : ",") + std::to_string(c);
    const float measured = NormaliseBinGlyph(work);
    std::string glyph;
    for (const TElementRec& r : LoadRecordList(work)) {
      uint8_t rec[13];
      // Arcs are stored as full 13-byte records, lines and moves as 9 bytes: a mark of 127 or 126
      // and two floats.
      if (r.Op == 13) {
        EncodeElementRec(r, rec);
        glyph.append(reinterpret_cast<const char*>(rec), 13);
      } else if (r.Op == 10 || r.Op == 11) {
        rec[0] = r.Op == 10 ? 127 : 126;
        StoreFloatLE(rec + 1, r.X);
        StoreFloatLE(rec + 5, r.Y);
        glyph.append(reinterpret_cast<const char*>(rec), 9);
      }
    }
    bool clamped = false;
    // The space has no ink to measure, so its width comes from the end command.
    font.Add(c, glyph, StoredWidth(c == 32 ? g.EndWidth : measured, clamped));
  }
  ClearProgressBar();
  // On failure the editor state still names the source font.
  if (!font.Write(target)) {
    PendingErrorCode = 1011;
    return;
  }
  state.FontPath = BareFileName(target) + ".ZZE";
  state.FontState = 1;
  CreateEmptyFile(work);
  SetCurrentFontFile(target);
  ReloadCurrentFont();
  if (!damaged.empty()) ShowWarning(GetText(kTextDamagedCharacters, -39) + "\r\n" + damaged);
}

}  // namespace zarn
