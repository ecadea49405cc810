/*
 * Works on toolpath element files as whole record lists: they are loaded, changed in memory and
 * saved over the old file. An export goes from the file name through the optional conversion and
 * the finishing of the blocks to the copy, and both middle steps rewrite the element file itself.
 * Finishing comes after the conversion because that adds and drops records, which would make block
 * counts wrong. The path output works apart from this: records gather in the state's buffer, and a
 * flush appends them to the open file and draws them.
 */
#include "drawing/toolpath_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "drawing/drawing_file.h"
#include "drawing/drawing_layers.h"
#include "drawing/machining_records.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"

namespace zarn {

namespace {

constexpr size_t kRecord = sizeof(TElementRec);
constexpr int16_t kLG1Section = 71;
constexpr int16_t kExportFolderSection = 11;
constexpr int16_t kLayerAnswerSection = 21;
constexpr size_t kLayerAnswerByte = 283;
// The ops that open a toolpath block, in this order and without a gap; the values in the records
// play no part in recognising it.
constexpr uint8_t kHeaderOps[7] = {1, 5, 6, 7, 150, 151, 152};

std::vector<TElementRec> LoadRecords(const std::string& name) {
  const std::vector<uint8_t> bytes = ReadFileBytes(name);
  // Bytes at the end that do not fill a record are dropped.
  std::vector<TElementRec> out(bytes.size() / kRecord);
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * kRecord);
  return out;
}

bool SaveRecords(const std::string& name, const std::vector<TElementRec>& records) {
  std::vector<uint8_t> bytes(records.size() * kRecord);
  if (!bytes.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
  return WriteFileSafely(name, bytes);
}

// The options in memory. The compiler may pad this struct, so the section is packed by hand: flag
// in byte 0, float in bytes 1 to 4, ask flag in byte 5. Reading and writing have to agree on that.
struct TLG1Options {
  uint8_t Moves3D;
  float RapidOffset;
  uint8_t Ask;
};
static_assert(sizeof(float) == 4);

TLG1Options ReadLG1Options() {
  uint8_t raw[6];
  ReadSection(kLG1Section, raw, sizeof raw);
  TLG1Options o;
  o.Moves3D = raw[0];
  std::memcpy(&o.RapidOffset, raw + 1, 4);
  o.Ask = raw[5];
  return o;
}

void WriteLG1Options(const TLG1Options& o) {
  uint8_t raw[6];
  raw[0] = o.Moves3D;
  std::memcpy(raw + 1, &o.RapidOffset, 4);
  raw[5] = o.Ask;
  WriteSection(kLG1Section, raw, sizeof raw);
}

// The folder is kept with its length in byte 0 and the text behind it, which limits it to 255
// characters.
std::string ReadFolder(int16_t section) {
  uint8_t raw[256];
  ReadSection(section, raw, sizeof raw);
  return std::string(reinterpret_cast<const char*>(raw + 1), raw[0]);
}

void WriteFolder(int16_t section, const std::string& folder) {
  uint8_t raw[256] = {};
  const size_t n = std::min<size_t>(folder.size(), 255);
  raw[0] = uint8_t(n);
  std::memcpy(raw + 1, folder.data(), n);
  WriteSection(section, raw, sizeof raw);
}

}  // namespace

int32_t TornToolpathBlock(const std::vector<TElementRec>& records) {
  const auto headerAt = [&](size_t at) {
    if (at + std::size(kHeaderOps) > records.size()) return false;
    for (size_t i = 0; i < std::size(kHeaderOps); ++i)
      if (records[at + i].Op != kHeaderOps[i]) return false;
    return true;
  };
  // Start of the block not yet closed, -1 between blocks. With headers at records 0 and 40 and no
  // op 9 between them the answer is 0, the first torn block.
  int32_t open = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    if (headerAt(i)) {
      if (open >= 0) return open;
      open = int32_t(i);
      // Goes to the last header record; the loop's own step then leaves the header.
      i += std::size(kHeaderOps) - 1;
    } else if (records[i].Op == kOpBlockEnd) {
      open = -1;
    }
  }
  return open;
}

