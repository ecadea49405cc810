// The export aids (command 3193): the small tools a user applies to a
// finished path file before it goes to the machine — its tools, reports,
// the start position, one tool's block, path smoothing and corner rounding,
// printing, the record browser, 3D and volume views, screen pictures and
// help — gathered in one menu that stays open until it is left.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/picture_menus.h"

namespace zarn {

// Settings section 23: the path-smoothing tolerance and the corner radius.
inline constexpr uint16_t kSmoothToleranceAt = 4;
inline constexpr uint16_t kCornerRadiusAt = 21;

// What the menu calls, with the real routines as defaults (tests record the
// calls and choose the entries).
#define ZARN_EXPORT_HELP_ROUTINES(X)                                           \
  X(RunMenu, void(TMenuRec&))                                                  \
  X(EditFileTools, void(const std::string&))                                   \
  X(WriteToolListReport, void(const std::string&))                             \
  X(SortPathFileByTool, void(const std::string&))                              \
  X(ResumeFromPosition, void(const std::string&))                              \
  X(KeepOneToolBlock, void(const std::string&))                                \
  X(AskValue, bool(const std::string&, const std::string&, float&))            \
  X(RemoveShortSegments, void(const std::string&, float))                      \
  X(RoundCorners, void(const std::string&, const std::string&, int16_t, float)) \
  X(PrintDrawing, void())                                                      \
  X(VectorDataBrowser, void(const std::string&))                               \
  X(ClearSidePanel, void())                                                    \
  X(Show3DView, bool(uint16_t))                                                \
  X(VolumeViewCommand, void(const std::string&))                               \
  X(ScreenPictureMenu, void())                                                 \
  X(ShowHelp, void(int16_t))                                                   \
  X(ShowWarning, void(const std::string&))                                     \
  X(ShowJob, void(const std::string&))

struct TExportHelpRoutines {
#define ZARN_EXPORT_HELP_MEMBER(name, signature) std::function<signature> name;
  ZARN_EXPORT_HELP_ROUTINES(ZARN_EXPORT_HELP_MEMBER)
#undef ZARN_EXPORT_HELP_MEMBER
};
TExportHelpRoutines& ExportHelpRoutines();
void ResetExportHelpRoutines();

// The menu for the path file.
void ExportHelpMenu(const std::string& fileName);

// The default steps: a one-field dialog (kind S, 8 wide, 3 decimals, 0.001
// to 10) that is true on OK; the job over the work area in the current
// layer's colour.
bool AskExportAidValue(const std::string& title, const std::string& label, float& value);
void ShowExportJob(const std::string& fileName);

}  // namespace zarn
