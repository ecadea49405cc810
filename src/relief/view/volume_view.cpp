/*
 * Shows what a toolpath file would mill. VolumeViewCommand asks for extent, resolution and display
 * in a menu, stores them in settings section 5, has BuildMilledRelief compute the relief, and
 * shows it in the facet view or through ReliefViewMenu. The milled relief takes the place of the
 * user's own only while it is shown, so the order build, show, restore must hold. The overlay
 * flags are switched off for the same stretch.
 */
#include "relief/view/volume_view.h"

#include <cstring>
#include <vector>

#include "drawing/machining_records.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/held_aside.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "relief/construct/relief_object_commands.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_views.h"
#include "relief/texture/relief_cell_tools.h"
#include "relief/view/projection_view.h"
#include "relief/view/relief_view_dialogs.h"
#include "relief/view/render_menu.h"
#include "relief/view/view_3d_module.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
#include "ui/view_content.h"

namespace zarn {

std::function<void(const std::string&, int16_t, int16_t, bool&)> BuildMilledRelief =
    [](const std::string& file, int16_t extent, int16_t resolutionClass, bool& failed) {
      // Failure is assumed first, so the early return for a file under 14 bytes already reports
      // it.
      failed = true;
      if (GetFileSize(file) < 14) return;
      ToolPathFilePreview(file, uint8_t(extent), resolutionClass, failed);
    };

namespace {

int16_t WordAt(const std::vector<uint8_t>& s, size_t at) {
  // Copied bytewise because the fields sit at odd offsets (127, 129, 131), where a direct 16-bit
  // access would be misaligned.
  int16_t v;
  std::memcpy(&v, s.data() + at, 2);
  return v;
}
void PutWord(std::vector<uint8_t>& s, size_t at, int16_t v) { std::memcpy(s.data() + at, &v, 2); }

constexpr int16_t kClassTexts[7] = {1051, 1043, 270, 1052, 1053, 1054, 3149};

std::string Text(int16_t n) { return GetText(n, -49); }

}  // namespace

void VolumeViewLayerCommand() {
  std::string layer;
  CurrentLayerFileName(layer);
  // The selection goes back into the layer first, so that the count and the tool check below see
  // its elements too.
  ReturnSelectionTo(layer);
  if (CountElementRecords(layer) <= 0) {
    ShowError(42);
    return;
  }
  // The paths need a tool: either the layer brings tool records of its own, or the current tool
  // must be usable.
  if (HasToolRecords(layer) || CurrentToolUsable())
    VolumeViewCommand(layer);
  else
    ShowWarning(GetText(508, -200));
}

void VolumeViewCommand(const std::string& fileName) {
  std::vector<uint8_t> s(kSectionSizes[5]);
  ReadSection(5, s.data(), uint16_t(s.size()));
  // Taken once before the loop, so the menu reopens in the same place although the mouse has
  // moved.
  const int16_t x = MouseX, y = int16_t(MouseY - 32);
  int16_t extent = WordAt(s, kVolumeExtentByte) == 1 ? 1 : 0;
  int16_t resolution = WordAt(s, kVolumeResolutionByte);
  // Keeps the index into the seven class texts valid; class 2 is the standard.
  if (resolution < 0 || resolution > 6) resolution = 2;
  int16_t display = WordAt(s, kVolumeDisplayByte) == 1 ? 1 : 0;
  TMenuInfoLines info{};
  info[0] = GetText(2214, -39);
  info[1] = GetText(2215, -39);
  int item = 0;
  do {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = Text(1055);
    menu.Picture = "VOLUMENANSICHT";
    menu.PictureWidth = 160;
    menu.PictureHeight = 60;
    menu.InfoLines = &info;
    menu.Items[1] = Text(1056) + " " + Text(extent == 0 ? 1049 : 1050);
    menu.Icons[1] = "GRENZEN";
    menu.Items[2] = Text(298) + " " + Text(kClassTexts[resolution]);
    menu.Icons[2] = "Velmorand";
    menu.Items[3] = Text(1055) + ": " + Text(display == 0 ? 9726 : 697);
    menu.Icons[3] = "ProjVolumen";
    menu.Items[4] = Text(1950);
    menu.Icons[4] = "OK";
    menu.Colours[4] = 0x21;
    ReliefViewDialogs().RunMenu(menu);
    item = menu.Selected;
    if (item == 1) extent = int16_t(1 - extent);
    if (item == 3) display = int16_t(1 - display);
    if (item == 2) {
      TMenuRec sub;
      InitMenu(sub);
      sub.X = x;
      sub.Y = y;
      sub.Title = Text(298);
      for (int k = 0; k < 6; ++k) sub.Items[size_t(k + 1)] = Text(kClassTexts[k]);
      // Item 3 is class 2, the standard class, and is set off by its colour.
      sub.Colours[3] = 50;
      ReliefViewDialogs().RunMenu(sub);
      // Items count from 1 and classes from 0, so item 4 gives class 3. Leaving the submenu
      // without a choice falls back to class 2, not to the class set before.
      resolution = sub.Selected >= 1 && sub.Selected <= 6 ? int16_t(sub.Selected - 1) : 2;
    }
  } while (item >= 1 && item <= 3);
  // The section is read again so that only these three words change in it. The choices are stored
  // even when the menu was left without OK.
  ReadSection(5, s.data(), uint16_t(s.size()));
  PutWord(s, kVolumeExtentByte, extent);
  PutWord(s, kVolumeResolutionByte, resolution);
  PutWord(s, kVolumeDisplayByte, display);
  WriteSection(5, s.data(), uint16_t(s.size()));
  HideCursor();
  CursorMode = 4;
  bool moved = false;
  // The milled relief's holds, released once the user's relief is back.
  const THoldMark beforeBuild = HeldAsideMark();
  if (item == 4) {
    // The overlays belong to the user's relief, so they stay off while the milled one is shown,
    // and they come back even if the build failed.
    const uint8_t overlays[2] = {ReliefOverlayFlags[0], ReliefOverlayFlags[1]};
    ReliefOverlayFlags[0] = ReliefOverlayFlags[1] = 0;
    ApplyStoredPalette();
    bool failed = true;
    BuildMilledRelief(fileName, extent, resolution, failed);
    // Only a relief built here moved the user's relief to the backup; a
    // backup left by another command is never taken for it.
    moved = !failed;
    if (!failed) {
      if (display == 0)
        ShowReliefFacetView();
      else
        ReliefViewMenu();
    }
    ReliefOverlayFlags[0] = overlays[0];
    ReliefOverlayFlags[1] = overlays[1];
  }
  // Runs only after the view has returned, since the view still works on the milled relief until
  // then.
  if (moved) {
    RestoreReliefBackup();
    ReleaseHeldAsideDownTo(beforeBuild);
  }
  RequestRedraw(2);
}

// Stays open after each command and returns on a selection outside 1..7.
void ReliefViewMenu() {
  const int16_t x = MouseX, y = int16_t(MouseY - 32);
  for (;;) {
    TMenuRec menu;
    InitMenu(menu);
    menu.X = x;
    menu.Y = y;
    menu.Title = Text(1055);
    const struct {
      int16_t text;
      const char* icon;
    } items[7] = {{1057, "PaletteAusw"}, {738, "GrafikZoomP"},  {1058, "CursPosZ"},
                  {1059, "RelHoehenLin"}, {1671, "ProjNormZoom"}, {1042, "SpeichUnter"},
                  {1037, "RenderLicht"}};
    // Entry k becomes menu item k + 1, so the order of the table must match the case numbers
    // below.
    for (int k = 0; k < 7; ++k) {
      menu.Items[size_t(k + 1)] = Text(items[k].text);
      menu.Icons[size_t(k + 1)] = items[k].icon;
    }
    ReliefViewDialogs().RunMenu(menu);
    std::string layer;
    CurrentLayerFileName(layer);
    switch (menu.Selected) {
      case 1: ReliefViewDialogs().PaletteMenu(7); break;
      case 2: ReliefViewDialogs().Navigator(layer, 7); break;
      case 3: ShowReliefHeightAtPoint(); break;
      case 4: RowProfileCommand(); break;
      case 5: ShowProjectionView(); break;
      case 6: SaveReliefCommand(); break;
      case 7: RenderMenu(); break;
      default: return;
    }
  }
}

}  // namespace zarn
