/*
 * Keeps the sign's text lines in one file: a header followed by numbered slots, each a line record
 * with its frame. Most operations read the whole file into memory, change slots there and replace
 * the file in one go, while a change to the header alone is patched in place. Passes that draw,
 * convert or measure share one loop that loads the header into SignHeader, repairs damaged lines,
 * hands each usable line to a callback and saves the repairs at the end. Slot numbers count from
 * 1, and a length byte of 0 marks a slot as empty without moving the others.
 */
#include "fonts/text_line_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fonts/font_format.h"
#include "fonts/text_layout.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/settings_defaults.h"
#include "foundation/texts.h"
#include "drawing/drawing_layers.h"
#include "drawing/element_utils.h"
#include "platform/canvas.h"
#include "ui/element_drawing.h"
#include "ui/info_panel.h"
#include "ui/number_fields.h"
#include "ui/view_content.h"

namespace zarn {

// TextLineOffset and ReadTextLine judge slot numbers by the line count in here, so the header has
// to be loaded before they are used.
TDrawingHeaderRec SignHeader{};
TTextLineRec CurrentTextLine{};
TTextFrameRec CurrentTextFrame{};
int16_t CurrentTextLineNumber = 1;

namespace {

constexpr int32_t kCopyMode = platform::kRop2CopyPen;
constexpr int16_t kTextBadLine = 9862;
// The sums of 64, 128 or 192 for the vertical and 12, 18 or 26 for the horizontal place, as
// TextLineFrame splits them: 90 is 64 + 26.
constexpr uint8_t kAlignments[] = {76, 82, 90, 140, 146, 154, 204, 210, 218};
constexpr uint8_t kMaxText = 100;

std::string SignFile() { return WorkFolder + kTextLineFileName; }
std::string ScratchFile() { return WorkFolder + kTextLineScratchName; }

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!FileExists(name)) return bytes;
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return bytes;
  bytes.resize(size_t(std::max(FileSize(f), 0)));
  uint32_t got = 0;
  if (!bytes.empty()) BlockRdL(f, bytes.data(), uint32_t(bytes.size()), got);
  // Cut to what was really read, so callers can judge a short or failed read by the size alone.
  bytes.resize(got);
  Close(f);
  return bytes;
}

bool ReplaceFileBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  // The new content goes to a second file that takes the name only once it is complete; a short
  // write erases it and leaves the old file as it was.
  const std::string scratch = name == SignFile() ? ScratchFile() : name + ".$$$";
  TFileVar f;
  Assign(f, scratch);
  Rewrite(f, 1);
  if (!f.IsOpen()) return false;
  uint32_t put = 0;
  if (!bytes.empty()) BlockWrL(f, bytes.data(), uint32_t(bytes.size()), put);
  Close(f);
  if (put != bytes.size()) {
    EraseFileIfPresent(scratch);
    return false;
  }
  ReNameFile(scratch, name);
  return true;
}

namespace {

// Writes bytes at an offset of an existing file.
void WriteAt(const std::string& name, int32_t at, const void* data, uint32_t size) {
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 2);
  if (!f.IsOpen()) return;
  Seek(f, at);
  uint32_t put = 0;
  BlockWrL(f, data, size, put);
  Close(f);
}

