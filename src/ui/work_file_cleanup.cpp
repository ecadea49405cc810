/*
 * Puts the work files and settings sections back to the state of a new drawing. ClearWorkFiles
 * notes the requested groups in a mark file, runs one helper per group, then refreshes view and
 * caption, saves the settings and removes the mark last. FinishInterruptedClearing looks for a
 * leftover mark and feeds its flags through ClearWorkFiles again. The order matters: a mark
 * written later or removed earlier would leave a stretch in which a half-done clearing goes
 * unnoticed.
 */
#include "ui/work_file_cleanup.h"

#include <fstream>
#include <string>

#include "drawing/selection.h"
#include "drawing/undo.h"
#include "fonts/text_line_file.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/folders.h"
#include "foundation/settings_defaults.h"
#include "foundation/settings_file.h"
#include "machining/cam_edit_database.h"
#include "machining/tool_table.h"
#include "platform/files.h"
#include "raster/scan/scan_view.h"
#include "ui/element_display.h"
#include "ui/view_content.h"
#include "ui/window_title.h"

namespace zarn {

std::array<uint8_t, 4> TransformDialogChoices = {1, 2, 5, 1};
std::array<float, 3> TransformDialogOffsets = {0.0f, 0.0f, 0.0f};

namespace {

void EmptyWorkFile(const char* name) { CreateEmptyFile(WorkFolder + name); }
void DeleteWorkFile(const char* name) { DeleteFileIfExists(WorkFolder + name); }

// Writes one byte of a settings section, leaving the rest as it is.
void SetSectionByte(int16_t section, size_t at, uint8_t value) {
  // The whole section is read, patched and written back, because the write covers its full length.
  // The section number indexes kSectionSizes unchecked, so it must be a valid one; a position past
  // the end changes nothing.
  std::string image(kSectionSizes[size_t(section)], '\0');
  ReadSection(section, image.data(), uint16_t(image.size()));
  if (at < image.size()) image[at] = char(value);
  WriteSection(section, image.data(), uint16_t(image.size()));
}

uint8_t GetSectionByte(int16_t section, size_t at) {
  std::string image(kSectionSizes[size_t(section)], '\0');
  ReadSection(section, image.data(), uint16_t(image.size()));
  return at < image.size() ? uint8_t(image[at]) : 0;
}

void ClearDrawingLayers() {
  for (int16_t i = 0; i <= HighestLayer && i < kLayerTableSize; ++i) {
    std::string name;
    LayerFileName(i, name);
    CreateEmptyFile(name);
    // The count in memory must follow the file, which has just lost its records.
    LayerRecordCounts[i] = 0;
  }
  DeleteReliefTempFiles();
  SetSectionByte(21, 25, 0);
  ResetTransformDialogState();
  EmptyWorkFile("RCStege.TMP");
}

void ClearFrame() {
  EmptyWorkFile(kFrameFileName);
  // The frame flag is the first byte of the work-area record, which the
  // display settings keep from byte 14.
  WorkArea.Min.Op = 0;
  // WorkArea holds the flag in memory and this byte is the stored one; clearing only one of them
  // would leave the two disagreeing.
  SetSectionByte(3, 14, 0);
}

void ClearPathLayers() {
  for (int16_t i = 0; i < kMachiningLayers; ++i) {
    std::string name;
    PathLayerFilePath(i, name);
    DeleteFileIfExists(name);
  }
}

void ClearRelief(bool reliefTempsDeleted) {
  // This file is emptied rather than deleted; ReliefTitle then finds no full header and shows the
  // size as 0.0.
  EmptyWorkFile("RELAR0.TMR");
  for (const char* name : {"RELAR1.TMR", "RELAR0.BAK", "RELAR1.BAK", kBackgroundFileName})
    DeleteWorkFile(name);
  EmptyWorkFile("VekArZw.TMP");
  if (!reliefTempsDeleted) DeleteReliefTempFiles();
  std::string image(kSectionSizes[58], '\0');
  ReadSection(58, image.data(), uint16_t(image.size()));
  StoreFloatLE(reinterpret_cast<uint8_t*>(image.data()), 10.0f);
  WriteSection(58, image.data(), uint16_t(image.size()));
}

std::string ClearingMark() { return WorkFolder + kClearingMarkName; }

// Written beside and renamed: the mark is whole or absent.
void MarkClearing(uint16_t flags) {
  // Low byte first, the order FinishInterruptedClearing reads: 0x0802 is stored as 02 08.
  const char bytes[2] = {char(flags & 0xFF), char(flags >> 8)};
  // Without room the clearing goes on unmarked, as it always did.
  (void)platform::WriteThroughTemporary(ClearingMark(), [&bytes](const std::string& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes, sizeof bytes);
    out.close();
    return bool(out);
  });
}

void ClearScan() {
  EmptyWorkFile("Scan0.TMP");
  WriteDefaultSection(8);
  LoadScanGeometry();
}

}  // namespace

