// The state of one facet export run shared by the tessellation, the STL
// records and the DXF entities: the output file (a temporary that becomes
// the user's file only when complete), the quad record file of the
// connected and closed kinds, the face count and the raster's geometry.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "relief/model/raster/relief_raster.h"

namespace zarn {

// Export kinds.
inline constexpr uint8_t kExportStl = 0;
inline constexpr uint8_t kExportDxf = 1;
inline constexpr uint8_t kExportVda = 2;
inline constexpr uint8_t kExportStlConnected = 10;
inline constexpr uint8_t kExportStlClosed = 11;

// Relief state of a failed write of an export file.
inline constexpr int16_t kExportWriteFailed = 1011;

// The quad record file of the connected and closed kinds, in the working
// folder; it lives for one run.
std::string QuadRecordFileName();  // STLRecSi.TMP

// The records of STLRecSi.TMP: the connected kind keeps grid positions
// and raw counts, the closed kind millimetres.
#pragma pack(push, 1)
struct TConnectedQuadRec {
  int32_t C0, R0, C1, R1, H00, H01, H10, H11;
};
struct TClosedQuadRec {
  float X0, Y0, X1, Y1, Z00, Z01, Z10, Z11;
};
#pragma pack(pop)
static_assert(sizeof(TConnectedQuadRec) == 32 && sizeof(TClosedQuadRec) == 32);

struct TFacetExport {
  const TReliefRaster* Raster = nullptr;
  std::FILE* Out = nullptr;
  std::FILE* Records = nullptr;
  uint8_t Kind = kExportStl;
  int32_t FaceCount = 0;
  bool Failed = false;  // a write went wrong: the file is not kept
  bool Draw = true;     // quads and facets are drawn as they are written
  std::function<void(int32_t)> Callback;

  // Bytes to the output file; a failure sets the relief state word.
  void Write(const void* bytes, size_t n);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  void WriteRecord(const void* bytes, size_t n);

  // Millimetre positions of grid lines and heights of counts; rows count
  // from the top of the raster.
  double X(int32_t column) const;
  double Y(int32_t row) const;
  double Z(double count) const;
  int16_t H(int32_t row, int32_t column) const { return Raster->Rows[size_t(row)][size_t(column)]; }
  int32_t Columns() const { return Raster->Header.Columns; }
  int32_t Rows() const { return Raster->Header.Rows; }
};

// The file dialog of the exchange commands (file kind 0; mode 0 open, 1
// save) starting in the folder of a settings section, to which the folder
// of the chosen file is written back. Empty: cancelled.
std::string ChooseExchangeFile(int16_t section, const char* extension, uint8_t mode);
inline constexpr int16_t kExportFolderSection = 11;
inline constexpr int16_t kImportFolderSection = 50;

// The count followed by " Faces" at text cell (1, 2), black on white, shown
// at once.
void ShowFaceCount(int32_t count);

// Opens the file for writing bytes (the host path of a DOS name).
std::FILE* OpenExportFile(const std::string& name, const char* mode);

}  // namespace zarn