TDrawingHeaderRec HeaderOf(const std::vector<uint8_t>& bytes) {
  TDrawingHeaderRec h;
  // Copies without a check: the caller makes sure that a whole header is there.
  std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

// The number of slots of the header, held to 0..4000.
int16_t SlotCount(const TDrawingHeaderRec& h) {
  // Copied to a local first because clamp takes references and the packed field may be misaligned.
  const int16_t n = h.LineCount;
  return std::clamp<int16_t>(n, 0, kMaxTextLines);
}

// Slot 1 starts right behind the header at 379.
size_t SlotAt(int32_t k) { return size_t(kSignHeaderSize) + size_t(kTextSlotSize) * size_t(k - 1); }

// Line k of the file's bytes; false when fewer than 160 bytes of it exist.
// A slot without its whole frame has a cleared frame.
bool SlotOf(const std::vector<uint8_t>& bytes, int32_t k, TTextLineRec& line,
            TTextFrameRec& frame) {
  const size_t at = SlotAt(k);
  std::memset(&frame, 0, sizeof frame);
  if (at + kTextLineSize > bytes.size()) return false;
  std::memcpy(&line, bytes.data() + at, kTextLineSize);
  // The last slot may end after its line record; it still counts, with the cleared frame.
  if (at + kTextSlotSize <= bytes.size())
    std::memcpy(&frame, bytes.data() + at + kTextLineSize, sizeof frame);
  return true;
}

void PutSlot(std::vector<uint8_t>& bytes, int32_t k, const TTextLineRec& line,
             const TTextFrameRec& frame) {
  const size_t at = SlotAt(k);
  // Slots skipped by a store far behind the end are filled with zeros, which reads as lines
  // without text.
  if (bytes.size() < at + kTextSlotSize) bytes.resize(at + kTextSlotSize, 0);
  std::memcpy(bytes.data() + at, &line, kTextLineSize);
  std::memcpy(bytes.data() + at + kTextLineSize, &frame, sizeof frame);
}

bool Finite(float v) { return std::isfinite(v); }
// |v| <= limit, false for NaN.
bool Within(float v, float limit) { return std::fabs(v) <= limit; }

// A length above 100 counts as no text, like a length of 0.
bool HasText(const TTextLineRec& line) { return line.Text[0] != 0 && line.Text[0] <= kMaxText; }

void PutWorkArea(TDrawingHeaderRec& h) {
  h.WorkArea = WorkArea;
  h.MarginLeft = WorkMargins.Min.X;
  h.MarginTop = WorkMargins.Max.Y;
  h.MarginRight = WorkMargins.Max.X;
  h.MarginBottom = WorkMargins.Min.Y;
}

void WriteHeaderFile(const TDrawingHeaderRec& h) {
  const std::string name = SignFile();
  // A file without a complete header is replaced by the header alone; otherwise only the header
  // bytes are overwritten and the slots stay.
  if (GetFileSize(name) < kSignHeaderSize) {
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    ReplaceFileBytes(name, bytes);
    return;
  }
  WriteAt(name, 0, &h, sizeof h);
}

// Reads the line of a slot for drawing and rebuilding: an invalid line is
// repaired and written back; false when it cannot be used (no text, or
// still invalid after the repair: it is skipped, the lines after it stay).
bool UsableLine(std::vector<uint8_t>& bytes, int32_t k, TTextLineRec& line, TTextFrameRec& frame,
                bool& repaired) {
  if (!SlotOf(bytes, k, line, frame)) return false;
  // TextLineInvalid does not look at the layer, yet the callers use it as an index and for file
  // names, so it is tested here as well.
  if (TextLineInvalid(line) || line.Layer < 0 || line.Layer > 50) {
    if (SanitizeTextLine(line) > 0) {
      // The repair goes into the bytes in memory; KeepRepairs writes them after the whole pass.
      std::memcpy(bytes.data() + SlotAt(k), &line, kTextLineSize);
      repaired = true;
    }
    if (TextLineInvalid(line)) return false;
  }
  return HasText(line);
}

// Writes back the lines a drawing pass repaired.
void KeepRepairs(const std::vector<uint8_t>& bytes, bool repaired) {
  if (repaired) ReplaceFileBytes(SignFile(), bytes);
}

// Holds the element buffer for a pass, leaving one the caller holds alone.
class ElementBufferHold {
 public:
  // Allocates only when there is no buffer yet, so holds may nest and TextLineToElements finds one
  // ready instead of allocating for each line.
  ElementBufferHold() : mine_(ElementBuffer == nullptr) {
    if (mine_) AllocRecordBuffer(1, 1);
  }
  ~ElementBufferHold() {
    if (mine_) AllocRecordBuffer(1, 0);
  }

 private:
  bool mine_;
};

// The bytes of the file with its header read into SignHeader; empty when
// there is no complete header.
std::vector<uint8_t> LoadSign() {
  std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  // An incomplete file leaves SignHeader as it was.
  if (bytes.size() < size_t(kSignHeaderSize)) {
    bytes.clear();
    return bytes;
  }
  SignHeader = HeaderOf(bytes);
  return bytes;
}

bool EscapeAfter(int32_t k) { return k % 7 == 0 && CheckEscAbort(); }

// Visits every usable line of the file in order (repairs kept), with the
// element buffer held; Escape stops after every 7th line.
template <typename Visit>
void ForEachUsableLine(Visit visit) {
  std::vector<uint8_t> bytes = LoadSign();
  if (bytes.empty()) return;
  ElementBufferHold buffer;
  bool repaired = false;
  const int16_t n = SlotCount(SignHeader);
  for (int32_t k = 1; k <= n; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    // The count in the header may exceed the slots that exist; the end of the bytes decides.
    if (SlotAt(k) + kTextLineSize > bytes.size()) break;
    if (UsableLine(bytes, k, line, frame, repaired)) {
      // The stored frame is dropped so that TextLineFrame, which first draws the frame it is
      // given, finds one with coinciding corners and draws nothing for it.
      ClearTextLineExtra(frame);
      // The callback works on copies: what it changes in the line or frame does not reach the
      // file. Returning false ends the pass.
      if (!visit(line, frame)) break;
    }
    if (EscapeAfter(k)) break;
  }
  // Runs after an early stop too, so the repairs made up to then are kept.
  KeepRepairs(bytes, repaired);
}

std::string Compact3(float v) {
  std::string text;
  RealToText(0, 3, text, v);
  return text;
}

}  // namespace