bool IsToolpathFile(const std::string& fileName) {
  TElementRec head[12];
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  const size_t count = std::min<size_t>(12, bytes.size() / kRecord);
  if (count > 0) std::memcpy(head, bytes.data(), count * kRecord);
  const size_t first = count > 0 && head[0].Op == 132 ? 1 : 0;
  // The latest start is record 5 behind an op 132, and seven header records from there end at
  // record 11. That is why 12 records are enough.
  for (size_t start = first; start <= first + 4; ++start) {
    if (start + 7 > count) break;
    bool match = true;
    for (size_t i = 0; i < 7 && match; ++i) match = head[start + i].Op == kHeaderOps[i];
    if (match) return true;
  }
  return false;
}

bool LG1OptionsWanted() { return ReadLG1Options().Ask == 1; }

bool LG1OptionsDialog() {
  TLG1Options o = ReadLG1Options();
  TFieldDescArray fields;
  fields[0].Label = GetText(3301, -39);
  fields[0].Kind = 'B';
  fields[0].Width = 5;
  fields[0].Value = o.Moves3D != 0 ? 1.0f : 0.0f;
  fields[1].Label = GetText(3302, -39);
  fields[1].Kind = 'R';
  fields[1].Width = 8;
  fields[1].Decimals = 3;
  fields[1].Value = o.RapidOffset;
  fields[1].Min = 0;
  fields[1].Max = 100;
  RunFieldDialogEx(GetText(3303, -39), fields, 2, "", 0, 0, 0);
  // A cancelled dialog is told by the value 3 in the last field record, which is none of the
  // fields shown.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return false;
  o.Moves3D = fields[0].Value != 0 ? 1 : 0;
  o.RapidOffset = std::clamp(fields[1].Value, 0.0f, 100.0f);
  WriteLG1Options(o);
  return true;
}

void ExportLG1(const std::string& elementFile) {
  if (CountElementRecords(elementFile) < 2) return;
  std::string name;
  SelectFileName(ReadFolder(kExportFolderSection), ".LG1", 0, 1, name);
  if (name.empty()) return;
  std::string folder;
  GetPathPart(name, 'D', folder);
  WriteFolder(kExportFolderSection, folder);
  if (LG1OptionsWanted()) {
    // A cancel here leaves the element file and the target as they were, though the folder is
    // already remembered.
    if (!LG1OptionsDialog()) return;
    // The dialog hands its result over through the settings, so they are read again.
    const TLG1Options o = ReadLG1Options();
    ConvertForLG1(elementFile, o.Moves3D, o.RapidOffset);
  }
  FinishToolpathBlocks(elementFile, 1);
  CopyToTargetDisk(name, elementFile);
}

// What the file holds decides the work: neither 3D nor tool records means only the layer switches
// go, tool records alone leave the file unchanged, and with 3D content the whole list is rebuilt.
void ConvertForLG1(const std::string& fileName, uint8_t moves3D, float rapidOffset) {
  const uint8_t content = Has3DOrToolRecords(fileName);
  const bool has3D = content & 1, hasTools = content & 2;
  if (!has3D && !hasTools) {
    StripLayerSwitches(fileName);
    return;
  }
  if (!has3D) return;
  const std::vector<TElementRec> in = LoadRecords(fileName);
  float lowest = 0;
  bool any = false;
  for (const TElementRec& r : in)
    if (r.Op == 12) {
      lowest = any ? std::min(lowest, float(r.Z)) : r.Z;
      any = true;
    }
  // The level of the 3D moves lies the offset below the smallest Z of the op 12 records: with Z
  // values 5 and -3 and an offset of 2 it is -5. Without op 12 the smallest counts as 0.
  const float rapid = lowest - rapidOffset;
  std::vector<TElementRec> out;
  out.reserve(in.size() * 2);
  // Carries the last position and the last op. Records without a position change only the op, so
  // that an inserted record still finds the point where the path stands.
  TElementRec previous{};
  float toolDepth = -1.0f;
  bool firstMove = true;
  for (TElementRec r : in) {
    switch (r.Op) {
      case 10:
        // Once a depth is known, flat draws become 3D draws at it. Behind a flat move the descent
        // is put in first: a move to (1,1) and a draw to (5,1) at depth 2 give op 12 at (1,1,2),
        // then at (5,1,2). A move turned into op 13 gets no such extra record.
        if (toolDepth >= 0) {
          if (previous.Op == 11) out.push_back(TElementRec{12, previous.X, previous.Y, toolDepth});
          r.Op = 12;
          r.Z = toolDepth;
        }
        out.push_back(r);
        previous = r;
        break;
      case 11:
        if (moves3D) {
          // Before travelling, the path first goes to the rapid level above the last point. The
          // first op 11 has no point to leave, so it gets no extra record.
          if (!firstMove) out.push_back(TElementRec{13, previous.X, previous.Y, rapid});
          r.Op = 13;
          r.Z = rapid;
        }
        firstMove = false;
        out.push_back(r);
        previous = r;
        break;
      case 27:
        if (moves3D) {
          r.Op = 13;
          r.Z = rapid;
        } else {
          r.Op = 11;
          r.Z = 0;
        }
        out.push_back(r);
        previous = r;
        break;
      case 128: case 158:
        break;
      case 151:
        r.Y = 0;
        out.push_back(r);
        previous.Op = 151;
        break;
      case 156:
        // An op 156 counts only behind an op 155 and is dropped otherwise. Its Y is the depth for
        // the flat draws that follow, until another one replaces it.
        if (previous.Op != 155) break;
        toolDepth = r.Y;
        out.push_back(r);
        previous.Op = 156;
        break;
      default:
        out.push_back(r);
        if (r.Op == 12) previous = r;
        else previous.Op = r.Op;
        break;
    }
  }
  SaveRecords(fileName, out);
}

