// The ZEI character file of another engraving system: one file holds up to
// 100 characters, each a run of length-prefixed records whose coordinates
// are whole units and hundredths. This unit keeps the in-memory image of
// one such file, decodes a character into element records and converts a
// whole file into a stroke font of our own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_editor.h"
#include "foundation/element_records.h"

namespace zarn {

inline constexpr int32_t kZeiHeaderSize = 627;   // the name string and the table
inline constexpr int32_t kZeiDataSize = 50001;   // record bytes the image holds
inline constexpr int32_t kZeiImageSize = kZeiHeaderSize + kZeiDataSize;
inline constexpr int32_t kZeiReadLimit = 50000;  // bytes read from a file
inline constexpr int32_t kZeiTableStart = 21;
inline constexpr int32_t kZeiCharacters = 100;
inline constexpr int32_t kZeiMaxRecords = 5000;
inline constexpr const char* kZeiSignature = "ubu 86            20";

// The image of one ZEI file, allocated on first use and kept.
struct TZeiBuffer {
  std::unique_ptr<uint8_t[]> Image;  // kZeiImageSize bytes
  bool Allocated = false;
};
extern TZeiBuffer ZeiBuffer;

// A byte or a little-endian word of the image at a byte position; positions
// outside it (or without an image) read as 0, so a record cut by the end of
// the image never reads outside.
uint8_t ZeiImageByte(int64_t i);
uint16_t ZeiImageWord(int64_t i);

// The empty image: the name string, then zero bytes.
void ResetZeiImage(uint8_t* image);

// Allocates the buffer when needed, resets it to the empty image and reads
// up to 50000 bytes of the file into it when the file exists. False when
// the file was longer and was cut (the user has been told).
bool LoadZeiFile(const std::string& path);
void ReleaseZeiBuffer();
// Character `index` (0 to 99) of the loaded file holds data.
bool ZeiCharPresent(int32_t index);
// Its table width (whole + hundredths / 100); 0 above 99.
float ZeiCharWidth(int32_t index);
// The record offset of table entry i (0 to 100), from the start of the data.
int32_t ZeiTableOffset(int32_t entry);

// Values of the records: an unsigned whole part and a hundredths byte h;
// h of 100 and above makes the value negative.
float ZeiSignedValue(uint16_t whole, uint8_t hundredths);
// The fields the writer stores for a value: the whole part and the
// hundredths of its magnitude, cut, with 100 added to the hundredths when
// the value is negative.
void ZeiValueFields(double value, uint16_t& whole, uint8_t& hundredths);

// The records of character `index` as element records. `error` is set on an
// unknown record type or when more than 5000 records would be stored.
std::vector<TElementRec> DecodeZeiCharacter(int32_t index, bool& error);

// The font editor's import item: a ZEI file chosen by the user becomes a
// font of the current folder.
void ConvertZeiFont(TFontEditState& state);
// Converts the loaded image (read from `source`) into the font file
// `target`; with `normalise` every character starts at X = 0. False when
// the target could not be written.
bool ZeiToFont(const std::string& source, const std::string& target, bool normalise);

// The file dialog for ZEI files: the last folder of settings section 50
// (open) or 11 (save); in save mode an existing file of the chosen name is
// deleted. Empty when cancelled.
void ChooseZeiFile(std::string& name, bool save);

}  // namespace zarn