TDrawingHeaderRec DefaultSignHeader() {
  TDrawingHeaderRec h;
  // The line count, the notes and the section offsets start at zero this way.
  std::memset(&h, 0, sizeof h);
  PutWorkArea(h);
  h.MarginFlags = 7;
  h.LargePercent = 150;
  h.SmallPercent = 75;
  h.RaisePercent = 50;
  h.LowerPercent = 50;
  h.WidePercent = 150;
  h.ExtraSlant = 10;
  h.WordSpacing = 1;
  h.Reserved65 = 110;
  h.SpacingPercent = 150;
  h.ShearAngle = 10;
  h.RunningNumber = 1;
  h.Reserved169 = 3.0f;
  h.FormatVersion = 8;
  return h;
}

int32_t TextLineOffset(int32_t index) {
  // The index counts from 0 and the result is relative to the end of the header. One place behind
  // the last line is still accepted: with 3 lines an index of 7 is reported and becomes 4, and a
  // negative one becomes 0.
  const int32_t last = SlotCount(SignHeader) + 1;
  if (index > last) {
    std::string text = GetText(kTextBadLine, -39) + std::to_string(index) + "!";
    if (text.size() > 40) text.resize(40);
    ShowWarning(text);
    AppendLogLine(0, text);
    index = last;
  }
  return std::clamp<int32_t>(index, 0, kMaxTextLines) * kTextSlotSize;
}

void ReadTextLine(TFileVar& f, int16_t n, TTextLineRec& line) {
  const int32_t at = kSignHeaderSize + TextLineOffset(n - 1);
  // A number outside the sign or a record cut off by the end of the file yields the defaults
  // instead of an error.
  if (n < 1 || n > SignHeader.LineCount || FileSize(f) < at + kTextLineSize) {
    DefaultTextLine(line);
    return;
  }
  Seek(f, at);
  uint32_t got = 0;
  // Read into a local, so a short read cannot leave half a record in the caller's line.
  TTextLineRec read;
  BlockRdL(f, &read, kTextLineSize, got);
  if (got != uint32_t(kTextLineSize)) {
    DefaultTextLine(line);
    return;
  }
  line = read;
  // Repairs the caller's copy; the file is not changed here.
  SanitizeTextLine(line);
}

void LoadTextLine(int16_t n, TTextLineRec& line) {
  const std::string name = SignFile();
  if (!FileExists(name)) {
    DefaultTextLine(line);
    return;
  }
  TFileVar f;
  Assign(f, name);
  Reset(f, 1, 0);
  if (!f.IsOpen()) {
    DefaultTextLine(line);
    return;
  }
  // Relies on the line count in SignHeader, which this function does not load.
  ReadTextLine(f, n, line);
  Close(f);
}

void StoreTextLine(int16_t n, const TTextLineRec& line, const TTextFrameRec& frame) {
  if (n < 1 || n > kMaxTextLines) return;
  TDrawingHeaderRec header;
  // Must come before the bytes are read: without a complete header it writes a new one, which the
  // next line then finds.
  ReadSignHeader(header);
  std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  PutSlot(bytes, n, line, frame);
  if (header.LineCount < n) header.LineCount = n;
  // PutSlot has grown the bytes beyond the header by now, so the copy fits even if nothing could
  // be read.
  std::memcpy(bytes.data(), &header, sizeof header);
  SignHeader = header;
  ReplaceFileBytes(SignFile(), bytes);
}

void ReadSignHeader(TDrawingHeaderRec& header) {
  const std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  if (bytes.size() >= size_t(kSignHeaderSize)) {
    header = HeaderOf(bytes);
    return;
  }
  // Reading has a side effect here: the default header is written to the file, SignHeader is
  // replaced and the current line goes back to 1.
  InitDrawingHeader(header);
}

void LoadSignHeader() { ReadSignHeader(SignHeader); }

void WriteDrawingHeader(TDrawingHeaderRec& header, int16_t n) {
  // The count is raised but not lowered, so a caller cannot drop lines by passing a smaller
  // number.
  if (header.LineCount < n) header.LineCount = n;
  WriteHeaderFile(header);
}

void InitDrawingHeader(TDrawingHeaderRec& header) {
  header = DefaultSignHeader();
  SignHeader = header;
  WriteHeaderFile(SignHeader);
  CurrentTextLineNumber = 1;
}

