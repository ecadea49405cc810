/*
 * Writes the toolpath blocks of a machining file as one project file and offers the menu that
 * picks its name. WriteLdpProject makes a single pass over the records: points are appended to the
 * output at once, while header records gather in a tool that fills the table entry of the current
 * block. The entries can only follow after the last point, so they are held back until the pass is
 * over. The menu remembers one target name in the settings and passes either that or a newly
 * chosen one to the writer.
 */
#include "exchange/machines/ldp_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/drawing_file.h"
#include "exchange/exchange_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "geometry/basic_geometry.h"
#include "geometry/record_lists.h"
#include "machining/header_tools.h"
#include "machining/toolpath_header.h"
#include "ui/file_selection.h"
#include "ncout/nc_settings.h"
#include "ui/picture_menus.h"

namespace zarn {

namespace {

constexpr size_t kMaxToolBlocks = 100;
constexpr size_t kEntrySize = 128;
constexpr int32_t kTemplateColour = 8388608;
constexpr int16_t kNameSection = 51;

constexpr int16_t kTextTooManyTools = 1290;
constexpr int16_t kTextTitle = 2381, kTextNew = 2383, kTextRemembered = 2384;
constexpr int16_t kTextChooseName = 1706, kTextNoName = 2387;
constexpr int16_t kTextExists1 = 120, kTextExists2 = 121, kTextExists3 = 122;
constexpr int16_t kTextWriteError = 8;

// Keeps the low 16 bits, low byte first: 300 is stored as 44, 1. The buffer must already reach
// past `at`.
void PutI16(std::vector<uint8_t>& b, size_t at, int32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(uint32_t(v) >> 8);
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { StoreUInt32LE(b.data() + at, uint32_t(v)); }
void PutF32(std::vector<uint8_t>& b, size_t at, float v) { StoreFloatLE(b.data() + at, v); }
// Brings the value into lo..hi before the cast, as a float outside the range of int32_t must not
// be converted; NaN and infinity give 0.
int32_t Rounded(float v, int32_t lo, int32_t hi) {
  if (!std::isfinite(v)) return 0;
  return int32_t(std::clamp(std::nearbyint(double(v)), double(lo), double(hi)));
}

// One tool-table entry as it is being gathered.
struct Entry {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kEntrySize, 0);
  Entry() {
    std::memset(bytes.data() + 73, ' ', 21);
    PutI32(bytes, 98, kTemplateColour);
  }
};

// Called at the 157 record, when the header values of the block have been read. Range, path length
// and work area are not touched here; the main loop writes them.
void FillTool(Entry& e, TToolRec tool, int32_t rgb, const std::string& name) {
  std::vector<uint8_t>& b = e.bytes;
  PutF32(b, 0, tool.ShaftRadius);
  PutF32(b, 4, tool.TipRadius);
  PutF32(b, 8, tool.BallRadius);
  PutF32(b, 12, tool.FeedXY);
  PutF32(b, 16, tool.PlungeDepth);
  PutF32(b, 20, tool.ClearanceHeight);
  PutF32(b, 28, tool.SpindleSpeed);
  PutF32(b, 32, tool.ToolLife);
  PutI16(b, 40, Rounded(tool.FlankAngle, -32768, 32767));
  PutI16(b, 42, int32_t(tool.Station));
  const size_t n = std::min<size_t>(name.size(), 21);
  // A length byte and 21 characters padded with blanks fill bytes 72 to 93, right up to the path
  // length at 94. Longer names are cut.
  b[72] = uint8_t(n);
  std::memset(b.data() + 73, ' ', 21);
  std::memcpy(b.data() + 73, name.data(), n);
  PutI32(b, 98, rgb);
  // Stored in thousandths, so 1.25 becomes 1250; anything above 32.767 is held at 32767.
  PutI16(b, 124, Rounded(tool.PlungeFeed * 1000.0f, -32768, 32767));
  PutF32(b, 24, ToolWidthAtDepth(tool));
}

// Checks only that the folder exists, or that none is given; the file itself need not be there
// yet.
bool NameIsValid(const std::string& name) {
  if (name.empty()) return false;
  std::string folder;
  GetPathPart(name, 'D', folder);
  return folder.empty() || PathFolderExists(folder);
}

}  // namespace

bool WriteLdpProject(const std::string& elementFileName, const std::string& ldpFileName) {
  if (ldpFileName.empty()) return false;
  const std::vector<TElementRec> records = LoadRecordList(elementFileName);
  if (records.empty()) return false;
  const size_t tools = size_t(std::count_if(records.begin(), records.end(),
                                            [](const TElementRec& r) { return r.Op == 150; }));
  // Checked before anything is built, since each 150 record claims one table entry.
  if (tools > kMaxToolBlocks) {
    ShowWarning(GetText(kTextTooManyTools, -39));
    return false;
  }
  // The fixed header of 58 bytes. Its last four hold the number of points and stay 0 until the
  // pass has counted them.
  std::vector<uint8_t> out(58, 0);
  out[0] = 21;
  std::memcpy(out.data() + 1, "LDRIVER-Projekt-Datei", 21);
  PutI16(out, 32, 1);
  PutI16(out, 34, 1);
  PutI16(out, 36, int32_t(tools));
  PutI16(out, 38, int32_t(tools));
  std::string name;
  GetPathPart(ldpFileName, 'N', name);
  std::string ext;
  GetPathPart(ldpFileName, 'E', ext);
  std::string machining;
  GetPathPart(elementFileName, 'N', machining);
  GetPathPart(elementFileName, 'E', ext);
  machining += ext;
  // The name field has 14 bytes, a length byte and 13 characters, and ends where the point count
  // begins at 54.
  if (machining.size() > 13) machining.resize(13);
  std::memset(out.data() + 40, ' ', 14);
  out[40] = uint8_t(machining.size());
  std::memcpy(out.data() + 41, machining.data(), machining.size());

  std::vector<Entry> entries(tools);
  // Moves on at a block end, not at a 150 record, so blocks must be closed for their entries to
  // match.
  size_t current = 0;
  int32_t written = 0, blockEnds = 0;
  bool headerDone = false;
  TToolRec tool{};
  int32_t rgb = 0;
  std::string toolName;
  TElementRec previous{0, 0, 0, 0};
  bool havePrevious = false;
  for (const TElementRec& r : records) {
    // Null once there are more blocks than 150 records; the points are still copied then, but
    // belong to no entry.
    Entry* e = current < entries.size() ? &entries[current] : nullptr;
    if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) {
      const size_t at = out.size();
      out.resize(at + kElementRecSize);
      EncodeElementRec(r, out.data() + at);
      // The first point after a header opens the block's range: if 10 points are already written,
      // the entry starts at index 10. Count and length begin again at 0, so points of the block in
      // front of its 157 record are not counted.
      if (headerDone && e) {
        PutI32(e->bytes, 48, written);
        PutI32(e->bytes, 52, 0);
        PutF32(e->bytes, 94, 0);
      }
      headerDone = false;
      if (e) {
        PutI32(e->bytes, 52, int32_t(LoadUInt32LE(e->bytes.data() + 52)) + 1);
        // Moves add no length but do set `previous`, so a move to 0, 0 and a draw to 3, 4 give 5.
        // Only X and Y are measured, for 3D draws as well.
        if (r.Op != kOpMove && havePrevious) {
          const float d = std::hypot(r.X - previous.X, r.Y - previous.Y);
          PutF32(e->bytes, 94, LoadFloatLE(e->bytes.data() + 94) + (std::isfinite(d) ? d : 0.0f));
        }
      }
      previous = r;
      havePrevious = true;
      ++written;
    } else if (r.Op >= 150 && r.Op <= 157) {
      // Resets the tool so that no value of the block before carries over. The colour is not
      // reset: without a 151 record the last one still applies.
      if (r.Op == 150) InitToolRec(tool, 0);
      ReadToolFromHeader(r, tool);
      if (r.Op == 151) rgb = ElementRecRawZ(r);
      if (r.Op == 152 || r.Op == 153) {
        // The second piece goes behind the first without its trailing blanks.
        uint8_t piece[10];
        uint8_t length = 0;
        NamePieceOfRecord(r, piece, length);
        if (r.Op == 152) toolName.clear();
        while (!toolName.empty() && toolName.back() == ' ') toolName.pop_back();
        toolName.append(reinterpret_cast<const char*>(piece), length);
      }
      // 157 closes the header; tool, colour and name records have to come before it to reach the
      // entry.
      if (r.Op == 157) {
        if (e) FillTool(*e, tool, rgb, toolName);
        headerDone = true;
      }
    } else if (r.Op == kOpBlockEnd) {
      if (e) {
        // The same four floats go to bytes 56 and 107 of the entry.
        const float area[4] = {WorkArea.Min.X, WorkArea.Min.Y, WorkArea.Max.X, WorkArea.Max.Y};
        for (int k = 0; k < 4; ++k) {
          PutF32(e->bytes, size_t(56 + 4 * k), area[k]);
          PutF32(e->bytes, size_t(107 + 4 * k), area[k]);
        }
      }
      ++current;
      ++blockEnds;
    }
  }
  PutI32(out, 54, written);
  const size_t program = out.size();
  // A block of 32 bytes between points and table, zero but for a length byte of 4 and the name
  // behind it.
  out.resize(program + 32, 0);
  out[program + 13] = 4;
  std::memcpy(out.data() + program + 14, "ZARN", 4);
  for (const Entry& e : entries) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  // Counts from 0 up to and including the number of block ends, 16 bits each: two blocks give 0,
  // 1, 2 in six bytes.
  for (int32_t i = 0; i <= blockEnds; ++i) {
    out.push_back(uint8_t(i));
    out.push_back(uint8_t(uint32_t(i) >> 8));
  }
  if (!WriteFileSafely(ldpFileName, out)) {
    ShowError(kTextWriteError);
    return false;
  }
  return true;
}

