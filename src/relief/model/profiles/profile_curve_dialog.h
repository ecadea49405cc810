// The profile-curve dialog that the relief tools open to choose and tune a
// profile curve: the curve file by name, a preview of the parametric curve
// with its control arms, its five parameters with spinners, and buttons to
// save under a new name, open a profile file, get help and make a profile
// with the shape palette.
#pragma once

#include <cstdint>
#include <string>

#include "relief/model/profiles/profile_curve_files.h"
#include "relief/model/profiles/profile_curves.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

enum TCurveResult : uint8_t {
  kCurveResultNone = 0,
  kCurveResultOk = 1,
  kCurveResultCancel = 2,
  kCurveResultOpened = 3,
};

// Kinds 0, 1 and 3 (kind 3 builds kind-1 curves); any other kind returns
// cancel at once. With a real preview box (X1 below X2) the chosen curve
// is drawn there afterwards.
TCurveResult ProfileCurveChooser(std::string& name, int32_t maxLength,
                                 const TWindowRec& previewBox, uint8_t kind);

// The window and its buttons for a client area this wide whose drawing
// area starts at drawingTop: 0 title band, 1 cancel, 2 OK, 3 save under,
// 4 open, 5 help, 6..10 the parameter rows, 11 the shape palette.
void PlaceCurveDialog(int16_t clientWidth, int16_t drawingTop, TWindowRec& w,
                      TButtonRec (&buttons)[12], int16_t& firstRow);

// The slot of section 45 that remembers a kind's parameters (the record is
// packed: the values are copied).
void ReadCurveSlot(const TProfileSettingsRec& s, int32_t kind, TCurveParams& params);
void WriteCurveSlot(TProfileSettingsRec& s, int32_t kind, const TCurveParams& params);

}  // namespace zarn
