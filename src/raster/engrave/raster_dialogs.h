// The parameter dialogs of Stipplora (methods 1-4) and dithering (8-10):
// picture menus over a working copy of the raster settings, with an
// information window that shows the picture's size and what the values
// give (pitch or hole diameter, depth, cells across the picture).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "raster/engrave/raster_settings.h"

namespace zarn {

struct TMenuRec;
struct TWindowRec;

inline constexpr const char* kStipploraPictureMember = "Stipplora1.gif";
inline constexpr const char* kDitherPictureMember = "DitherGrob0.gif";
inline constexpr const char* kDialogPictureFile = "_BildDat1.gif";

// The menu, the spinner and the help of the dialogs, with the real ones as
// defaults (tests answer them).
struct TRasterDialogRoutines {
  std::function<void(TMenuRec&)> RunMenu;
  std::function<void(const std::string& caption, float& value, float min, float max, float step,
                     uint8_t& exit)>
      AskRealSpinner;
  std::function<void(int16_t)> ShowHelpEntry;
};
TRasterDialogRoutines& RasterDialogRoutines();
void ResetRasterDialogRoutines();

// Both end with exitState 2 (OK) or 3 (cancelled: the settings as they were).
void StipploraDialog(TRasterSettings& settings, uint8_t& exitState);
void DitherDialog(TRasterSettings& settings, uint8_t& exitState);

// The raster information window: 280 pixels wide, 13 rows, at the right
// screen edge with the title as its caption; a row's label at the left and
// its value right-aligned 272 pixels from the window's left edge.
void OpenRasterInfoWindow(TWindowRec& w, const std::string& title);
void PrintInfoValue(const TWindowRec& w, int16_t row, const std::string& label,
                    const std::string& value);
// The explanatory picture member extracted into "_BildDat1.gif"; "" when
// there is none to show.
std::string ExtractDialogPicture(const char* member);
// A dialog's picture menu at the right edge of the drawing area, 160
// pixels below its top, with the picture 86 pixels wide.
void InitDialogMenu(TMenuRec& menu, const std::string& title, const std::string& picture,
                    int16_t pictureHeight);

std::string StipploraMethodName(int16_t method);
std::string DitherMethodName(int16_t method);
std::string FlagToYesNoText(uint8_t flag);

// The cell pitch of a cell factor and tip width, and the cell factor that
// gives a pitch.
float StipploraPitch(float cellFactor, float tipWidth);
float StipploraCellFactor(float pitch, float tipWidth);

}  // namespace zarn
