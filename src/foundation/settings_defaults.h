// The defaults of every settings section: the options a fresh installation
// starts with, among them a tool table of 200 tools and the names of the
// 120 controller dialects. Each section's default is written whole, so
// every byte of the sections is defined; bytes the tables do not name are 0.
//
// A few defaults are folders: the current folder, the program folder and
// the working folder at the moment the defaults are written. Defaults that
// would name an outside program are empty; the user chooses the program.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zarn {

// The dialect name table of the NC output settings (section 14): 121 slots
// of 22 bytes (a length byte and 21 characters) from byte 2404; the slot
// index is the dialect number. Slots 0 to 119 hold these names padded with
// blanks to 21 characters; slot 120 is empty. The names are in the DOS code
// page.
constexpr int kDialectCount = 120;
constexpr int kDialectSlots = 121;
constexpr int kDialectNameLength = 21;
constexpr int kDialectNameTableOffset = 2404;
extern const std::array<const char*, kDialectCount> kDialectNames;

// One 25-byte dialect parameter record per slot from byte 5066 of section 14.
constexpr int kDialectParamOffset = 5066;
constexpr int kDialectParamSize = 25;

// The full default image of one section (its size in bytes), as
// WriteDefaultSettings writes it; empty for a number outside 0 to 80.
std::vector<uint8_t> DefaultSectionImage(int16_t section);
// Writes the default image of one section into the settings image.
void WriteDefaultSection(int16_t section);

// The machine context section 22 alone (the machine set-up calls it too).
void InitMachineSection();
// The default text-line record (160 bytes): the font, case, height, frame
// and width of new text lines.
void InitFontRecord(std::span<uint8_t, 160> record);
// Section 38, written from InitFontRecord.
void InitFontSection();
// The per-layer machining parameters, section 80 alone.
void InitLayerMachiningSection();

}  // namespace zarn
