/*
 * Saves the tool table, or one page of it, to files with a note in front, and loads such files
 * back. The Save and Load functions ask for a name, remember its folder and then call the file
 * functions. Loading checks all records first, then changes a copy of the table section and writes
 * it back in one step, so a rejected file leaves the table as it was. LoadStartTools uses the same
 * path to fill places that still hold default tools.
 */
#include "machining/tool_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"

namespace zarn {

namespace {

constexpr int16_t kToolSection = 15;
constexpr size_t kToolBytes = sizeof(TToolRec);
// A note line is a length byte followed by room for kNoteLineLength characters.
constexpr size_t kNoteLineBytes = kNoteLineLength + 1;

std::vector<uint8_t> ReadTable() {
  std::vector<uint8_t> table(kSectionSizes[kToolSection]);
  // The size is passed as uint16_t, so the section must stay below 65536 bytes.
  ReadSection(kToolSection, table.data(), uint16_t(table.size()));
  return table;
}

void WriteTable(const std::vector<uint8_t>& table) {
  WriteSection(kToolSection, table.data(), uint16_t(table.size()));
}

std::string ReadToolFolder() {
  uint8_t folder[256];
  ReadSection(kToolFolderSection, folder, sizeof folder);
  // The section holds a length byte and then the text: with a first byte of 7 the folder is bytes
  // 1 to 7.
  return std::string(reinterpret_cast<const char*>(folder + 1), folder[0]);
}

}  // namespace

void StoreToolFolder(const std::string& fileName) {
  std::string folder, name, ext;
  SplitFilePath(fileName, folder, name, ext);
  if (folder.size() > 255) return;  // does not fit the section: keep the old folder
  // Starts as zeros so that nothing undefined is stored behind a short folder name.
  uint8_t bytes[256] = {};
  bytes[0] = uint8_t(folder.size());
  std::memcpy(bytes + 1, folder.data(), folder.size());
  WriteSection(kToolFolderSection, bytes, sizeof bytes);
}

namespace {

bool WriteToolBytes(const std::string& fileName, const TFileNote& note, const uint8_t* tools,
                    size_t toolBytes) {
  std::string content(reinterpret_cast<const char*>(note.data()), note.size());
  content.append(reinterpret_cast<const char*>(tools), toolBytes);
  // The note and the tools are joined beforehand so that the file is replaced in a single write. A
  // failure sets the pending error, is logged and returns false.
  if (WriteFileAtomically(ExpandPath(fileName), content)) return true;
  PendingErrorCode = kErrRewrite;
  AppendLogLine(kErrRewrite, fileName);
  return false;
}

// The whole tool records of a tool file, after its checks: false (with the
// message, or the pending code of a failed read) when it is no tool file.
bool ReadToolRecords(const std::string& fileName, std::vector<TToolRec>& records) {
  records.clear();
  TFileVar f;
  Assign(f, fileName);
  Reset(f, 1, 0);
  if (!f.IsOpen()) return false;
  const int32_t size = FileSize(f);
  // There must be room for the note and at least one tool. A larger file than kToolFileSize is
  // refused before any memory is taken for it.
  bool fits = size >= kToolFileNoteBytes + int32_t(kToolBytes) && size <= kToolFileSize;
  std::vector<uint8_t> bytes;
  if (fits) {
    bytes.resize(size_t(size));
    uint32_t got = 0;
    BlockRdL(f, bytes.data(), uint32_t(size), got);
    if (got != uint32_t(size)) {
      Close(f);
      return false;  // the read error is pending
    }
  }
  Close(f);
  if (fits) {
    // A partial record at the end would only overwrite part of a tool.
    const size_t count = (bytes.size() - kToolFileNoteBytes) / kToolBytes;
    records.resize(count);
    std::memcpy(records.data(), bytes.data() + kToolFileNoteBytes, count * kToolBytes);
    // A tool with a value that is no number is damage, not a tool.
    for (const TToolRec& tool : records)
      if (tool.Version == 0 || tool.Version > kToolRecVersion || !ToolValuesFinite(tool))
        fits = false;
  }
  if (!fits) {
    records.clear();
    ShowWarning(GetText(kTextNotAToolFile, -39));
    return false;
  }
  return true;
}

// Cuts an overlong name to 40 characters; remembers the first tool number
// (as placed in the table) whose values are out of range.
void CheckLoadedTool(TToolRec& tool, int16_t number, int16_t& firstImplausible) {
  // The tool is still loaded; only its number is kept for one warning later. A negative
  // firstImplausible means none so far, so the first find is not overwritten.
  if (IsImplausibleTool(tool) && firstImplausible < 0) firstImplausible = number;
  if (tool.Name[0] > 40) tool.Name[0] = 40;
}

void WarnImplausible(int16_t firstImplausible) {
  if (firstImplausible < 0) return;
  ShowWarning(GetText(kTextImplausibleTool, -39) + " " + std::to_string(firstImplausible));
}

// A page is given by the table index of its first tool, not by a running page number.
bool ValidPage(int16_t page) { return page >= kFirstToolPage && page <= kLastToolPage; }

}  // namespace

std::string AskSaveName(TFileNote& note, uint8_t kind) {
  TFileNote* current = CurrentNoteHook ? CurrentNoteHook() : nullptr;
  TFileNote saved{};
  if (current != nullptr) {
    saved = *current;
    // Only the length bytes are cleared, so the lines count as empty during the file dialog while
    // the old characters remain behind them.
    for (int i = 0; i < kNoteLines; ++i) (*current)[size_t(i) * kNoteLineBytes] = 0;
  }
  std::string name;
  SelectFileName(ReadToolFolder(), "", kind, kFileModeSave, name);
  note.fill(0);
  if (current != nullptr) {
    // The file keeps zeros behind the text of each line.
    for (size_t line = 0; line < size_t(kNoteLines); ++line) {
      const size_t at = line * kNoteLineBytes;
      // Limits the length to what a line can hold, which keeps the copy inside both notes. Only
      // counted characters are copied, so old text does not reach the file.
      const size_t length = std::min<size_t>((*current)[at], kNoteLineLength);
      note[at] = uint8_t(length);
      std::memcpy(note.data() + at + 1, current->data() + at + 1, length);
    }
    *current = saved;
  }
  return name;
}

std::string AskOpenName(uint8_t kind) {
  std::string name;
  SelectFileName(ReadToolFolder(), "", kind, kFileModeOpen, name);
  return name;
}

bool WriteToolTableFile(const std::string& fileName, const TFileNote& note) {
  const std::vector<uint8_t> table = ReadTable();
  return WriteToolBytes(fileName, note, table.data(), table.size());
}

bool WriteToolPageFile(const std::string& fileName, const TFileNote& note, int16_t page) {
  if (!ValidPage(page)) return false;
  const std::vector<uint8_t> table = ReadTable();
  // The page check above keeps this offset inside the table, because page is multiplied directly
  // by the record size.
  return WriteToolBytes(fileName, note, table.data() + size_t(page) * kToolBytes,
                        kToolsPerPage * kToolBytes);
}

bool ReadToolTableFile(const std::string& fileName) {
  std::vector<TToolRec> records;
  if (!ReadToolRecords(fileName, records)) return false;
  std::vector<uint8_t> table = ReadTable();
  int16_t firstImplausible = -1;
  for (size_t i = 0; i < records.size() && i < size_t(kToolCount); ++i) {
    CheckLoadedTool(records[i], int16_t(i), firstImplausible);
    std::memcpy(table.data() + i * kToolBytes, &records[i], kToolBytes);
  }
  // Runs over the whole table and not just the loaded records, so places that a short file did not
  // reach are upgraded too. Each record is copied out and back because the table is a plain byte
  // buffer.
  for (int16_t i = 0; i < kToolCount; ++i) {
    TToolRec tool;
    std::memcpy(&tool, table.data() + size_t(i) * kToolBytes, kToolBytes);
    UpgradeToolRec(tool);
    std::memcpy(table.data() + size_t(i) * kToolBytes, &tool, kToolBytes);
  }
  WriteTable(table);
  WarnImplausible(firstImplausible);
  return true;
}

bool ReadToolPageFile(const std::string& fileName, int16_t page) {
  if (!ValidPage(page)) return false;
  std::vector<TToolRec> records;
  if (!ReadToolRecords(fileName, records)) return false;
  std::vector<uint8_t> table = ReadTable();
  int16_t firstImplausible = -1;
  for (size_t i = 0; i < records.size() && i < size_t(kToolsPerPage); ++i) {
    // Page 20 and the fourth record give number 23, so a warning names the place in the table and
    // not the one in the file. Records beyond one page are ignored, so a file of the whole table
    // loads its first page here.
    const int16_t number = int16_t(page + int16_t(i));
    CheckLoadedTool(records[i], number, firstImplausible);
    UpgradeToolRec(records[i]);
    std::memcpy(table.data() + size_t(number) * kToolBytes, &records[i], kToolBytes);
  }
  WriteTable(table);
  WarnImplausible(firstImplausible);
  return true;
}

void SaveToolFile() {
  TFileNote note{};
  const std::string name = AskSaveName(note, kToolFileKind);
  if (name.empty()) return;
  // Done before writing, so the folder is remembered even if the write fails. An empty name
  // returns earlier and changes nothing.
  StoreToolFolder(name);
  WriteToolTableFile(name, note);
}

void LoadToolFile() {
  const std::string name = AskOpenName(kToolFileKind);
  if (name.empty()) return;
  StoreToolFolder(name);
  ReadToolTableFile(name);
}

void SaveToolBlockFile(int16_t page) {
  // Checked before the dialog, so that nobody is asked for a name that could not be used.
  if (!ValidPage(page)) return;
  TFileNote note{};
  const std::string name = AskSaveName(note, kToolFileKind);
  if (name.empty()) return;
  StoreToolFolder(name);
  WriteToolPageFile(name, note, page);
}

void LoadToolBlockFile(int16_t page) {
  if (!ValidPage(page)) return;
  const std::string name = AskOpenName(kToolFileKind);
  if (name.empty()) return;
  StoreToolFolder(name);
  ReadToolPageFile(name, page);
}

void LoadStartTools() {
  const std::string name = ProgramFolder + kStartToolFile;
  // Returns without a message when tools are already defined or there is no start file, which
  // makes the call harmless at later starts.
  if (AnyToolDefined(kLayerTools - 1) || !IsFilePresent(name)) return;
  std::vector<TToolRec> records;
  if (!ReadToolRecords(name, records)) return;
  std::vector<uint8_t> table = ReadTable();
  int16_t firstImplausible = -1;
  for (size_t i = 0; i < records.size() && i < size_t(kToolCount); ++i) {
    TToolRec current;
    std::memcpy(&current, table.data() + i * kToolBytes, kToolBytes);
    // A place with its own tool is kept, and the record for it is skipped before the check, so it
    // cannot cause a warning either.
    if (!IsDefaultTool(current)) continue;
    CheckLoadedTool(records[i], int16_t(i), firstImplausible);
    UpgradeToolRec(records[i]);
    std::memcpy(table.data() + i * kToolBytes, &records[i], kToolBytes);
  }
  WriteTable(table);
  WarnImplausible(firstImplausible);
}

}  // namespace zarn