void ClearSignTitles() {
  // The header as the file holds it: a start finishing a clearing a kill cut
  // short comes here before anything has read it, and writing the header
  // from memory would put zeros over the text settings.
  ReadSignHeader(SignHeader);
  std::memset(SignHeader.Notes, 0, sizeof SignHeader.Notes);
  WriteHeaderFile(SignHeader);
}

void CheckDrawingHeader(TDrawingHeaderRec& header) {
  if (header.RunningNumber == 0 || header.RunningNumber > 100000 || header.RunningNumber < -100000)
    header.RunningNumber = 1;
}

void NewSign() {
  TDrawingHeaderRec header;
  ReadSignHeader(header);
  PutWorkArea(header);
  CurrentTextLineNumber = 0;
  header.LineCount = 0;
  // The header alone replaces the file, which removes all slots, while the text settings and notes
  // just read survive.
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  ReplaceFileBytes(SignFile(), bytes);
  SignHeader = header;
  CurrentTextLineNumber = 1;
  CreateEmptyFile(WorkFolder + "VekAR2.TMP");
  DefaultTextLine(CurrentTextLine);
  ClearTextLineExtra(CurrentTextFrame);
}

void DefaultTextLine(TTextLineRec& line) {
  ReadSection(38, &line, sizeof line);
  if (TextLineInvalid(line)) {
    InitFontSection();
    // Read again because the section was just reset and the record in hand is the rejected one.
    ReadSection(38, &line, sizeof line);
  }
  line.X = (WorkArea.Min.X + WorkArea.Max.X) / 2.0f;
  // Ten units below the top margin: an area from 0 to 200 with a top margin of 5 percent gives
  // 0.95 * 200 - 10 = 180.
  line.Y = WorkArea.Min.Y + (100.0f - WorkMargins.Max.Y) / 100.0f * (WorkArea.Max.Y - WorkArea.Min.Y) -
           10.0f;
  SetTextLineText(line, "");
  line.Layer = CurrentLayer;
}

void CheckTextDefaults() {
  TTextLineRec line;
  ReadSection(38, &line, sizeof line);
  if (TextLineInvalid(line)) InitFontSection();
}

bool TextLineInvalid(const TTextLineRec& l) {
  // The tests are phrased as "not within", so NaN makes a line invalid. A radius of 0 means
  // straight text, and one between 0 and 1 is refused. The width factor is tested by magnitude
  // because negative values mirror the text.
  const float radius = std::fabs(l.ArcRadius);
  return l.Text[0] > kMaxText || !Within(l.X, 10000) || !Within(l.Y, 10000) ||
         !Within(l.Angle, 360) || !(l.Height <= 10000 && l.Height >= 0.01f) ||
         !(std::fabs(l.WidthFactor) <= 10000 && std::fabs(l.WidthFactor) >= 0.01f) ||
         !(std::fabs(l.FrameWidth) <= 10000 && std::fabs(l.FrameWidth) >= 0.001f) ||
         (l.FrameType != 'B' && l.FrameType != 'T' && l.FrameType != 'V') ||
         !Within(l.SlantAngle, 50) || !Within(l.CharSpacing, 10000) || !Within(radius, 10000) ||
         (radius > 0 && radius < 1);
}

bool TextLineEmpty(const TTextLineRec& line) { return line.Text[0] == 0 || TextLineInvalid(line); }

bool TextLineHasText(std::string& text) {
  // Shortens the caller's string as well, to the length a line can hold.
  if (text.size() > kMaxText) text.resize(kMaxText);
  return !text.empty();
}

void ClearTextLineExtra(TTextFrameRec& frame) { std::memset(&frame, 0, sizeof frame); }

// Packed fields are assigned by name: a reference to one may be misaligned.
#define ZARN_REPAIR(bad, field, value) \
  do {                                  \
    if (bad) {                          \
      field = value;                    \
      ++count;                          \
    }                                   \
  } while (false)
// Tests and assigns a field and adds to a variable named count, which must exist wherever the
// macro is used.
#define ZARN_REPAIR_UNBOUNDED(field) ZARN_REPAIR(!Finite(field) || std::fabs(field) > 10000, field, 0.0f)