void ExportLdpProject(const std::string& elementFileName) {
  uint8_t section[256] = {};
  ReadSection(kNameSection, section, sizeof section);
  std::string remembered = StoredShortString(section);
  TMenuInfoLines info;
  info[0] = GetText(kTextTitle, -29);
  info[1] = GetText(kTextNew, -29);
  // Replaces and stores the remembered name only if the new one is valid, so a cancelled selection
  // leaves the old one in place.
  auto chooseName = [&] {
    std::string folder;
    GetPathPart(remembered, 'D', folder);
    std::string chosen;
    SelectFileName(folder, ".LDP", 0, kFileModeSave, chosen);
    if (NameIsValid(chosen)) {
      remembered = chosen;
      StoreShortString(section, remembered);
      WriteSection(kNameSection, section, sizeof section);
    }
  };
  int16_t choice = 3;
  // Only choosing a name comes back to the menu, which then shows it; any other choice ends the
  // command.
  while (choice == 3) {
    TMenuRec menu;
    InitMenuAtPointer(menu, kTextTitle);
    menu.Picture = "LANG";
    menu.PictureWidth = 142;
    menu.PictureHeight = 50;
    menu.InfoLines = &info;
    const bool valid = NameIsValid(remembered);
    menu.Items[1] = GetText(kTextNew, -29);
    menu.Icons[1] = "LANGIcon";
    menu.Items[2] = GetText(kTextRemembered, -29);
    menu.Icons[2] = "FilterLANG";
    menu.Colours[2] = valid ? 17 : 19;
    menu.Items[3] = valid ? remembered : "LDP " + GetText(kTextChooseName, -20);
    menu.Icons[3] = "FilterLANG";
    menu.Colours[3] = 33;
    RunMenu(menu);
    choice = menu.Selected;
    if (choice == 1) {
      const std::string target = ChooseExchangeFile(kLastExportFolderSection, ".LDP", kFileModeSave, 0);
      if (!target.empty()) WriteLdpProject(elementFileName, target);
    } else if (choice == 2) {
      if (!NameIsValid(remembered)) {
        ShowWarning(GetText(kTextNoName, -39));
        chooseName();
        // Still no valid name after the selection, so nothing is written.
        if (!NameIsValid(remembered)) return;
      }
      // The question comes up only for a file that exists. Answering no writes nothing and ends
      // the command.
      if (!FileExists(remembered) ||
          AskYesNo(GetText(kTextExists1, -19) + "\r\n" + GetText(kTextExists2, -19) + "\r\n" +
                   GetText(kTextExists3, -19)))
        WriteLdpProject(elementFileName, remembered);
    } else if (choice == 3) {
      chooseName();
    }
  }
}

}  // namespace zarn
