// Reliefs from and to grey pictures: 8- and 16-bit grey TIFF pictures read
// by the own reader (its directory rules; the pixel rows through libtiff,
// so that strips anywhere in the file are read right) and written by the
// own writer in one fixed layout, and the RAW files exchanged with an
// outside image converter named in the settings store.
//
// Status of an import: 0 done or nothing done, -2 a picture the reader
// cannot read (no directory to read, compressed, tiled, samples other than
// unsigned 8- or 16-bit integers, wider or longer than a relief can be, a
// strip outside the file), -3 not a grey picture (a colour photometric
// or more than one sample a pixel, as grey with alpha), kTiffWriteFailed the
// relief file could not be written whole (a full disk). With a status other
// than 0 the target relief file is emptied.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

inline constexpr int16_t kTiffWriteFailed = -4;

// The settings-store key that names the outside image converter.
inline constexpr const char* kImageConverterKey = "image-converter";
// The copy of a picture handed to the converter, in the program folder;
// the converter answers with the same name and ".RAW".
std::string ConverterPictureName();

// True when the settings store names an executable converter program.
bool ImageConverterPresent();

// Methods: 0 the converter when present, else the own code; 1 the own
// code; 2 the converter only (nothing when it is absent).
void TiffToRelief(const std::string& pictureName, const std::string& targetName, int16_t method,
                  int16_t& status);
void ReliefToTiff(const std::string& reliefName, const std::string& pictureName, int16_t method);

void ReadTiffRelief(const std::string& pictureName, const std::string& targetName,
                    const std::string& reliefName, int16_t& status);
// The rows, columns and cell sizes (mm) the first directory gives, before
// anything is written; false when the file has no usable header or
// directory.
bool TiffPictureSize(const std::string& pictureName, uint32_t& rows, uint32_t& columns,
                     float& cellX, float& cellY);
// The own writer: "II", 9 directory entries, the resolutions at 122 and
// 130 (centimetres), 16-bit samples from 138, top row first. A relief whose
// range is empty writes every sample as 0.
void WriteTiffRelief(const std::string& reliefName, const std::string& pictureName);

// RAW: a 32-byte header (size, columns, rows, bytes per sample, X and Y
// resolution in pixels per inch as doubles), then the samples. Pictures of
// 2..65534 columns and 2..65535 rows are read; others write nothing.
void RawToRelief(const std::string& rawName, const std::string& targetName,
                 const std::string& reliefName, bool yResolutionForMissingX);
void ReliefToRaw(const std::string& reliefName, const std::string& rawName);

// Cuts a picture to its first image; true when it had a further one.
bool KeepFirstTiffImage(const std::string& pictureName);

}  // namespace zarn