int32_t SanitizeTextLine(TTextLineRec& l) {
  // Order matters: the first group turns unusable numbers into 0, and the later range checks turn
  // a 0 that a field may not hold into its default. A height of NaN becomes 0, then 10, and counts
  // as two repairs, so the result is the number of repairs, not of fields.
  int32_t count = 0;
  // An impossible length empties the text, since its characters cannot be relied on either.
  ZARN_REPAIR(l.Text[0] > kMaxText, l.Text[0], 0);
  ZARN_REPAIR_UNBOUNDED(l.X);
  ZARN_REPAIR_UNBOUNDED(l.Y);
  ZARN_REPAIR_UNBOUNDED(l.Height);
  ZARN_REPAIR_UNBOUNDED(l.WidthFactor);
  ZARN_REPAIR_UNBOUNDED(l.FrameWidth);
  ZARN_REPAIR_UNBOUNDED(l.SlantAngle);
  ZARN_REPAIR_UNBOUNDED(l.CharSpacing);
  ZARN_REPAIR_UNBOUNDED(l.ArcRadius);
  ZARN_REPAIR_UNBOUNDED(l.Angle);
  ZARN_REPAIR_UNBOUNDED(l.LineSpacing);
  ZARN_REPAIR(l.FontFile[0] > 12, l.FontFile[0], 12);
  ZARN_REPAIR(std::fabs(l.Angle) > 360, l.Angle, 0.0f);
  ZARN_REPAIR(l.CaseMode != 'G' && l.CaseMode != 'K', l.CaseMode, 'K');
  ZARN_REPAIR(l.Height < 0.005f || l.Height > 9999.99f, l.Height, 10.0f);
  ZARN_REPAIR(std::fabs(l.WidthFactor) < 0.001f, l.WidthFactor, 1.0f);
  ZARN_REPAIR(std::fabs(l.FrameWidth) > 10000 || std::fabs(l.FrameWidth) < 0.001f, l.FrameWidth,
              1.0f);
  ZARN_REPAIR(l.FrameType != 'B' && l.FrameType != 'T' && l.FrameType != 'V', l.FrameType, 'V');
  ZARN_REPAIR(std::fabs(l.SlantAngle) > 50, l.SlantAngle, 0.0f);
  ZARN_REPAIR(l.CharSpacing > 10000 || l.CharSpacing < 0, l.CharSpacing, 2.5f);
  ZARN_REPAIR(std::find(std::begin(kAlignments), std::end(kAlignments), l.Alignment) ==
                  std::end(kAlignments),
              l.Alignment, 90);
  ZARN_REPAIR(std::fabs(l.ArcRadius) > 0 && std::fabs(l.ArcRadius) < 1, l.ArcRadius, 0.0f);
  ZARN_REPAIR(l.ArcSide != 'N' && l.ArcSide != 'P', l.ArcSide, 'P');
  // A negative spacing is a gap in mm (the spacing dialog's third row) and stays.
  ZARN_REPAIR(l.LineSpacing > 10000 || l.LineSpacing < -10000, l.LineSpacing, 15.0f);
  ZARN_REPAIR(l.Layer < 0 || l.Layer > 50, l.Layer, 0);
  return count;
}

void RepairSignFile(int32_t& count) {
  count = 0;
  std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  if (bytes.size() < size_t(kSignHeaderSize)) return;
  TDrawingHeaderRec h = HeaderOf(bytes);
  ZARN_REPAIR_UNBOUNDED(h.WorkArea.Min.X);
  ZARN_REPAIR_UNBOUNDED(h.WorkArea.Min.Y);
  ZARN_REPAIR_UNBOUNDED(h.WorkArea.Max.X);
  ZARN_REPAIR_UNBOUNDED(h.WorkArea.Max.Y);
  ZARN_REPAIR_UNBOUNDED(h.MarginLeft);
  ZARN_REPAIR_UNBOUNDED(h.MarginTop);
  ZARN_REPAIR_UNBOUNDED(h.MarginRight);
  ZARN_REPAIR_UNBOUNDED(h.MarginBottom);
  ZARN_REPAIR(h.LineCount > kMaxTextLines || h.LineCount < 0, h.LineCount, 0);
  // A count beyond the slots that exist would read lines that are not there.
  const int32_t present =
      int32_t((bytes.size() - kSignHeaderSize + kTextSlotSize - kTextLineSize) / kTextSlotSize);
  // Adding the size of the frame before dividing counts a last slot that holds just its line
  // record.
  ZARN_REPAIR(h.LineCount > present, h.LineCount, int16_t(present));
// Written as "not in range" so that NaN is caught too; a bad value becomes 100.
#define ZARN_REPAIR_PERCENT(field) ZARN_REPAIR(!(field >= 1 && field <= 1000), field, 100.0f)
  ZARN_REPAIR_PERCENT(h.LargePercent);
  ZARN_REPAIR_PERCENT(h.SmallPercent);
  ZARN_REPAIR_PERCENT(h.RaisePercent);
  ZARN_REPAIR_PERCENT(h.LowerPercent);
  ZARN_REPAIR_PERCENT(h.WidePercent);
  ZARN_REPAIR_PERCENT(h.ExtraSlant);
  ZARN_REPAIR_PERCENT(h.Reserved65);
  ZARN_REPAIR_PERCENT(h.SpacingPercent);
#undef ZARN_REPAIR_PERCENT
  ZARN_REPAIR(!(h.WordSpacing >= 0 && h.WordSpacing <= 100), h.WordSpacing, 1.0f);
  ZARN_REPAIR(!Finite(h.ShearAngle) || std::fabs(h.ShearAngle) > 45, h.ShearAngle, 0.0f);
  for (int i = 0; i < 4; ++i) ZARN_REPAIR(h.SectionOffsets[i] < 0, h.SectionOffsets[i], 9999999);
  ZARN_REPAIR(h.RunningNumber == 0 || h.RunningNumber > 999999 || h.RunningNumber < -999999,
              h.RunningNumber, 1);
  // The repaired header goes into the bytes first, and its corrected count then bounds the loop.
  std::memcpy(bytes.data(), &h, sizeof h);
  for (int32_t k = 1; k <= h.LineCount; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    if (!SlotOf(bytes, k, line, frame)) break;
    const int32_t n = SanitizeTextLine(line);
    if (n == 0) continue;
    std::memcpy(bytes.data() + SlotAt(k), &line, kTextLineSize);
    count += n;
  }
  // An intact file is not rewritten, but SignHeader takes the header just read either way.
  if (count > 0) ReplaceFileBytes(SignFile(), bytes);
  SignHeader = h;
}

