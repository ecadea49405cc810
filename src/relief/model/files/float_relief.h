// The float relief mode: the current relief kept as a float relief file
// (heights in mm as 32-bit floats) instead of a 16-bit one. Opening turns
// every relief file kind into a float relief, saving copies the float
// file. Everything works through the quiet file layer and reports failure
// through the relief state word, never with messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_primitives.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// The float relief folder (the working folder) + "SRELAR0.TMR".
void FloatReliefPath(std::string& name);

// By the source's extension, compared as stored: ".ZRP" packed, ".ZRL"
// 16-bit, ".ZRS" float (copied), ".RLF" LANG; any other sets the relief
// state word to 1020 and converts nothing.
void ConvertToFloatRelief(const std::string& source, const std::string& target);
void PlainReliefToFloat(const std::string& source, const std::string& target);
void RlfToFloat(const std::string& source, const std::string& target);
void PackedReliefToFloat(const std::string& source, const std::string& target);
void OpenFloatRelief(const std::string& source);
// True when the float relief reached the target whole.
bool SaveFloatRelief(const std::string& target);
bool CopyFloatRelief(const std::string& source, const std::string& target);

// A float header: format and flag 10, more than 32767 columns become 32767
// wider cells, step 1, min Z 0, max Z 1.
void FillFloatReliefHeader(TReliefHeader& header, uint16_t rows, int32_t columns, float cellX,
                           float cellY, float originX, float originY, const std::string& name);
void WriteFilledFloatRelief(const TReliefHeader& header, const std::string& name, float value);
void NewFloatRelief(uint16_t rows, int32_t columns, float cellX, float cellY, float originX,
                    float originY, const std::string& target, float value);
void ClearFloatRelief();

bool FloatReliefHasData();
bool FloatReliefUsable();
bool CurrentReliefIsFloat();

// The routines here that rename, copy or erase a file, for the source check
// that finds every move of the current relief.
inline constexpr platform::TFileRoutine kFloatReliefFileRoutines[] = {
    {"", "CopyFloatRelief", platform::TFileDeed::Copy, 0},
};

}  // namespace zarn
