// The settings fields that the import/export menus, the machining output,
// the printing and the picture export share, with their offsets kept in one
// place: the print and picture options of the display section (3), the
// output layer selection (19) and the recent formats and layer-order string
// (21).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int16_t kDisplaySettingsSection = 3;
inline constexpr uint16_t kDisplaySettingsSize = 122;
inline constexpr int16_t kOutputLayersSection = 19;
inline constexpr uint16_t kOutputLayerCount = 51;
inline constexpr int16_t kRecentSettingsSection = 21;
inline constexpr uint16_t kRecentSettingsSize = 560;

// Print and picture options (section 3, bytes 64 to 80).
struct TPrintOptions {
  char FitToPage = 'J';   // 'J' fit the work area to the page, 'N' true scale, centred
  char Rendering = 'N';   // 'N' lines, 'J' filled, 'B' tool track
  char Frame = 'N';       // 'J' draw the work-area frame
  char Label = 'J';       // 'N' suppresses the label line
  float Margin = 0.0f;    // mm on every side, -100 to 100
  char Colours = 'J';     // 'J' layer and tool colours, 'N' all in colour 0
  int16_t PenWidth = 1;   // printer or picture pixels, 1 to 100
  int16_t PictureWidth = 0;   // 10 to 10000
  int16_t PictureHeight = 0;  // 10 to 10000
  int16_t JpegQuality = 0;    // 1 to 100
};
TPrintOptions ReadPrintOptions();
void WritePrintOptions(const TPrintOptions& options);

// The 51 layer selection bytes of the machining output (non-zero: the layer
// takes part).
using TOutputLayers = std::array<uint8_t, kOutputLayerCount>;
TOutputLayers ReadOutputLayers();
void WriteOutputLayers(const TOutputLayers& layers);

// Recent formats (section 21): three import and three export codes, the
// most recent first.
struct TRecentFormats {
  std::array<int16_t, 3> Imports{};
  std::array<int16_t, 3> Exports{};
};
TRecentFormats ReadRecentFormats();
void WriteRecentFormats(const TRecentFormats& recent);
// The export code chosen last (section 21, byte 291).
int16_t RememberedExportCode();

// The layer-order string of the machining output (section 21, byte 25; at
// most 255 characters).
std::string ReadLayerOrderString();
void WriteLayerOrderString(const std::string& order);

// The arc tolerance of the exports (the float at byte 27 of settings
// section 0); 0 when it is not a finite number. Above 0 the exporters that
// write arcs fit them first.
float ExportArcTolerance();

}  // namespace zarn