#undef ZARN_REPAIR_UNBOUNDED
#undef ZARN_REPAIR

bool CompactTextLines() {
  const std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  if (bytes.size() < size_t(kSignHeaderSize)) return false;
  TDrawingHeaderRec h = HeaderOf(bytes);
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + kSignHeaderSize);
  int16_t kept = 0, seen = 0;
  // Goes by the slots in the file, not by the header's count, so lines behind a count that is too
  // small are kept.
  for (int32_t k = 1; SlotAt(k) + kTextLineSize <= bytes.size() && k <= kMaxTextLines; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    SlotOf(bytes, k, line, frame);
    ++seen;
    if (!HasText(line)) continue;
    // Lines move up in their old order: of five slots with the second and fourth empty, 1, 3 and 5
    // become 1, 2 and 3.
    PutSlot(out, ++kept, line, frame);
  }
  h.LineCount = kept;
  std::memcpy(out.data(), &h, sizeof h);
  CurrentTextLineNumber = 1;
  if (!ReplaceFileBytes(SignFile(), out)) return false;
  SignHeader = h;
  // True when slots were dropped; false also covers a sign that had nothing to remove.
  return kept < seen;
}

void MarkLayerTextsEmpty(int16_t layer) {
  std::vector<uint8_t> bytes = LoadSign();
  if (bytes.empty()) return;
  bool changed = false;
  for (int32_t k = 1; SlotAt(k) + kTextLineSize <= bytes.size() && k <= kMaxTextLines; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    SlotOf(bytes, k, line, frame);
    if (line.Layer != layer || line.Text[0] == 0) continue;
    // Clearing the length byte keeps the slot and so the numbers of the other lines, until
    // CompactTextLines closes the gaps.
    bytes[SlotAt(k) + offsetof(TTextLineRec, Text)] = 0;
    changed = true;
  }
  if (changed) ReplaceFileBytes(SignFile(), bytes);
}

void DeleteTextLinesOfLayer(int16_t layer) {
  // The marking has to come first, since the compaction removes exactly the slots without text.
  MarkLayerTextsEmpty(layer);
  CompactTextLines();
}

void BlankAllTexts() {
  std::vector<uint8_t> bytes = LoadSign();
  if (bytes.empty()) return;
  for (int32_t k = 1; SlotAt(k) + kTextLineSize <= bytes.size() && k <= kMaxTextLines; ++k) {
    uint8_t* text = bytes.data() + SlotAt(k) + offsetof(TTextLineRec, Text);
    // One space still counts as text, so the lines keep their slots and settings through a later
    // compaction.
    text[0] = 1;
    text[1] = ' ';
  }
  ReplaceFileBytes(SignFile(), bytes);
}

bool TextFileHasLines() { return GetFileSize(SignFile()) >= kSignHeaderSize + 1; }

bool HasTextLines() {
  if (!FileExists(SignFile())) return false;
  // Also refreshes SignHeader, because LoadSign must run before the count is looked at.
  return !LoadSign().empty() && SignHeader.LineCount > 0;
}

