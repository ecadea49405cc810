// Two dialects need the path file changed before the writer reads it: one
// machine runs the drawing's X along its Y axis (the path is turned by a
// quarter turn), and one positions its rotary axis to the middle of each
// contour before machining it (each contour is framed by records with its
// centre). Both write a work file; the path file itself stays as it was.
#pragma once

#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

// Frame records around a contour: its centre for the rotary axis (132), its
// centre (134), and the end of the frame (130).
constexpr uint8_t kOpFrameRotary = 132;
constexpr uint8_t kOpFrameCentre = 134;
constexpr uint8_t kOpFrameEnd = 130;
constexpr size_t kPathBlockRecords = 5000;

// Writes the path turned by a quarter turn ((x, y) becomes (-y, x)) to the
// work file and draws it.
void RotatePathForOutput(const std::string& pathFileName, const std::string& workFileName);

// Copies the path file into the work file with every contour of two or
// more records framed by its centre records; `rotaryFactor` turns the
// centre's Y into degrees.
void WrapContoursWithExtents(const std::string& pathFileName, const std::string& workFileName,
                             float rotaryFactor);

// The output of the framing: the records read, the file written and its
// 5000-record buffer.
struct TPathFrameWriter {
  const TElementRec* records = nullptr;
  TFileVar out;
  std::vector<TElementRec> buffer;
  float rotaryFactor = 1.0f;
};
// One framed contour of records first to last; nothing unless first < last.
void WriteContourFrame(TPathFrameWriter& w, int32_t first, int32_t last);
void PathRecordAppend(TPathFrameWriter& w, const TElementRec& record);
void PathRecordFlush(TPathFrameWriter& w);

}  // namespace zarn