void FinishToolpathBlocks(const std::string& fileName, uint8_t clearDepth) {
  std::vector<TElementRec> records = LoadRecords(fileName);
  // Record number of the op 1 whose op 9 is still to come, -1 when there is none. An op 9 without
  // it changes nothing.
  int64_t opened = -1;
  for (size_t i = 0; i < records.size(); ++i) {
    TElementRec& r = records[i];
    switch (r.Op) {
      case 1:
        r.X = WorkArea.Min.X;
        r.Y = WorkArea.Min.Y;
        opened = int64_t(i);
        break;
      case 5:
        r.X = WorkArea.Max.X;
        r.Y = WorkArea.Max.Y;
        break;
      case 9:
        if (opened >= 0) {
          // Both ends count: op 1 at record 4 and op 9 at record 20 give 17. The number is stored
          // as an integer in the bytes of Z, so reading that Z as a float gives nonsense.
          const int32_t count = int32_t(int64_t(i) - opened + 1);
          std::memcpy(&records[size_t(opened)].Z, &count, sizeof count);
          opened = -1;
        }
        break;
      case 151:
        r.Z = 0;
        break;
      case 155:
        r.X = 0;
        r.Y = 0;
        if (clearDepth) r.Z = 0;
        break;
      default:
        break;
    }
  }
  SaveRecords(fileName, records);
}

bool CopyToTargetDisk(const std::string& target, const std::string& source) {
  // Drives of removable disks do not exist here: the target is written
  // whole, through a temporary file beside it.
  if (!WriteFileSafely(target, ReadFileBytes(source))) {
    ShowError(8);
    return false;
  }
  return true;
}

bool AskStripLayerSwitches() {
  uint8_t section[560];
  // The whole section is read and written back, so that changing one byte keeps its neighbours.
  ReadSection(kLayerAnswerSection, section, sizeof section);
  TFieldDescArray fields;
  fields[0].Label = GetText(2025, -39);
  fields[0].Kind = 'B';
  fields[0].Width = 5;
  fields[0].Value = section[kLayerAnswerByte] != 0 ? 1.0f : 0.0f;
  RunFieldDialogEx(GetText(2026, -39), fields, 1, "", 0, 0, 0);
  // A cancel counts as no and leaves the remembered answer alone.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return false;
  const bool yes = fields[0].Value != 0;
  section[kLayerAnswerByte] = yes ? 1 : 0;
  WriteSection(kLayerAnswerSection, section, sizeof section);
  return yes;
}

void StripLayerSwitches(const std::string& fileName) {
  std::vector<TElementRec> records = LoadRecords(fileName);
  std::erase_if(records, [](const TElementRec& r) { return r.Op == 128; });
  SaveRecords(fileName, records);
}