void ResetTransformDialogState() {
  TransformDialogChoices = {1, 2, 5, 1};
  TransformDialogOffsets = {0.0f, 0.0f, 0.0f};
}

void ClearToolpathLayerFiles() {
  for (int16_t i = 0; i < kMachiningLayers; ++i) {
    std::string name;
    ToolpathLayerFileName(i, name);
    CreateEmptyFile(name);
  }
}

void ClearWorkFiles(uint16_t flags) {
  // Resetting the tools is an option of the general settings.
  if (!(GetSectionByte(0, 107) & 1)) flags &= uint16_t(~kClearTools);
  // The tool bit is dropped before this test and before the mark is written. A call for the tools
  // alone with the option off therefore ends here and leaves no mark, and 0xFFFF is marked as
  // 0xDFFF.
  if (flags == 0) return;
  MarkClearing(flags);

  if (flags & kClearCrossingMarks) WriteDefaultSection(37);
  if (flags & kClearDrawing) ClearDrawingLayers();
  if (flags & kClearMachiningProperties) EmptyWorkFile("EIGENSCH.TMP");
  // After the exit question: the work files go with the drawing.
  if (flags & kClearSelection) DropSelection();
  if (flags & kClearSign) {
    ClearSignTitles();
    NewSign();
  }
  if (flags & kClearUndo) FreeUndoStores();  // the stores grow again with the next snapshot
  if (flags & kClearHelpLines) {
    WriteDefaultSection(1);
    WriteDefaultSection(44);
  }
  if (flags & kClearFrame) ClearFrame();
  if (flags & kClearToolpathLayers) {
    ClearToolpathLayerFiles();
    ClearEditDatabase();  // its entries belong to the toolpath blocks
  }
  if (flags & kClearPathLayers) ClearPathLayers();
  if (flags & kClearLoaderScratch) DeleteWorkFile("LG_LDP.TMP");
  // ClearDrawingLayers has already deleted the relief temporaries when its group was set, so
  // ClearRelief is told not to repeat that.
  if (flags & kClearRelief) ClearRelief((flags & kClearDrawing) != 0);
  if (flags & kClearScan) ClearScan();
  if (flags & kClearTools) ResetToolTable();

  InitLayerMachiningSection();
  std::string layerFile;
  CurrentLayerFileName(layerFile);
  SetViewAndRedraw(layerFile, WorkArea, kViewDrawing);
  // Byte 0 is the length of the name. It must be zero before the next call, which reads this
  // section for the caption and then shows "[]".
  SetSectionByte(26, 0, 0);  // no drawing name
  UpdateWindowTitle(kProgramVersion);
  CheckTextDefaults();
  SaveSettings();
  CheckIOResult();
  DeleteFileIfExists(ClearingMark());
}

bool FinishInterruptedClearing() {
  const std::string mark = ClearingMark();
  if (!FileExists(mark)) return false;
  uint8_t bytes[2] = {0, 0};
  const bool whole = GetFileSize(mark) == 2 && ReadFileHead(mark, bytes, 2);
  const uint16_t flags = uint16_t(bytes[0] | bytes[1] << 8);
  // A mark of the wrong length says nothing reliable about the groups, so it is dropped. Zero
  // flags must also end here, because ClearWorkFiles would return at once and leave the mark in
  // place.
  if (!whole || flags == 0) {
    DeleteFileIfExists(mark);
    return false;
  }
  ClearWorkFiles(flags);
  return true;
}

}  // namespace zarn
