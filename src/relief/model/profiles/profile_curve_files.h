// Parametric profile curves: one cubic Bezier piece between two heights
// with given start and end angles, optionally after or before a straight
// run, saved as a profile file whose first four records (ops 135 to 139)
// keep the five parameters so that the curve can be edited again. Also the
// names of new curve files in the PROJECT folder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"

namespace zarn {

// p0..p4 in the order of the dialog, the settings and the header.
using TCurveParams = std::array<float, 5>;
using TCurveHeader = std::array<TProfilePointRec, 4>;

inline constexpr uint8_t kCurveBuilt = 2;
inline constexpr uint8_t kCurveNotBuilt = 3;
inline constexpr int32_t kCurveSegments = 20;
// The language text of a profile curve file that holds no curve.
inline constexpr int16_t kWrongCurveWarning = 9727;

// The file dialog the curve files are chosen with; tests put their own
// answer here.
extern std::function<void(const std::string& folder, const std::string& ext, uint8_t kind,
                          uint8_t mode, std::string& name)>
    ProfileFileDialog;
// Puts the program's own file dialog back.
void ResetProfileFileDialog();

// The curve of kind 0 (rising), 1 (falling after a flat start) or 2
// (falling to p1, then straight down); P0..P3 the Bezier control points,
// points at most 1003 records. status 2 when more than 2 points were made.
void BuildProfileCurve(int32_t kind, TProfilePointRec& P0, TProfilePointRec& P1,
                       TProfilePointRec& P2, TProfilePointRec& P3, uint8_t& status,
                       float& armX, int32_t& count, std::vector<TElementRec>& points,
                       float p0, float p1, float p2, float p3, float p4);

// A new free name PROJECT/SPIEnnnn.PLI (prefix kind 0) or LINEnnnn.PLI (1)
// when the name is empty, "Standard.LG1" or a named standard profile
// (extension ".000"); other names stay.
void DefaultProfileName(std::string& name, int32_t maxLength, int32_t prefixKind);

// Header type 1 (op 137) for kind 0, type 2 (op 138) for kinds 1 and 3.
void BuildProfileHeader(const TCurveParams& params, int32_t kind, TCurveHeader& header);
// valid false on an op 135 with X below 7 (silently) or of another header
// type (after the warning); parameters read before that stay set. Kind 3
// takes type 2 like kind 1, the type its own dialog writes.
void ParseProfileHeader(TCurveParams& params, int32_t kind, bool& valid,
                        const TCurveHeader& header);
// The first four records of an existing file (missing ones op 0), parsed;
// nothing for a missing file or an extension of no profile form.
void ReadProfileHeader(TCurveParams& params, int32_t kind, bool& valid, const std::string& name);

// The save dialog on the PROJECT folder; a file of the chosen name is
// deleted. Empty when cancelled.
void ChooseNewProfileName(std::string& name, int32_t maxLength);
// Kinds 0 and 1 into a ".PLI" file of 9-byte records; an existing file is
// only replaced after the overwrite question (texts 120 to 122), else under
// a new name. Nothing for an empty name or a curve that cannot be built.
void WriteProfileCurve(const TCurveParams& params, int32_t kind, bool withHeader,
                       int32_t maxLength, std::string& name);
// Any record size by the extension: 9-byte files always get the header.
void WriteProfileCurveAny(const TCurveParams& params, int32_t curveKind, bool withHeader,
                          const std::string& name);

}  // namespace zarn