int16_t CountTextLines(int16_t layer) {
  if (!FileExists(SignFile())) {
    TDrawingHeaderRec header;
    // A missing file is created with the default header as a side effect of counting.
    InitDrawingHeader(header);
    return 0;
  }
  const std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  if (bytes.size() < size_t(kSignHeaderSize)) return 0;
  const int16_t n = SlotCount(HeaderOf(bytes));
  int16_t found = 0;
  for (int32_t k = 1; k <= n; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    if (!SlotOf(bytes, k, line, frame)) break;
    // A negative layer counts the lines of all layers.
    if (HasText(line) && (layer < 0 || line.Layer == layer)) ++found;
  }
  return found;
}

void CountSignTexts(TSignTextCount (&table)[kSignTextLayers]) {
  for (TSignTextCount& t : table) t = TSignTextCount{};
  const std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  if (bytes.size() <= size_t(kSignHeaderSize)) return;
  const int16_t n = SlotCount(HeaderOf(bytes));
  for (int32_t k = 1; k <= n; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    if (!SlotOf(bytes, k, line, frame)) break;
    if (!HasText(line) || line.Layer < 0 || line.Layer >= kSignTextLayers) continue;
    // Spaces and control codes are left out: "A B" adds 2. The loop stays inside the text because
    // HasText has limited the length to 100.
    for (uint8_t i = 1; i <= line.Text[0]; ++i)
      if (line.Text[i] > 32) ++table[line.Layer].Characters;
    ++table[line.Layer].Lines;
  }
}

void ReadTextLineLayers(TFileVar& f, int16_t count, int16_t* layers) {
  const int32_t size = FileSize(f);
  for (int32_t k = 1; k <= count; ++k) {
    // Stays -1 for a slot that is cut off, unreadable or without text. The array needs room for
    // count entries.
    layers[k - 1] = -1;
    const int32_t at = int32_t(SlotAt(k));
    if (at + kTextLineSize > size) continue;
    TTextLineRec line;
    uint32_t got = 0;
    Seek(f, at);
    BlockRdL(f, &line, kTextLineSize, got);
    if (got == uint32_t(kTextLineSize) && HasText(line)) layers[k - 1] = line.Layer;
  }
}

int16_t TakeLayerEntry(int16_t layer, int16_t count, int16_t* layers) {
  for (int16_t i = 0; i < count; ++i)
    if (layers[i] == layer) {
      // Marks the entry as taken so that the next call finds the following one: for 2, 5, 2 and
      // layer 2 the calls give 1, 3 and then -1. The layer asked for must not be -1 itself.
      layers[i] = -1;
      return int16_t(i + 1);
    }
  return -1;
}

void DrawSignTexts() {
  ForEachUsableLine([](TTextLineRec& line, TTextFrameRec& frame) {
    if (!LayerVisible[line.Layer]) return true;
    TextLineFrame(SignHeader, line, frame, true, kCopyMode, 3);
    // While frames are shown, a text whose scaled height is below 6 or whose frame is outside the
    // view is left as a frame; otherwise every visible layer's text is drawn.
    if ((line.Height * ScaleX >= 6 && !TextFrameOffScreen(frame)) || TextFrameDisplay == 0) {
      // Set after TextLineFrame, which may have switched to the colour of the frame.
      SetColorMode(kCopyMode, LayerColour(line.Layer));
      TextLineToElements(SignHeader, line, frame, 0);
    }
    return true;
  });
}

void RebuildTextLayers(bool reset) {
  ForEachUsableLine([](TTextLineRec& line, TTextFrameRec& frame) {
    std::string name;
    LayerFileName(line.Layer, name);
    int16_t h = 0;
    // The vectors are added behind what the layer already holds; a layer without a file gets a new
    // one. Repeating the call without a reset adds the same texts again.
    const bool append = FileExists(name);
    OpenElementFile(name, append ? 1 : 2, h, append ? 2 : 0);
    if (h == 0) return false;
    if (append) SeekElementFileEnd(h);
    TextLineFrame(SignHeader, line, frame, false, kCopyMode, 0);
    SetColorMode(kCopyMode, LayerColour(line.Layer));
    TextLineToElements(SignHeader, line, frame, h);
    // Closed before the layer's count is updated, and reopened for the next line, which may belong
    // to another layer.
    CloseFile(h);
    UpdateLayerCount(line.Layer);
    return true;
  });
  // Must follow the pass: the pass may write its repaired copy of the file at the end, which would
  // bring the lines back.
  if (reset) NewSign();
}

