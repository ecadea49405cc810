// The polyline editor behind command 699: profile curves generated from
// shapes in the shape palette (diagonal, two arcs, disk, parabola, Bezier)
// or drawn by hand in a drawing area set up for their limits, imported into
// the selection and exported as profile files; the work-area frame taken
// into the selection and made from it. Also the profile-file services the
// profile dialogs share: choosing a profile in the PROJECT folder,
// importing it into a work file and the monotony check.
#pragma once

#include <cstdint>
#include <string>

#include "drawing/drawing_layers.h"
#include "relief/model/profiles/profile_curves.h"
#include "ui/buttons.h"
#include "ui/own_windows.h"

namespace zarn {

inline constexpr int16_t kProfileSettingsSection = 45;
inline constexpr int16_t kSavedHelpLinesSection = 44;
inline constexpr int16_t kProfileExportFolderSection = 12;
inline constexpr const char* kShapeFile = "VekAR2.TMP";

void ReadProfileSettings(TProfileSettingsRec& s);
// Records of a work file, quietly (0 for a missing file): 9-byte records
// for ".PLI" and ".Z2R", else 13-byte ones.
int32_t ProfileWorkFileRecords(const std::string& name);
void WriteProfileSettings(const TProfileSettingsRec& s);

// Command 699: the menu of the editor at the pointer.
void PolylineCommand();

// Palette mode 0 (from the menu, with the draw-by-hand button) or 2 (from
// the profile-curve dialog). The result is section 45's Mode and FileName
// and the points in VekAR2.TMP.
void ShapePalette(int32_t paletteMode);

// The palette window for n shape buttons and its buttons (0 the title
// band, 1 close, 2.. the shapes), for a client area clientWidth x
// clientHeight.
void PlaceShapePalette(int32_t n, int16_t clientWidth, int16_t clientHeight, TWindowRec& w,
                       TButtonRec (&buttons)[9]);

void ChooseProjectProfile(std::string& name, int32_t maxLength);
void ImportProfileFile(const std::string& destination, std::string& name, int32_t maxLength);
// True when the file can serve as a profile: from the second record on
// every record is a draw (op 10 or 16) not 0.001 or more left of the one
// before. The first failing point is marked and error text 300 shown.
bool CheckProfileMonotony(const std::string& name);

void ExportPolyline();
void LeavePolylineMode();
// Every contour of the selection closed (ops 11 and 10 only).
bool AllContoursClosed();
void SelectionToFrame();

// Adds a help-line position to one list unless a line lies within 0.001:
// the first free of the first 50 entries takes it.
void AddProfileHelpLine(float (&list)[55], float value);

// The drawing area set up for the limits in section 45 (help lines saved
// to section 44, the limits' edges as help lines); clearLines empties the
// user's lines first.
void SetUpProfileDrawingArea(bool clearLines);

}  // namespace zarn
