// Profile curves: reading them from files, the table of 10000 heights at
// equal steps that the relief tools index by distance, the generated
// shapes (flat, diagonal, arcs, parabola, Bezier, disk), the numbered
// standard kinds and the named standard profiles, and the point blocks into
// which element files are densified.
//
// Every file access except ConvertProfileFile goes through the quiet file
// layer: a failure only sets the relief state word and the routines go on
// with what they have. A profile file holding points that are no numbers
// is told as damaged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

inline constexpr int32_t kProfileSamples = 10000;
inline constexpr int32_t kProfileFileRecords = 2000;
inline constexpr int32_t kProfileShapeRecords = 5000;

struct TProfileTableRec {
  float Length = 0;      // X of the last point x length factor (mm)
  float Step = 1;        // Length / 9999
  float EndHeight = 0;   // Y of the last point, at least 0.001, x height factor
  std::array<float, kProfileSamples> Heights{};  // Heights[j] at X = j x Step
};

#pragma pack(push, 1)
struct TProfileShapeRec {
  TBoxRec Limits;  // the polyline editor's drawing area; not read here
  float Height;    // H
  float LeadIn;    // X0
  float Angle;     // degrees
  float Tail;      // L
  float EndX;      // relative to X0
  float CtrlX;     // parabola control point (X relative to X0)
  float CtrlY;
  float Ctrl1X;    // cubic control points (X relative to X0)
  float Ctrl1Y;
  float Ctrl2X;
  float Ctrl2Y;
  float DiskRadius;
  float DiskDepth;  // negative: a bump
  float DiskScale;  // applied when above 0
  uint8_t Flip;     // 1: every Y becomes H - Y at the end
  uint8_t FileName[256];  // short string: the profile file of mode 6
  uint8_t Mode;     // 0 flat, 1 diagonal, 2 concave arc, 3 convex arc,
                    // 4 parabola, 5 cubic Bezier, 6 from file, 7 disk
};

// Settings section 45: the shape last edited, then the remembered
// parameters of the profile-curve dialog (five per curve kind).
struct TProfileSettingsRec {
  TProfileShapeRec Shape;
  float CurveKind0[5];
  float CurveKind3[5];
  float CurveKind1[5];
  float Further[7];
};
#pragma pack(pop)
static_assert(sizeof(TProfileShapeRec) == 332);
static_assert(offsetof(TProfileShapeRec, Height) == 18 && offsetof(TProfileShapeRec, LeadIn) == 22);
static_assert(offsetof(TProfileShapeRec, Angle) == 26 && offsetof(TProfileShapeRec, Tail) == 30);
static_assert(offsetof(TProfileShapeRec, EndX) == 34 && offsetof(TProfileShapeRec, CtrlX) == 38);
static_assert(offsetof(TProfileShapeRec, CtrlY) == 42 && offsetof(TProfileShapeRec, Ctrl1X) == 46);
static_assert(offsetof(TProfileShapeRec, Ctrl1Y) == 50 && offsetof(TProfileShapeRec, Ctrl2X) == 54);
static_assert(offsetof(TProfileShapeRec, Ctrl2Y) == 58 &&
              offsetof(TProfileShapeRec, DiskRadius) == 62);
static_assert(offsetof(TProfileShapeRec, DiskDepth) == 66 &&
              offsetof(TProfileShapeRec, DiskScale) == 70);
static_assert(offsetof(TProfileShapeRec, Flip) == 74 && offsetof(TProfileShapeRec, FileName) == 75);
static_assert(offsetof(TProfileShapeRec, Mode) == 331);
static_assert(sizeof(TProfileSettingsRec) == 420);
static_assert(offsetof(TProfileSettingsRec, CurveKind0) == 332 &&
              offsetof(TProfileSettingsRec, CurveKind3) == 352 &&
              offsetof(TProfileSettingsRec, CurveKind1) == 372 &&
              offsetof(TProfileSettingsRec, Further) == 392);

