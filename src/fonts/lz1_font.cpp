/*
 * Converts a font file made of a character directory and a shared record pool into a ".ZZE" font
 * and makes that the current font. ReadLz1Directory checks the layout and keeps the file's bytes;
 * ConvertLz1Font then has ExtractLz1Character write each code from 32 to 255 to a work file, loads
 * it back, measures its width and adds it to the new font. The editor state changes only after the
 * font has been written.
 */
#include "fonts/lz1_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts/character_view.h"
#include "fonts/font_conversion.h"
#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/record_lists.h"
#include "ui/progress_bar.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int16_t kTextBadRecord = 58;
constexpr int16_t kTextDamagedFile = 5552;
constexpr int16_t kTextDamagedCharacters = 5553;
constexpr int16_t kTextRead = 9847, kTextWrite = 9848;
constexpr uint8_t kWidthCurveSegments = 10;
constexpr int16_t kSpaceWidth = 300;

// Does no range check: the four bytes from at on must lie inside b.
int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  return int32_t(LoadUInt32LE(b.data() + at));
}

// The float glyph record of an element record; false for ops a glyph does
// not keep.
bool AppendFloatRecord(std::string& out, const TElementRec& r) {
  const uint8_t code = FloatGlyphCode(r.Op);
  // Z is not stored: a record is the code byte and two floats, nine bytes.
  if (code == 0 || r.Op > 18) return false;
  uint8_t bytes[9];
  bytes[0] = code;
  StoreFloatLE(bytes + 1, r.X);
  StoreFloatLE(bytes + 5, r.Y);
  out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return true;
}

}  // namespace

bool ReadLz1Directory(const std::string& fileName, TLz1Directory& directory) {
  // Cleared first, so a failed read leaves an empty directory and not the entries of an earlier
  // file.
  directory = TLz1Directory{};
  if (!IsFilePresent(fileName)) return false;
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  if (bytes.size() < 4) return false;
  const int32_t n = Int32At(bytes, 0);
  // The count is checked before it is used to compute where the pool starts, and that start before
  // any entry is read.
  if (n < 0 || n > kLz1MaxEntries) return false;
  const int64_t poolStart = 4 + int64_t(kLz1EntrySize) * n;
  if (poolStart > int64_t(bytes.size())) return false;
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = 4 + size_t(kLz1EntrySize) * size_t(i);
    TLz1Entry e;
    e.Code = uint16_t(bytes[at] | bytes[at + 1] << 8);
    e.First = Int32At(bytes, at + 4);
    e.Count = Int32At(bytes, at + 12);
    directory.Entries.push_back(e);
  }
  directory.PoolStart = poolStart;
  // Bytes at the end too few for a whole record are not counted.
  directory.PoolRecords = (int64_t(bytes.size()) - poolStart) / int64_t(kElementRecSize);
  directory.Bytes = std::move(bytes);
  return true;
}

// The element file is rewritten in every case, so the previous character cannot remain in it. A
// code without an entry or records gives an empty file and true; false means a bad range or
// non-finite coordinates, with the usable records still saved.
bool ExtractLz1Character(const std::string& elementFile, int32_t code,
                         const TLz1Directory& directory) {
  std::vector<TElementRec> out;
  bool sound = true;
  const auto entry = std::find_if(directory.Entries.begin(), directory.Entries.end(),
                                  [code](const TLz1Entry& e) { return e.Code == code; });
  if (entry != directory.Entries.end() && entry->Count > 0) {
    const int64_t first = entry->First, count = entry->Count;
    // First counts from 1. In a pool of 10 records, First 8 with Count 3 fits (7 + 3 = 10), Count
    // 4 does not. The 64-bit values keep the sum from overflowing.
    if (first < 1 || first - 1 + count > directory.PoolRecords) {
      sound = false;
    } else {
      for (int64_t k = first; k < first + count; ++k) {
        const size_t at = size_t(directory.PoolStart + (k - 1) * int64_t(kElementRecSize));
        TElementRec r = DecodeElementRec(directory.Bytes.data() + at);
        if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) {
          sound = false;
          continue;
        }
        switch (r.Op) {
          case 10: case 11: break;
          // Ops 14 and 15 become the spline point (18) and spline end (17) that the glyph renderer
          // knows. An unknown op is reported and skipped but does not make the character count as
          // damaged.
          case 14: r.Op = 18; break;
          case 15: r.Op = 17; break;
          default:
            ShowError(kTextBadRecord);
            continue;
        }
        out.push_back(r);
      }
    }
  }
  SaveRecordList(elementFile, out);
  return sound;
}

void ConvertLz1Font(TFontEditState& state) {
  const std::string source = state.FontPath;
  TLz1Directory directory;
  if (!ReadLz1Directory(source, directory)) {
    ShowWarning(GetText(kTextDamagedFile, -39) + "\r\n" + source);
    return;
  }
  const std::string target = ExpandPath(BareFileName(source) + ".ZZE");
  AppendLogLine(uint16_t(CommandCode), source);
  AppendLogLine(uint16_t(CommandCode), target);
  WriteStatusLine(0, GetText(kTextRead, -39) + " " + source, kStatusWhite, kStatusBlack);
  WriteStatusLine(1, GetText(kTextWrite, -39) + " " + target, kStatusWhite, kStatusBlack);

  ResetCurrentFont();
  const std::string work = WorkFolder + "VekAR3.TMP";
  const uint8_t keptSegments = CurveQuality;
  TNewFont font;
  std::string damaged;
  OpenProgressBar(224);
  for (int32_t c = 32; c <= 255; ++c) {
    AdvanceProgressBar(c - 32);
    // Extraction must stay on the left of the test, as it has to run even when the list is full.
    // The limit is checked before adding, so the list can reach 63 characters.
    if (!ExtractLz1Character(work, c, directory) && damaged.size() < 60)
      damaged += (damaged.empty() ? "" : ",") + std::to_string(c);
    const std::vector<TElementRec> records = LoadRecordList(work);
    // Curves are measured with a fixed quality, so the widths do not depend on the current
    // setting, which is put back at once because it is global.
    CurveQuality = kWidthCurveSegments;
    const float right = records.empty() ? 0.0f : RecordExtents(records).Max.X;
    CurveQuality = keptSegments;
    std::string glyph;
    for (const TElementRec& r : records) AppendFloatRecord(glyph, r);
    bool clamped = false;
    // The space has no outline to measure and gets a fixed width. A glyph lying wholly left of X =
    // 0 gets width 0, not a negative one.
    const int16_t width =
        c == 32 ? kSpaceWidth : StoredWidth(std::max(0.0f, std::max(-100.0f, right)), clamped);
    font.Add(c, glyph, width);
  }
  ClearProgressBar();
  // Removes the glyph of character 255 left by the last pass.
  CreateEmptyFile(work);
  if (!font.Write(target)) {
    PendingErrorCode = 1011;
    return;
  }
  // The file name itself: a bare name without its extension would make the
  // editor create an empty font of that name when it loads it.
  state.FontPath = BareFileName(target) + ".ZZE";
  state.FontState = 1;
  SetCurrentFontFile(target);
  ReloadCurrentFont();
  // Damaged characters do not stop the conversion; they are in the font with whatever records were
  // usable.
  if (!damaged.empty()) ShowWarning(GetText(kTextDamagedCharacters, -39) + "\r\n" + damaged);
}

}  // namespace zarn
