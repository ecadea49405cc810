// The scale work file "ZS07.TMP" and the scale parameter files (.SKA),
// which hold the same bytes: the 121-byte parameter record, the 379-byte
// header of the scale text image and its n number lines of 160 bytes.
// Every file is checked whole before anything of the current scale is
// touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_primitives.h"
#include "signs/scale/scale_params.h"

namespace zarn {

inline constexpr const char* kScaleWorkFile = "ZS07.TMP";
inline constexpr int16_t kScaleFolderSection = 11;
inline constexpr uint16_t kTextBadScaleFile = 2042;
inline constexpr int32_t kScaleFileHead = 500;
inline constexpr int32_t kScaleFileLine = 160;

// True when the bytes are a whole scale: 500 + 160 n bytes with n from
// the header (at most 400), every parameter finite and inside the range
// its dialog allows, every text line's numbers finite.
bool ScaleFileBytesValid(const std::vector<uint8_t>& bytes);

// The default line in every slot, the sign header, no lines.
void ResetScaleTextImage();
// write 1: ZS07.TMP from the parameters and the image; 0: read back (a
// missing file is created empty; a damaged one is refused with text 2042
// and changes nothing). False when a read was refused.
bool SyncScaleWorkFile(uint8_t write);
// Copies a file through a temporary file renamed when complete.
bool CopyFileBlockwise(const std::string& source, const std::string& target);
// 0 open, 1 save, 2 the third file dialog (only the folder is kept).
void ScaleFileCommand(uint8_t mode);
// Opening without the dialog: false (text 2042 shown) when refused.
bool OpenScaleFile(const std::string& path);

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kScaleFileRoutines[] = {
    {"", "CopyFileBlockwise", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