void TextLinesExtents(int16_t layer, TBoxRec& box) {
  InitBox(box);
  const std::string arcFile = WorkFolder + "VekAR2.TMP";
  int16_t arcHandle = 0;
  ForEachUsableLine([&](TTextLineRec& line, TTextFrameRec& frame) {
    if (layer >= 0 && line.Layer != layer) return true;
    TextLineFrame(SignHeader, line, frame, false, kCopyMode, 0);
    if (frame.ArcFlag != 0) {
      // The corners do not bound a curved text, so arcs are laid out as vectors into a scratch
      // file that is measured below. It is created at the first arc and overwrites the
      // construction preview.
      if (arcHandle == 0) OpenElementFile(arcFile, 2, arcHandle, 0);
      if (arcHandle != 0) TextLineToElements(SignHeader, line, frame, arcHandle);
      return true;
    }
    for (const TFramePoint& c : frame.Corners) {
      const float x = c.X, y = c.Y;
      if (x < box.Min.X) box.Min.X = x;
      if (y < box.Min.Y) box.Min.Y = y;
      if (x > box.Max.X) box.Max.X = x;
      if (y > box.Max.Y) box.Max.Y = y;
    }
    return true;
  });
  if (arcHandle == 0) return;
  CloseFile(arcHandle);
  TBoxRec arcs;
  {
    // The hold of the pass above has ended, so the measuring needs its own.
    ElementBufferHold buffer;
    GetFileBoxInBuffer(arcFile, true, arcs);
  }
  UnionBox(box, arcs, box);
}

void TransformTextLines(int16_t layer, TFramePoint vector, TFramePoint centre, int16_t kind) {
  std::vector<uint8_t> bytes = LoadSign();
  if (bytes.empty()) return;
  ElementBufferHold buffer;
  bool changed = false;
  const int16_t n = SlotCount(SignHeader);
  for (int32_t k = 1; k <= n; ++k) {
    TTextLineRec line;
    TTextFrameRec frame;
    if (!SlotOf(bytes, k, line, frame)) break;
    if (HasText(line) && (layer < 0 || line.Layer == layer)) {
      // Kind 1 shifts by the vector. Kind 4 scales about the centre: with a centre of 100 and
      // factor 2, X = 120 becomes 140, and the height follows the X factor alone. Other kinds
      // leave the line's position and height and just renew the frame.
      if (kind == 1) {
        line.X += vector.X;
        line.Y += vector.Y;
      } else if (kind == 4) {
        line.X = centre.X + vector.X * (line.X - centre.X);
        line.Y = centre.Y + vector.Y * (line.Y - centre.Y);
        line.Height *= vector.X;
      }
      ClearTextLineExtra(frame);
      // A line that became invalid is stored with the cleared frame.
      if (!TextLineInvalid(line)) TextLineFrame(SignHeader, line, frame, false, kCopyMode, 0);
      PutSlot(bytes, k, line, frame);
      changed = true;
    }
    if (EscapeAfter(k)) break;
  }
  if (changed) ReplaceFileBytes(SignFile(), bytes);
}

bool AskConvertTexts() {
  int16_t answer = 0;
  ButtonMessageBox(GetText(2885, -39),
                   GetText(512, -39) + "\r\n(" + GetText(348, -39) + ")?", GetText(1493, -29),
                   "TextInGrafik", GetText(609, -29), "OK", GetText(2035, -29), "Abbruch", 0, 0,
                   answer);
  // Button 1 converts the texts and empties the sign, button 2 goes on without converting, and any
  // other answer returns false so that the caller can stop.
  if (answer == 1) {
    RebuildTextLayers(true);
    return true;
  }
  return answer == 2;
}

void LogTextParameters() {
  // The log is written before the sign is loaded for the session.
  const std::vector<uint8_t> bytes = ReadFileBytes(SignFile());
  // Uses a header of its own, so logging does not disturb SignHeader or create a file.
  const TDrawingHeaderRec h =
      bytes.size() >= size_t(kSignHeaderSize) ? HeaderOf(bytes) : DefaultSignHeader();
  std::string first = "SPar Gr=" + Compact3(h.LargePercent) + " Kl=" + Compact3(h.SmallPercent) +
                      " Ho=" + Compact3(h.RaisePercent) + " Ti=" + Compact3(h.LowerPercent) +
                      " Ve=" + Compact3(h.WidePercent);
  std::string second = "SPar Ne=" + Compact3(h.ExtraSlant) + " Sp=" + Compact3(h.SpacingPercent) +
                       " Sv=" + Compact3(h.ShearAngle) + " Wa=" + Compact3(h.WordSpacing * 100.0f) +
                       " Nr=" + std::to_string(h.RunningNumber);
  if (first.size() > 80) first.resize(80);
  if (second.size() > 80) second.resize(80);
  AppendLogLine(9805, first);
  AppendLogLine(9806, second);
}

}  // namespace zarn
