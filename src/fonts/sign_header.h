// The header of the sign's text-line file "ZS01.TMP" as far as the clean-up
// of a new drawing needs it: starting an empty sign, clearing its file notes
// and checking the defaults for new text lines. The text lines themselves
// are read and written by the sign editor.
#pragma once
#include <array>
#include <cstdint>

namespace zarn {

// The 379-byte header at the start of the text-line file.
constexpr int32_t kSignHeaderSize = 379;
// The four file notes: short strings of 51 bytes each.
constexpr int32_t kSignNotesOffset = 175;
constexpr int32_t kSignNoteSize = 51;
constexpr int32_t kSignNoteCount = 4;
constexpr int32_t kSignLineCountOffset = 35;

using TSignHeaderBytes = std::array<uint8_t, kSignHeaderSize>;

// The header of a new text-line file for the current work area and margins.
TSignHeaderBytes DefaultSignHeader();
// Empties the four file notes of the text-line file's header (nothing when
// there is no complete header).
void ClearSignTitles();
// Recreates the text-line file as the header alone, with no text lines, the
// current work area and margins (the other header values are kept when a
// header is there), and empties the construction preview "VekAR2.TMP".
void NewSign();
// Resets the defaults for new text lines (settings section 38) when the
// record stored there cannot be a text line.
void CheckTextDefaults();
// Whether a 160-byte text-line record holds values no text line may have.
bool TextLineInvalid(const uint8_t* record);

}  // namespace zarn
