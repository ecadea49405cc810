/*
 * Reads contours out of a metafile and appends them to an element file. The reader steps from
 * record to record by the size each one states, and hands the point lists of three record types to
 * OutlineWriter, which draws each point at once and also keeps it. The target is written in one go
 * after the walk, so damage or Esc still leaves the points gathered until then. Layer counts and
 * the view are refreshed last.
 */
#include "exchange/vectors/wmf_import.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

#include "exchange/exchange_files.h"
#include "exchange/vectors/vector_text.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "ui/element_display.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr int64_t kPlaceableSize = 22;
constexpr int64_t kHeaderBytes = 18;
constexpr uint32_t kParameterBuffer = 65534;
constexpr double kMmPerUnit = 0.042333333;  // 1/600 inch
constexpr int16_t kTextDamaged = 58;
constexpr int16_t kTextWriteError = 8;

int16_t Int16At(const std::vector<uint8_t>& p, size_t at) {
  return int16_t(uint16_t(p[at] | p[at + 1] << 8));
}

class OutlineWriter {
 public:
  void Point(bool first, int16_t x, int16_t y) {
    const TElementRec r{first ? kOpMove : kOpDraw, float(x * kMmPerUnit), float(y * kMmPerUnit), 0.0f};
    DrawElementRecord(r);
    records.push_back(r);
  }
  // n points from byte `at`, bounded by the parameters held.
  size_t Points(const std::vector<uint8_t>& p, size_t at, int32_t n) {
    // The stated count is not relied on: 5 points announced with 12 bytes left give 3, and a
    // negative count gives none.
    const size_t room = at <= p.size() ? (p.size() - at) / 4 : 0;
    const size_t count = std::min<size_t>(room, size_t(std::max(n, 0)));
    for (size_t k = 0; k < count; ++k) Point(k == 0, Int16At(p, at + 4 * k), Int16At(p, at + 4 * k + 2));
    return at + 4 * count;
  }
  std::vector<TElementRec> records;
};

}  // namespace

void ReadWmfFile(const std::string& metafile, const std::string& target) {
  {
    // Opening for append shows that the target can be written without touching its content, before
    // any reading or drawing starts.
    std::FILE* probe = std::fopen(target.c_str(), "ab");
    if (!probe) return;
    std::fclose(probe);
  }
  std::ifstream in(metafile, std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const int64_t size = int64_t(in.tellg());
  in.seekg(0, std::ios::beg);
  OpenProgressBar(int32_t(std::min<int64_t>(size, INT32_MAX)));
  SetColor(CurrentLayerColour());
  OutlineWriter out;
  auto readAt = [&](int64_t at, uint8_t* buffer, size_t n) {
    if (at < 0 || at + int64_t(n) > size) return false;
    // A read that failed or hit the end leaves state bits set, and seeking would then fail.
    in.clear();
    in.seekg(at);
    in.read(reinterpret_cast<char*>(buffer), std::streamsize(n));
    return size_t(in.gcount()) == n;
  };
  // The placeable header is known by its key, so that a standard header of
  // type 2 is not taken for one.
  int64_t start = 0;
  uint8_t head[kHeaderBytes];
  if (readAt(0, head, 4) && LoadUInt32LE(head) == kPlaceableKey) start = kPlaceableSize;
  bool damaged = false;
  if (readAt(start, head, kHeaderBytes)) {
    const uint16_t headerWords = uint16_t(head[2] | head[3] << 8);
    // The header states its own size in 16-bit words; a smaller value than the 18 bytes just read
    // is raised to them.
    int64_t at = start + std::max<int64_t>(kHeaderBytes, 2 * int64_t(headerWords));
    std::vector<uint8_t> p;
    for (;;) {
      uint8_t rec[6];
      if (!readAt(at, rec, 6)) break;
      AdvanceProgressBarTimed(int32_t(std::min<int64_t>(at + 6, INT32_MAX)));
      const uint32_t words = LoadUInt32LE(rec);
      const uint16_t function = uint16_t(rec[4] | rec[5] << 8);
      if (function == 0) break;
      // The record head alone takes 3 words. A smaller size would make the length negative, and
      // with 0 words the position would never move on.
      if (words < 3) {
        damaged = true;
        break;
      }
      // The size covers the 6 head bytes: 8 words leave 10 parameter bytes, a count and two
      // points.
      const int64_t length = 2 * int64_t(words) - 6;
      if (at + 6 + length > size) break;  // the record runs past the end of the file
      if ((function == 0x0324 || function == 0x0325 || function == 0x0538) && length <= kParameterBuffer &&
          length >= 2) {
        p.resize(size_t(length));
        if (!readAt(at + 6, p.data(), p.size())) break;
        if (function != 0x0538) {
          out.Points(p, 2, Int16At(p, 0));
        } else {
          const int32_t k = std::max<int32_t>(0, Int16At(p, 0));
          const size_t polygons = std::min<size_t>(size_t(k), (p.size() - 2) / 2);
          // The point counts of all polygons come first, the points after them: with 2 polygons
          // the points begin at byte 6. Each call returns where the next polygon starts.
          size_t pos = 2 + 2 * polygons;
          for (size_t i = 0; i < polygons; ++i) pos = out.Points(p, pos, Int16At(p, 2 + 2 * i));
        }
      }
      at += 6 + length;
      if (CheckEscAbort()) break;
    }
  }
  if (!AppendRecordsSafely(target, out.records)) ShowError(kTextWriteError);
  if (damaged) ShowError(kTextDamaged);
  UpdateAllLayerCounts();
  ZoomToExtents("", kViewDrawing);
}

void ImportWmf(const std::string& target) {
  const std::string chosen = ChooseExchangeFile(kLastImportFolderSection, ".WMF", kFileModeOpen);
  if (chosen.empty()) return;
  ReadWmfFile(chosen, target);
}

}  // namespace zarn
