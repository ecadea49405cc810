// The sign production menu (see production_menu.h).
#include "signs/editor/production_menu.h"

#include <cstring>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "relief/exchange/background_picture.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_views.h"
#include "shell/dispatcher.h"
#include "ui/picture_menus.h"
#include "ui/view_content.h"

namespace zarn {

// RunProductionMenu reads it for the item colours and ProductionMenuItem sets it. The stage locks
// nothing: an item of another stage can still be chosen and moves the sequence there.
uint8_t ProductionStage = 0;

namespace {

constexpr uint8_t kPlateDone = 1, kToolDone = 2;
constexpr uint8_t kItemColour = 115, kStageColour = 113, kOtherColour = 114;
constexpr int16_t kBackgroundSection = 3;

TDispatchRoutines& R() { return DispatchRoutines(); }

void RedrawByContent() { R().RedrawDrawing(WorkFolder + "VekAR2.TMP", kViewDrawing); }

// Plate and tool both done: the next stage.
void CheckMask(uint8_t& mask) {
  // Items 1 and 2 set bit 1, item 3 sets bit 2; both make 3. Clearing the mask here means that a
  // later return to stage 0 starts counting again.
  if (mask == (kPlateDone | kToolDone)) {
    mask = 0;
    ProductionStage = 1;
  }
}

bool StageItem(int item) {
  switch (ProductionStage) {
    case 0: return item >= 1 && item <= 3;
    case 1: return item == 4 || item == 5;
    case 2: return item == 6 || item == 7;
    default: return false;
  }
}

int RunProductionMenu() {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = int16_t(ScreenRight - 220);
  menu.Y = int16_t(ScreenTop + 128);
  menu.Title = GetText(kProductionTitle, -30);
  const std::pair<int16_t, const char*> items[] = {
      {3894, "HGRLADEN"}, {89, "GRENZEN"},   {3895, "Werkzeug"}, {3896, "HIZEIGEN"},
      {3897, "TEXT"},     {3898, "FRSpur"},  {3899, "EXPORTFR"}, {1154, "HILFE_W"},
      {1687, "EndNavig"}};
  for (size_t i = 0; i < std::size(items); ++i) {
    // The array counts from 0 but the menu from 1: items[3] (text 3896) becomes item 4, the number
    // StageItem and ProductionMenuItem use.
    const int item = int(i) + 1;
    menu.Items[size_t(item)] = GetText(items[i].first, -30);
    menu.Icons[size_t(item)] = items[i].second;
    // Items 8 and 9 belong to no stage. In stage 1, for example, items 4 and 5 are highlighted
    // while 1 to 3, 6 and 7 keep the plain colour.
    menu.Colours[size_t(item)] = item >= 8 ? kOtherColour : StageItem(item) ? kStageColour : kItemColour;
  }
  menu.Selected = 1;
  CommandCode = 1318;
  RunMenu(menu);
  return menu.Selected;
}

}  // namespace

void PlateFromBackgroundPicture(uint8_t& mask) {
  // The picture is shown alone.
  bool loaded = false;
  LoadAndShowBackground(loaded);
  if (!loaded) return;
  if (BackgroundSettingsDialog()) {
    // The section is read before it is written, so only bytes 11 and 12 change. The offset is odd,
    // hence memcpy instead of an int16_t access.
    uint8_t section[16] = {};
    ReadSection(kBackgroundSection, section, sizeof section);
    const int16_t value = PictureBrightness;
    std::memcpy(section + 11, &value, sizeof value);
    WriteSection(kBackgroundSection, section, sizeof section);
  }
  TReliefFrameInfo info;
  if (ReadReliefFrameInfo(BackgroundReliefName(), info)) {
    // The columns are grid points, so 101 columns of 0.5 span 50. Zero columns give width 0, which
    // the test below rejects.
    const float w = info.cellX * float(info.columns > 0 ? info.columns - 1 : 0);
    const float h = info.cellY * float(info.rows > 0 ? info.rows - 1 : 0);
    if (w > 1.0f && h > 1.0f) {
      bool yes = false;
      AskYesNoTwoLines(GetText(3892, -39), "", yes);
      if (yes) {
        WorkArea.Min.X = info.originX;
        WorkArea.Min.Y = info.originY;
        WorkArea.Max.X = info.originX + w;
        WorkArea.Max.Y = info.originY + h;
      }
    }
  }
  SetViewAndRedraw(WorkFolder + "VekAR2.TMP", WorkArea, kViewDrawing);
  // In a later stage the tool counts as done already: coming from stage 2 the mask becomes 3, and
  // the caller's CheckMask goes straight on to stage 1. In stage 0 the mask is left to the caller.
  if (ProductionStage > 0) mask = kPlateDone | kToolDone;
  ProductionStage = 0;
}

bool ProductionMenuItem(int item, uint8_t& mask) {
  switch (item) {
    case 1:
      PlateFromBackgroundPicture(mask);
      mask |= kPlateDone;
      CheckMask(mask);
      return true;
    case 2:
      R().WorkAreaCommand();
      ProductionStage = 0;
      mask |= kPlateDone;
      CheckMask(mask);
      return true;
    case 3:
      R().ChooseActiveLayer(true);
      R().EditTools(CurrentLayer, 2);
      ProductionStage = 0;
      mask |= kToolDone;
      CheckMask(mask);
      return true;
    case 4:
      ProductionStage = 1;
      R().HelpLineMenu(256);
      return true;
    case 5:
      ProductionStage = 1;
      CommandCode = 9920;
      R().SignModuleCommand();
      // Item 5 can be chosen with only one of the two bits set; clearing the mask keeps that bit
      // from counting in a later stage 0.
      mask = 0;
      ProductionStage = 2;
      return true;
    case 6:
      ProductionStage = 2;
      R().ComputeLayerToolpaths();
      return true;
    case 7:
      ProductionStage = 2;
      R().SetOutputTarget(1);
      R().OutputMachiningJob(7);
      return true;
    case 8:
      R().ShowHelp(1318);
      return true;
    default:
      ProductionStage = 0;
      return false;
  }
}

void SignProductionMenu() {
  uint8_t section[116] = {};
  ReadSection(kProductionSection, section, sizeof section);
  // Byte 6 of the section is 1 only while the menu runs; the value found here is put back at the
  // end.
  const uint8_t kept = section[6];
  section[6] = 1;
  WriteSection(kProductionSection, section, sizeof section);
  RedrawByContent();
  CommandCode = 1318;
  ProductionStage = 0;
  uint8_t mask = 0;
  while (ProductionMenuItem(RunProductionMenu(), mask)) {
  }
  // Read anew instead of writing the old buffer back, so that whatever the items stored in the
  // other bytes meanwhile is kept.
  ReadSection(kProductionSection, section, sizeof section);
  section[6] = kept;
  WriteSection(kProductionSection, section, sizeof section);
  RedrawByContent();
}

}  // namespace zarn
