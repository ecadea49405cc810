/*
 * Lets the user choose the element of a pattern texture and shows it beside the menu. Menu entries
 * and preview are both derived from TPatternElement, so ChoosePatternElementEntry changes the
 * element first and then calls Show to bring the panel in line. UsesProfile decides in one place
 * whether the profile slot counts; the entry colour, the preview, the presence check and the file
 * name all follow it.
 */
#include "relief/texture/pattern_texture_frame.h"

#include <algorithm>
#include <cstdio>

#include "foundation/drawing_device.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"
#include "relief/construct/construction_frame.h"
#include "relief/construct/relief_stamp.h"
#include "relief/model/profiles/profile_curve_dialog.h"
#include "relief/model/raster/relief_command_support.h"
#include "relief/texture/texture_kind_support.h"
#include "shell/screen_layout.h"
#include "ui/field_dialogs.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr uint8_t kUsedEntryColour = 17;
constexpr uint8_t kUnusedEntryColour = 19;

// The dot is looked for after the folders are cut off, so a dot in a folder name does no harm.
// Just the last ending goes: a/b.c.rel gives b.c.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The test for Kind > 0 comes first, so that the series callback is not asked about the relief
// kind -1.
bool UsesProfile(const TPatternElement& e, const TPatternSeries& s) {
  return e.Kind > 0 && s.ProfileKind(e.Kind) >= 0;
}

}  // namespace

std::string PatternPictureName(const char* prefix, int32_t number) {
  char name[24];
  // Held to 999 so that the number keeps to three digits: FUP with 7 gives FUP007.GIF.
  std::snprintf(name, sizeof name, "%s%03d.GIF", prefix, int(std::clamp(number, 0, 999)));
  return name;
}

void PatternPictureChooser(const char* prefix, int32_t last, int32_t& number) {
  // Needs last to be at least 1, since the clamp requires an ordered range.
  int32_t browsed = std::clamp(number, 1, last);
  TMenuRec menu;
  InitMenu(menu);
  PlaceConstructionMenu(menu);
  TWindowRec window;
  window.X1 = int16_t(std::max<int>(ScreenLeft, SidePanelX));
  // The window stays at least 140 wide, even where that runs past the right edge of the screen.
  window.X2 = int16_t(std::max<int>(window.X1 + 140, ScreenWidth - 4));
  window.Y1 = int16_t(ScreenTop + 47);
  window.Y2 = int16_t(ScreenTop + 157);
  window.Rows = 7;
  OpenWindow(window);
  auto drawPicture = [&] {
    DrawGradientPanel(window.X1, window.Y1, window.X2, window.Y2, "");
    ShowArchivePictureInBox(kPictureArchive, PatternPictureName(prefix, browsed),
                            int16_t(window.X1 + 25), int16_t(window.Y1 + 4),
                            int16_t(window.X2 - 25), int16_t(window.Y2 - 4), 0);
  };
  drawPicture();
  for (;;) {
    // The record is set up anew in each round, so the position is carried over to keep the menu
    // where it stood.
    const int16_t x = menu.X, y = menu.Y;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = GetText(3458, -39);
    menu.Items[1] = GetText(3459, -39);
    menu.Icons[1] = "_PLUSNAECHSTE";
    menu.Items[2] = GetText(3460, -39);
    menu.Icons[2] = "_MINUSLETZTE";
    menu.Items[3] = GetText(787, -39) + ":#" + std::to_string(browsed);
    menu.Icons[3] = "OK";
    menu.Selected = 1;
    ConstructionFrameRoutines().RunMenu(menu);
    if (menu.Selected == 1) {
      browsed = std::min(browsed + 1, last);
      drawPicture();
    } else if (menu.Selected == 2) {
      browsed = std::max(browsed - 1, 1);
      drawPicture();
    } else {
      if (menu.Selected == 3) number = browsed;
      break;
    }
  }
  CloseWindow(window);
}

void TPatternPreview::Show(const TPatternElement& e, const TPatternSeries& s) {
  const bool relief = e.Kind == kReliefElementKind;
  if (!relief && !UsesProfile(e, s)) {
    Close();
    return;
  }
  if (Open) CloseWindow(Panel);
  OpenSidePanel(1, Panel);
  // Set before the early return below, so that a panel left empty by a missing file is still
  // closed later.
  Open = true;
  if (relief) {
    if (!FileExistsQuiet(e.ReliefFile)) return;
    // A copy, because the panel needs both names: the chosen file and the working file made from
    // it.
    std::string work = e.ReliefFile;
    MakeWorkingRelief(work);
    if (!work.empty()) ReliefPreviewPanel(Panel, e.ReliefFile, work);
  } else if (!e.Profile.empty()) {
    PreviewProfileCurve(e.Profile, Panel);
  }
}

