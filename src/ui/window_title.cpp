/*
 * Builds the one-line caption of the main window and sets it. BuildWindowTitle prepares the
 * product name and the version text, then ModuleMode picks the source: 1 takes size and names from
 * the header of the relief work file, any other value takes them from settings sections, WorkArea
 * and the tool of CurrentLayer. The sources are read again on each call and nothing is kept in
 * between, so a caller must change the stored state first and update the caption afterwards.
 */
#include "ui/window_title.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "ui/drawing_frame.h"

namespace zarn {

namespace {

constexpr int16_t kDisplaySection = 3;
constexpr int16_t kToolTableSection = 15;
constexpr int16_t kDrawingNameSection = 26;
constexpr int kSignKindOffset = 108;
constexpr int kToolCount = 200;
constexpr size_t kToolNameLength = 30;
constexpr size_t kToolPieceLength = 30;
constexpr size_t kSizeTextLength = 10;
constexpr int kReliefHeaderUnits = 64;  // 128 bytes in 2-byte units
constexpr const char* kReliefFileName = "RELAR0.TMR";

// Str(value:width:3): right-aligned in at least `width` characters.
std::string FixedText(float value, int width) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.3f", width, double(value));
  return buffer;
}

// The width of 3 never pads, since three decimals already need five characters. The cut touches
// only long values: 1234567 gives "1234567.000" and is shown as "1234567.00".
std::string SizeText(float value) { return FixedText(value, 3).substr(0, kSizeTextLength); }

// A length-prefixed string of at most `capacity` characters at `bytes`; a
// length byte beyond the capacity reads as the capacity.
std::string StoredString(const uint8_t* bytes, size_t capacity) {
  size_t n = bytes[0];
  if (n > capacity) n = capacity;
  return std::string(reinterpret_cast<const char*>(bytes + 1), n);
}

std::string SignKindText(int16_t kind) {
  // Label, plate, serial plate, panel, 2D mill, 3D stamp, relief.
  if (kind < 1 || kind > 7) return std::string();
  // Kinds 1 to 7 select texts 10415 to 10421; the leading blank separates the piece from the
  // product name.
  return " (" + GetText(int16_t(10414 + kind), -16) + ")";
}

// The tool of the current layer as the caption shows it: its name, or
// "NO TOOL!" for an empty changer station with no plunge depth.
std::string CurrentToolName() {
  if (CurrentLayer < 0 || CurrentLayer >= kToolCount) return std::string();
  // Only the front of the section up to the wanted record is read: layer 3 reads four records and
  // uses the last. The 16-bit length holds while 200 records stay below 65536 bytes.
  std::vector<uint8_t> table(sizeof(TToolRec) * size_t(CurrentLayer + 1));
  ReadSection(kToolTableSection, table.data(), uint16_t(table.size()));
  TToolRec tool;
  std::memcpy(&tool, table.data() + sizeof(TToolRec) * size_t(CurrentLayer), sizeof tool);
  if (tool.Station == 0 && tool.PlungeDepth == 0.0f) return GetText(10422, -16);
  std::string name = StoredString(tool.Name, sizeof tool.Name - 1).substr(0, kToolNameLength);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string DrawingTitle(const std::string& product, const std::string& version) {
  uint8_t display[122];
  ReadSection(kDisplaySection, display, sizeof display);
  int16_t kind;
  std::memcpy(&kind, display + kSignKindOffset, sizeof kind);

  uint8_t nameSection[256];
  ReadSection(kDrawingNameSection, nameSection, sizeof nameSection);
  const std::string drawingName = StoredString(nameSection, sizeof nameSection - 1);

  const std::string width = SizeText(WorkArea.Max.X - WorkArea.Min.X);
  const std::string height = SizeText(WorkArea.Max.Y - WorkArea.Min.Y);

  std::string toolPiece;
  const std::string tool = CurrentToolName();
  // The limit of 30 counts the four characters before the name and the closing quote, so 25
  // characters of a name fit whole.
  if (!tool.empty()) toolPiece = (" - \"" + tool + "\"").substr(0, kToolPieceLength);

  return product + SignKindText(kind) + version + " - [" + drawingName + "] - {" + width + "mm x " +
         height + "mm}" + toolPiece;
}

std::string ReliefTitle(const std::string& product, const std::string& version) {
  // These values stay when the file is missing, does not open or is shorter than its header, as
  // after ClearRelief has emptied it.
  std::string width = "0.0", height = "0.0", reliefText;
  const std::string path = WorkFolder + kReliefFileName;
  if (FileExists(path)) {
    int16_t handle = 0;
    OpenElementFile(path, 9, handle, 0);
    if (handle != 0) {
      uint8_t header[kReliefHeaderUnits * 2] = {};
      uint16_t units = 0;
      BlockRead(ElementFiles[handle], header, kReliefHeaderUnits, units);
      CloseFile(handle);
      if (units == kReliefHeaderUnits) {
        // Both strings start with a length byte: the tag takes bytes 55 to 63, the name bytes 64
        // to 127, which ends exactly with the header.
        const std::string tag = StoredString(header + 55, 8);
        const std::string name = StoredString(header + 64, 63);
        reliefText = tag.empty() ? name : tag + " : " + name;
        uint16_t rows, columns;
        float cellX, cellY;
        std::memcpy(&rows, header + 2, 2);
        std::memcpy(&columns, header + 4, 2);
        std::memcpy(&cellX, header + 10, 4);
        std::memcpy(&cellY, header + 14, 4);
        // The size counts the gaps between grid points: 101 columns 0.5 apart give 50.000. Without
        // the zero test an empty grid would show a negative width.
        width = SizeText(columns == 0 ? 0.0f : float(columns - 1) * cellX);
        height = SizeText(rows == 0 ? 0.0f : float(rows - 1) * cellY);
      }
    }
  }
  std::string title = product + version + " - {" + width + "mm x " + height + "mm}";
  if (!reliefText.empty()) title += " - \"" + reliefText + "\"";
  return title;
}

}  // namespace

std::string BuildWindowTitle(float version) {
  const std::string product = GetProductName();
  std::string versionText = " ";
  versionText += FixedText(version / 1000.0f, 4);
  return ModuleMode == 1 ? ReliefTitle(product, versionText) : DrawingTitle(product, versionText);
}

void UpdateWindowTitle(float version) { SetWindowCaption(BuildWindowTitle(version)); }

}  // namespace zarn
