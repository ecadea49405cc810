// A single line given a depth that changes linearly along its length, from
// a start depth at its first point to an end depth at its last point.
#pragma once

#include <cstdint>
#include <string>

namespace zarn {

// Settings section 28: the start depth at byte 279, the end depth at 283.
constexpr int16_t kZCourseSection = 28;
constexpr uint16_t kZCourseSectionSize = 287;
constexpr uint16_t kZCourseStartByte = 279;
constexpr uint16_t kZCourseEndByte = 283;
// "Only one contour with a length" warning.
constexpr int16_t kTextOneLineOnly = 1289;

// The length of the file's single contour; 0 when it has none or when it
// holds more than one contour.
double SingleContourLength(const std::string& fileName);
// Rewrites the file's contour with depths from z0 at its start to z1 at its
// end (every point op 12, a depth draw-to added at the start when missing);
// false when the file holds no single contour with a length.
bool ApplyZCourse(const std::string& fileName, float z0, float z1);
// The command: asks both depths (kept in settings section 28) and rewrites
// the file; true when it was rewritten.
bool EditZCourse(const std::string& fileName);

}  // namespace zarn
