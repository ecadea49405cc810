/*
 * Supplies the file handling and the coordinates an export run shares. Writes go through
 * TFacetExport, which collects failures in Failed, so a caller can emit many pieces and test the
 * flag once at the end. The positions come from the header of Raster, which must be set before
 * they are asked for.
 */
#include "relief/exchange/facet_export.h"

#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "platform/window.h"
#include "relief/model/files/relief_commands.h"
#include "ui/text_cells.h"

namespace zarn {

std::string QuadRecordFileName() { return WorkFolder + "STLRecSi.TMP"; }

std::string ChooseExchangeFile(int16_t section, const char* extension, uint8_t mode) {
  std::string name;
  ReliefFileRoutines().SelectFileName(ReadFolderSection(section), extension, 0, mode, name);
  if (!name.empty()) StoreFolderSection(section, name);
  return name;
}

void ShowFaceCount(int32_t count) {
  WriteTextCellPlain(1, 2, std::to_string(count) + " " + GetText(9723, -20), 274, 261);
  platform::PresentFrame(true);
}

std::FILE* OpenExportFile(const std::string& name, const char* mode) {
  std::FILE* f = std::fopen(platform::ResolvePathForCreate(platform::ToHostPath(name)).c_str(), mode);
  // The buffer must be set before the first read or write on the stream.
  if (f != nullptr) std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
  return f;
}

void TFacetExport::Write(const void* bytes, size_t n) {
  // After a failure nothing more is written. A missing output file sets Failed but leaves
  // ReliefState alone.
  if (Failed || Out == nullptr) {
    Failed = true;
    return;
  }
  if (std::fwrite(bytes, 1, n, Out) != n) {
    Failed = true;
    ReliefState = kExportWriteFailed;
  }
}

void TFacetExport::WriteRecord(const void* bytes, size_t n) {
  if (Records == nullptr || std::fwrite(bytes, 1, n, Records) != n) {
    Failed = true;
    ReliefState = kExportWriteFailed;
  }
}

double TFacetExport::X(int32_t column) const {
  const TReliefHeader& h = Raster->Header;
  return double(column) * h.CellX + h.OriginX;
}

double TFacetExport::Y(int32_t row) const {
  const TReliefHeader& h = Raster->Header;
  // Flips the rows, as row 0 is the top: with 3 rows, CellY 4 and OriginY 0, row 0 gives 8 and row
  // 2 gives 0.
  return double(h.Rows - 1 - row) * h.CellY + h.OriginY;
}

double TFacetExport::Z(double count) const {
  const TReliefHeader& h = Raster->Header;
  return count * h.HeightStep + h.ZOffset;
}

}  // namespace zarn