std::string TextWithSignCounter(const std::string& text, int32_t counter) {
  const size_t mark = text.find('\x08');
  if (mark == std::string::npos) return text;
  size_t end = mark + 1;
  // Counts the digits only, without signs, and sets the least length of the new number. The field
  // "+005" with counter 12 becomes "017".
  int width = 0;
  while (end < text.size() &&
         ((text[end] >= '0' && text[end] <= '9') || text[end] == '+' || text[end] == '-')) {
    if (text[end] >= '0' && text[end] <= '9') ++width;
    ++end;
  }
  const std::string run = text.substr(mark + 1, end - mark - 1);
  int64_t value = 0;
  bool parsed = false;
  {
    size_t i = 0;
    bool negative = false;
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
    if (i < run.size()) {
      parsed = true;
      for (; i < run.size(); ++i) {
        // A sign inside the run or too large a number makes the start value unusable, and the
        // counter then stands alone. The limit is tested before each digit, so the value cannot
        // overflow.
        if (run[i] < '0' || run[i] > '9' || value > 100000000) {
          parsed = false;
          break;
        }
        value = value * 10 + (run[i] - '0');
      }
    }
    if (negative) value = -value;
  }
  const int64_t number = parsed ? counter + value : counter;
  std::string digits = std::to_string(number);
  while (int(digits.size()) < width) digits = "0" + digits;
  // Character 8 stays in the text, so the field is found again next time.
  return text.substr(0, mark + 1) + digits + text.substr(end);
}

void ApplySignCounter(TFileVar& file, TTextLineRec& line, int16_t n) {
  const std::string text = TextLineText(line);
  if (text.find('\x08') == std::string::npos) return;
  CheckDrawingHeader(SignHeader);
  std::string changed = TextWithSignCounter(text, SignHeader.RunningNumber);
  if (changed.size() > 100) changed.resize(100);
  SetTextLineText(line, changed);
  // Lines are counted from 1 and stand behind the sign header in the file.
  Seek(file, kSignHeaderSize + TextLineOffset(n - 1));
  uint32_t put = 0;
  BlockWrL(file, &line, sizeof line, put);
}

// --- Path output ---------------------------------------------------------------------

void WidenBox(TBoxRec& box, float x, float y) {
  // The copies are needed because std::min takes references, which must not be bound to packed
  // fields.
  const float x0 = box.Min.X, y0 = box.Min.Y, x1 = box.Max.X, y1 = box.Max.Y;
  box.Min.X = std::min(x0, x);
  box.Min.Y = std::min(y0, y);
  box.Max.X = std::max(x1, x);
  box.Max.Y = std::max(y1, y);
}

void AddPathRecord(const TElementRec& record, TPathOutputState& state) {
  // A move that meets a single buffered record takes its place and Total stays, so of several
  // moves at the start only the last is written.
  if (state.Buffer.size() == 1 && record.Op == 11) {
    state.Buffer[0] = record;
  } else {
    // A full buffer is flushed before the new record goes in. The driver has to flush once more at
    // its end, or the last records reach neither file nor screen.
    if (state.Buffer.size() >= kElementBlock) FlushPathBuffer(state);
    state.Buffer.push_back(record);
    ++state.Total;
  }
  if (record.Op >= 10 && record.Op <= 12) {
    WidenBox(state.Box, record.X, record.Y);
  }
}

void FlushPathBuffer(TPathOutputState& state) {
  // Without a valid handle nothing is written, but the records are still drawn and the buffer is
  // emptied.
  if (!state.Buffer.empty() && state.Handle > 0 && state.Handle <= kElementHandles) {
    TFileVar& f = ElementFiles[state.Handle];
    uint32_t put = 0;
    BlockWrL(f, state.Buffer.data(), uint32_t(state.Buffer.size() * kRecord), put);
  }
  for (const TElementRec& r : state.Buffer) DrawElementRecord(r);
  state.Buffer.clear();
}

// The records go straight to the open file, past the buffer, so buffered ones that belong before
// them have to be flushed first. Total and Box do not take them in.
void CopyFileToPath(const std::string& fileName, TPathOutputState& state) {
  const std::vector<TElementRec> records = LoadRecords(fileName);
  SetColor(LayerColour(state.Layer));
  if (state.Handle > 0 && state.Handle <= kElementHandles && !records.empty()) {
    uint32_t put = 0;
    BlockWrL(ElementFiles[state.Handle], records.data(), uint32_t(records.size() * kRecord), put);
  }
  for (const TElementRec& r : records) DrawElementRecord(r);
}

// Moves the buffered records to the scratch file instead of the path; they are not drawn, and
// Total still counts them.
void SavePathBufferScratch(TPathOutputState& state) {
  SaveRecords(WorkFolder + kReadoutScratchFile, state.Buffer);
  state.Buffer.clear();
}

}  // namespace zarn
