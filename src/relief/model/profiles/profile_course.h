// The profile-course dialog of the stamp module: a ball-nosed tool follows
// a profile course (the work file SPVERL.TMP) in passes a fixed path length
// apart. The dialog chooses the tool, the step, a course mode and the
// profile, previews the passes, writes them to VekAR12.TMP and prepares
// toolpath layer 11 with the tool's header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "ui/buttons.h"

namespace zarn {

inline constexpr const char* kCourseFile = "SPVERL.TMP";
inline constexpr const char* kPassFile = "VekAR12.TMP";
inline constexpr int32_t kCourseRecords = 5000;
inline constexpr uint8_t kCourseCancelled = 3;
inline constexpr uint8_t kCourseAccepted = 8;

// Profile error codes.
inline constexpr int16_t kCourseEmpty = 10;
inline constexpr int16_t kCourseGoesLeft = 11;
inline constexpr int16_t kCourseTwoContours = 12;
inline constexpr int16_t kCourseNotAtOrigin = 27;

// The dialog's values in settings section 7 (bytes 30 to 51).
struct TCourseValues {
  float Step = 1;
  int32_t Tool = 0;
  int32_t Mode = 0;
  float Width = 1;
  uint8_t Pairs[6]{};  // variant 1: selector and value of three layers
};
void ReadCourseValues(TCourseValues& v);
void WriteCourseValues(const TCourseValues& v);

// exitCode 3 cancelled, 8 accepted; cosFlankAngle the cosine of the chosen
// tool's flank angle (also when cancelled).
void ProfileCurveEditor(uint8_t& exitCode, float& cosFlankAngle, int32_t variant);

// The profile chooser on VekAR2.TMP (kind 3); the chosen profile becomes
// SPVERL.TMP.
void OpenProfileCourse();
// The course mode menu (texts 1363 to 1370); the mode stays when cancelled.
void ChooseCourseMode(int32_t& mode);

// Checks SPVERL.TMP: code 0 usable, 10, 11 or 12; the box of its points and
// the X of its start.
void CheckProfileCourse(int16_t& errorCode, TBoxRec& box, float& startX);
bool ProfileFileRises(const std::string& name);
// The path of the centre of a ball of radius r over the profile.
void OffsetProfileByTool(const std::string& source, const std::string& destination,
                         bool extendLeft, float radius);

// Modes 3 and 7: the path cut at X = 0 (the points from the one before the
// first at X >= 0 on, that one moved along its segment to X = 0).
void CutPathAtZero(std::vector<TElementRec>& path, int32_t& count);
// A pass drawn in the preview: the world point it reaches.
using TPassDrawer = std::function<void(float x, float y)>;
// The passes from the tool-centre path (count points): op 11 at (0, 0),
// then one op-10 record per pass, X the tool centre, Y the depth below the
// top (top + radius - centre height). Returns the number of records.
int32_t BuildProfilePasses(std::vector<TElementRec>& path, int32_t count, int32_t mode,
                           float step, float radius, float top, bool rises,
                           std::vector<TElementRec>& passes, const TPassDrawer& draw);
// The check, the tool path and the passes into VekAR12.TMP for the values
// and the ball radius; with a preview area (absolute pixels) also the
// drawing and the size text, right-aligned at textRight on the row at
// textTop. Returns the profile error code; with code 0 the width becomes
// the course's width.
int16_t PreviewProfilePasses(TCourseValues& v, float ballRadius, const TButtonRec* area,
                             int16_t textRight, int16_t textTop);

}  // namespace zarn
