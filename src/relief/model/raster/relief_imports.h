// Reliefs from measured data: text point lists into element files of 3D
// polylines, element files of 3D lines drawn cell by cell into a relief
// file, and 8-bit grey BMP pictures into float relief files.
//
// Every routine clears the relief state word at its start and leaves it set
// on failure: 1 abort, 2 empty file, 3 bad data, 1001 unreadable file.
// Text and pictures come from outside: numbers that are not finite are
// refused, and a picture is checked whole before anything is written.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/element_records.h"
#include "relief/model/files/relief_header.h"

namespace zarn {

// Lines of three numbers X, Y, Z into polylines (a move-to at the first
// point's height, then op-12 draw-tos); "M" and "NEWROW" start a new polyline at the next point, and
// the row rule (1 to 5) decides at every other point. count is the number
// of records written, 0 on failure.
void ImportPointText(const std::string& textFile, const std::string& elementFile,
                     int32_t rowRule, float factorX, float factorY, float factorZ,
                     int32_t& count);
void ImportPointTextUniform(const std::string& textFile, const std::string& elementFile,
                            float factor, int32_t rowRule, int32_t& count);
// Rule 1: a point continues the polyline while its Y stays within 0.001;
// rule 2 the same with X. lineCount counts the move-tos.
void ImportPointTextByAxis(const std::string& textFile, const std::string& elementFile,
                           int32_t rowRule, float factor, int32_t& recordCount,
                           int32_t& lineCount);

// The lines of the element file drawn into a raster of the relief file's
// size and kind, mapped through the box; cell mode 1 keeps the higher, 2
// the lower height. The relief file is rewritten, top row first.
void ElementFileToRelief(const std::string& elementFile, const TBox3DRec& box,
                         const std::string& reliefFile, const std::string& reliefName,
                         double clearValue, int32_t rowGap, int32_t columnGap, uint8_t cellMode);

void BuildFloatHeader(TReliefHeader& header, uint16_t rows, int32_t columns,
                      const std::string& name, float zOffset, float originY, float originX,
                      float heightStep, float cellY, float cellX, int16_t maxCount,
                      int16_t minCount);
// An uncompressed 8-bit BMP (bottom-up or top-down) into a float relief of
// its grey values x 0.01 mm. A picture that fails a check sets state 3 and
// leaves the relief file as it was.
void GreyBmpToFloatRelief(const std::string& pictureFile, const std::string& reliefFile);

}  // namespace zarn
