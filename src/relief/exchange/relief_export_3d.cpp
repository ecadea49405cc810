/*
 * Writes a relief out as STL, DXF or VDA. The command asks for the target file first and the
 * tolerance second, and either step can end it before anything is exported. VDA goes to the patch
 * writer, while the STL kinds and DXF are loaded as a raster and written as facets. The tolerance
 * is kept in the settings between exports, so each dialog starts from the last confirmed value.
 */
#include "relief/exchange/relief_export_3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "foundation/settings_file.h"
#include "foundation/silent_files.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "relief/exchange/facet_export.h"
#include "relief/exchange/relief_tessellation.h"
#include "relief/exchange/vda_export.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_info.h"
#include "relief/model/raster/raster_helpers.h"
#include "ui/progress_bar.h"
#include "ui/spinners.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kToleranceSection = 55;
constexpr uint16_t kToleranceSectionBytes = 8;
constexpr int16_t kToleranceCaption = 3101;
constexpr uint16_t kTextNoData = 42;
constexpr uint16_t kTextWriteError = 8;
constexpr int32_t kDivisions = 6;
constexpr float kLeastTolerance = 0.001f;
constexpr float kLargestTolerance = 100.0f;
constexpr uint8_t kExitCancel = 3;

}  // namespace

std::string ChooseReliefExportFile(uint8_t kind) {
  const char* extension = nullptr;
  if (kind == kExportStl || kind == kExportStlConnected || kind == kExportStlClosed)
    extension = ".STL";
  else if (kind == kExportDxf)
    extension = ".DXF";
  else if (kind == kExportVda)
    extension = ".VDA";
  // An unknown kind gives an empty name, which ends the command without a message.
  if (extension == nullptr) return {};
  return ChooseExchangeFile(kExportFolderSection, extension, 1);
}

float StoredExportTolerance() {
  std::array<uint8_t, kToleranceSectionBytes> section{};
  ReadSection(kToleranceSection, section.data(), kToleranceSectionBytes);
  float tolerance = 0;
  std::memcpy(&tolerance, section.data() + 4, 4);
  // Tested before the clamp because a NaN would pass through std::clamp unchanged. An infinite
  // value also becomes 0.001 here, not 100.
  if (!std::isfinite(tolerance)) tolerance = kLeastTolerance;
  // A stored 250 comes back as 100, and a stored 0 as 0.001.
  return std::clamp(tolerance, kLeastTolerance, kLargestTolerance);
}

bool AskExportTolerance(float& tolerance) {
  HideCursor();
  tolerance = StoredExportTolerance();
  ShowCurrentReliefInfo(0);
  uint8_t exit = 0;
  std::string caption = GetText(kToleranceCaption, -40);
  if (caption.size() > 12) caption.resize(12);
  RunSpinnerDialog(caption, 35, 5, 0, tolerance, kLeastTolerance, kLargestTolerance, 0.01f, 3,
                   exit);
  const bool confirmed = exit != kExitCancel;
  if (confirmed) {
    tolerance = std::isfinite(tolerance) ? std::clamp(tolerance, kLeastTolerance, kLargestTolerance)
                                         : kLeastTolerance;
    std::array<uint8_t, kToleranceSectionBytes> section{};
    // The section is read again so that its first four bytes survive the write; only bytes 4 to 7
    // hold the tolerance.
    ReadSection(kToleranceSection, section.data(), kToleranceSectionBytes);
    std::memcpy(section.data() + 4, &tolerance, 4);
    WriteSection(kToleranceSection, section.data(), kToleranceSectionBytes);
  }
  CloseReliefInfo();
  return confirmed;
}

void ExportReliefFacets(const std::string& reliefName, const std::string& outName,
                        int32_t divisions, uint8_t kind, float tolerance) {
  if (!ReliefFileHasData(reliefName)) {
    ShowError(kTextNoData);
    return;
  }
  TReliefRaster raster;
  // Every relief with cells, however small (LoadRasterFile wants 128 of them).
  LoadReliefRaster(reliefName, raster);
  ClearStatusLine();
  // Clears a state left by an earlier command: the point readers, for example, leave 1 here after
  // a confirmed Esc.
  ReliefState = 0;
  const bool written = WriteReliefFacets(raster, outName, divisions, ShowFaceCount, kind, tolerance);
  // The result is tested only further down, so the raster is freed and the bar cleared after a
  // failed write too.
  FreeRaster(raster);
  ClearProgressBar();
  ResetStatusLine();
  if (!written) ShowError(kTextWriteError);
}

void ExportRelief3DCommand(uint8_t kind) {
  const std::string name = ChooseReliefExportFile(kind);
  if (name.empty()) return;
  float tolerance = 0;
  if (kind == kExportVda) {
    if (AskExportTolerance(tolerance))
      ExportReliefPatches(CurrentReliefName(), name, kDivisions, true, kind, tolerance);
  } else if (kind == kExportStl || kind == kExportDxf || kind == kExportStlConnected ||
             kind == kExportStlClosed) {
    if (AskExportTolerance(tolerance))
      ExportReliefFacets(CurrentReliefName(), name, kDivisions, kind, tolerance);
  }
}

void GetReliefCellSizes(float& cellX, float& cellY) {
  // Zeroed first, so both sizes are 0 if the read fills nothing in.
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  cellX = h.CellX;
  cellY = h.CellY;
}

}  // namespace zarn
