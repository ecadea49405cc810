// The native drawing file (".SLD"): one whole drawing in one file, turned
// from the work files (text lines, layers, frame, machining properties) and
// settings sections 1, 15 and 80 into one file and back.
//
// Layout: the 379-byte header (TDrawingHeaderRec, offsets of its sections
// at 77 .. 105), the text lines (160 bytes each), the layer section (element
// records, an op-128 record before each layer), settings section 1, one tool
// record per layer, the frame records, the property text and settings
// section 80.
//
// A user's drawing is never lost here: a save is built whole, written to a
// temporary file in the target's folder, flushed, read back and compared,
// and only then renamed over the old file; an open checks the whole file
// (size, version, counts, section offsets) and every text line's font
// before any work file is touched, and a damaged file is refused with a
// message that names the file and the damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/text_records.h"

namespace zarn {

// The version the writer stores.
inline constexpr uint8_t kDrawingFileVersion = 10;

// The message of a refused drawing file: text kDamagedDrawingText, the file
// name, and the text of the damage.
inline constexpr int16_t kDamagedDrawingText = 4941;
enum DrawingFileDamage : int16_t {
  kDamageNone = 0,
  kDamageShort = 4942,        // shorter than its header
  kDamageOffsets = 4943,      // a section offset outside the file or out of order
  kDamageTextLines = 4944,    // the text-line count does not fit the file
  kDamageLayerRecords = 4945, // the layer section is no whole number of records
  kDamageUnreadable = 4946,   // the file cannot be opened or read
  kDamageWriteCheck = 4947,   // the written file did not read back the same
};

// Writes the drawing file. Mode 255 the whole drawing, with the records of
// the element file (when named: a parked selection) after those of the
// current layer; modes 1 and 2 the
// element file as the layer section, mode 1 without any further section,
// mode 2 with the help lines, layer tools, frame, properties and layer
// machining. False when nothing was written (error box text 8 shown): the
// file under that name is then exactly as it was.
bool WriteDrawingFile(const std::string& elementFile, const std::string& fileName, uint16_t mode);
// The layer section of the whole drawing appended to `out`, the records of
// `joined` (when named) after the current layer's; the tagged objects of
// the move-to records join the used-object list. False when a file could
// not be read.
bool WriteDrawingLayers(std::vector<uint8_t>& out, const std::string& joined = "");

// Reads the drawing file: mode 0 in place of the current drawing, mode 1
// into it (text lines and layers appended). False when the file was refused
// (the message shown) or the user gave up at a missing font: the work files
// are then as before.
bool ReadDrawingFile(const std::string& fileName, uint8_t mode);
// The layer section into the layer files, from CurrentLayer (insert) or
// layer 0 on; false when a layer file could not be written.
bool ReadDrawingLayers(const uint8_t* data, size_t size, bool insert);

// Makes layers 0 .. n - 1 exist (at most 50): HighestLayer, the empty layer
// files and the layer count at byte 60 of settings section 3.
void EnsureLayerCount(int16_t n);

// The check of a whole file's bytes, without touching anything. The section
// bounds are filled in when the file passes.
struct TDrawingFileSections {
  TDrawingHeaderRec Header{};
  int32_t TextStart = 0, TextCount = 0;
  int32_t LayerStart = 0, LayerEnd = 0;
  int32_t HelpStart = 0, ToolStart = 0, FrameStart = 0;
  int32_t PropertyStart = 0, MachiningStart = 0, End = 0;
  uint8_t Version = 0;
  bool WarnNewer = false;  // versions 11 to 20
};
DrawingFileDamage CheckDrawingFile(const std::vector<uint8_t>& bytes, TDrawingFileSections& s);

// Writes the bytes to a temporary file in the same folder, flushes and
// reads it back, then renames it over the target. False on any failure; the
// target is then untouched.
bool WriteFileSafely(const std::string& name, const std::vector<uint8_t>& bytes);

}  // namespace zarn