// May be called again at any time, as Open keeps the window from being closed twice.
void TPatternPreview::Close() {
  if (Open) CloseWindow(Panel);
  Open = false;
}

void SetPatternElementEntries(TMenuRec& menu, const TPatternElement& e,
                              const TPatternSeries& s) {
  const bool relief = e.Kind == kReliefElementKind;
  menu.Items[1] = GetText(3462, -39) + ":" + GetText(relief ? 697 : 3461, -39);
  menu.Icons[1] = "Relief";
  if (relief) {
    menu.Items[2] = GetText(697, -39) + ":\"" + BaseName(e.ReliefFile) + "\"";
    menu.Icons[2] = "Relief";
  } else {
    menu.Items[2] = GetText(3463, -39) + ":#" + std::to_string(e.Kind);
    menu.Icons[2] = "Parameter";
  }
  menu.Items[3] = GetText(kProfileEntryText, -39);
  menu.Icons[3] = "OEFFNEN";
  menu.Colours[3] = UsesProfile(e, s) ? kUsedEntryColour : kUnusedEntryColour;
}

void ChoosePatternElementEntry(int32_t item, TPatternElement& e, const TPatternSeries& s,
                               TPatternPreview& preview) {
  if (item == 1) {
    if (e.Kind == kReliefElementKind) {
      // Kind 12, switched to a relief and back, returns as 12 with ReturnToLast and as 1 without.
      // The clamp holds the remembered number within the series.
      e.Kind = s.ReturnToLast ? std::clamp(e.LastNumbered, 1, s.Last) : 1;
    } else {
      e.LastNumbered = e.Kind;
      e.Kind = kReliefElementKind;
    }
  } else if (item == 2) {
    if (e.Kind == kReliefElementKind) {
      std::string name;
      ChooseReliefFile(name);
      // A cancelled choice keeps the old file.
      if (!name.empty()) e.ReliefFile = name;
    } else {
      int32_t number = e.Kind;
      PatternPictureChooser(s.Prefix, s.Last, number);
      e.Kind = number;
      e.LastNumbered = number;
    }
  } else if (item == 3) {
    if (!UsesProfile(e, s)) return;
    // The chooser is given preview.Panel, so the panel has to be open before it runs.
    if (!preview.Open) preview.Show(e, s);
    ProfileCurveChooser(e.Profile, kTextureProfileNameLength, preview.Panel,
                        uint8_t(s.ProfileKind(e.Kind)));
  } else {
    return;
  }
  preview.Show(e, s);
}

bool PatternElementPresent(const TPatternElement& e, const TPatternSeries& s) {
  if (e.Kind == kReliefElementKind) {
    if (!e.ReliefFile.empty() && FileExistsQuiet(e.ReliefFile)) return true;
    ShowWarning(GetText(kMissingReliefText, -39));
    return false;
  }
  // Kinds without a profile pass before the slot is looked at, so a name left over from another
  // kind does not block them.
  if (!UsesProfile(e, s)) return true;
  if (!e.Profile.empty() && FileExistsQuiet(e.Profile)) return true;
  ShowWarning(GetText(kNoProfileText, -39));
  return false;
}

std::string PatternElementFile(const TPatternElement& e, const TPatternSeries& s) {
  if (e.Kind == kReliefElementKind) return e.ReliefFile;
  return UsesProfile(e, s) ? e.Profile : std::string();
}

void RunPatternFields(int16_t title, const char* picture,
                      std::initializer_list<TPatternField> fields) {
  TFieldDescArray array;
  size_t i = 0;
  for (const TPatternField& t : fields) {
    TFieldDescRec& f = array[i++];
    f.Label = GetText(t.Text, -39);
    f.Kind = t.Kind;
    f.Value = HeldTo(*t.Value, t.Lo, t.Hi);
    f.Min = t.Lo;
    f.Max = t.Hi;
    f.Width = t.Kind == 'C' ? 3 : 10;
    f.Decimals = t.Decimals;
    f.Picture = picture;
    f.PictureWidth = 160;
    f.PictureHeight = 100;
  }
  uint8_t exit = 0;
  RunFieldDialog(GetText(title, -39), array, uint16_t(fields.size()), 0, exit);
  if (exit == 3) return;
  // Results are written back after the cancel test, in the order in which the array was filled,
  // and held to the range once more.
  i = 0;
  for (const TPatternField& t : fields) *t.Value = HeldTo(array[i++].Value, t.Lo, t.Hi);
}

}  // namespace zarn