// --- Profile files and tables ------------------------------------------------------

// ".LG1"/".TMP" element records or ".PLI"/".Z2R" point records (the
// extension compared exactly), at most 2000, header records (ops 135 to
// 139) skipped; any other extension or an unreadable file gives none. A
// point that is not a finite number marks the file damaged: error text 58
// and no points.
void ReadProfilePoints(const std::string& name, std::vector<TProfilePointRec>& points,
                       int32_t& count);
// Points that are not all finite, or finite ones whose table (with the
// factors) would not be, give the table of no points and false.
bool ResampleProfile(std::span<const TProfilePointRec> points, int32_t count,
                     TProfileTableRec& table, float lengthFactor, float heightFactor);
// A file whose table would not be finite is damaged: error text 58 and the
// table of no points.
void LoadProfileTable(const std::string& name, TProfileTableRec& table, float lengthFactor,
                      float heightFactor);
// LoadProfileTable at factors 1, copied out (the depth hatching's hook).
void LoadProfileHeights(const std::string& name, std::array<float, kProfileSamples>& heights,
                        float& length, float& endHeight, float& step);
void InvertProfileTable(TProfileTableRec& table);
void ProfileMaxHeight(const TProfileTableRec& table, float& maxHeight);
bool ProfileRises(const TProfileTableRec& table);
// The points of any profile file as element records into a ".TMP" file
// (checked file wrappers); another destination is emptied with a warning.
void ConvertProfileFile(const std::string& source, const std::string& destination);

// --- Generated profiles ------------------------------------------------------------

// The points of the shape (at most 5000; Z 0); segments is the number of
// pieces of a Bezier curve.
void BuildProfileShape(const TProfileShapeRec& shape, std::vector<TElementRec>& points,
                       int32_t& count, int32_t segments);
// False (and an empty shape) for a kind outside the table of kinds.
bool SetStandardProfileShape(int32_t kind, TProfileShapeRec& shape, float h, float w);
// Kinds outside the table give no points.
void BuildStandardProfile(int32_t kind, std::vector<TElementRec>& points, int32_t& count, float h,
                          float w);
void BuildStandardProfileTable(int32_t kind, TProfileTableRec& table, float h, float w,
                               float lengthFactor, float heightFactor);
void WriteStandardProfile(int32_t kind, const std::string& name, float h, float w);
void WriteProfileShape(const std::string& name, uint8_t flip, uint8_t mode, float height,
                       float leadIn, float angle, float tail, float endX, float ctrl1X,
                       float ctrl1Y, float ctrl2X, float ctrl2Y, int32_t segments);
// "#Rad001.000" to "#Rad005.000" (an empty name as the first) are written
// to "Standard.LG1" in the working folder and the name becomes
// "Standard.LG1" (cut to maxLength); other names stay.
void ResolveStandardProfile(std::string& name, int32_t maxLength, int32_t segments);
inline constexpr const char* kStandardProfileFile = "Standard.LG1";

// --- Point blocks ------------------------------------------------------------------

struct TXYZPointRec {
  float X, Y, Z;
};
static_assert(sizeof(TXYZPointRec) == 12);
inline constexpr int32_t kPointBlockSize = 10000;
inline constexpr int32_t kPointBlocksMax = 1001;
// Block i holds points i x 10000 to i x 10000 + 9999; the caller owns the
// block index (-1 before the first), the fill of the current block (10000
// before the first point) and the total.
using TPointBlocks = std::vector<std::unique_ptr<TXYZPointRec[]>>;

void DensifyElementRecords(std::span<const TElementRec> records, int32_t count,
                           int32_t& blockIndex, int32_t& blockFill, TPointBlocks& blocks,
                           int32_t& total, float step, float z);
void DensifyElementFile(const std::string& name, int32_t& blockIndex, int32_t& blockFill,
                        TPointBlocks& blocks, int32_t& total, float step, float z);
void FreePointBlocks(int32_t lastIndex, TPointBlocks& blocks);

}  // namespace zarn
