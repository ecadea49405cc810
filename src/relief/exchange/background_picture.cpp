// The background picture and its menu (see background_picture.h).
#include "relief/exchange/background_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/held_aside.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "raster/scan/scan_raster.h"
#include "relief/exchange/picture_relief.h"
#include "relief/filter/relief_scaling.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/files/relief_header.h"
#include "relief/model/files/relief_parking.h"
#include "ui/field_dialogs.h"
#include "ui/line_editor.h"
#include "ui/picture_files.h"
#include "ui/picture_menus.h"
#include "ui/screen_palette.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

constexpr int16_t kDisplaySection = 3;
constexpr uint16_t kDisplaySectionBytes = 122;
constexpr int16_t kPictureFolderSection = 10;
constexpr uint8_t kBackgroundFileDialogKind = 16;
constexpr uint8_t kOpenMode = 0;
constexpr uint8_t kReliefViewType = 7;
// The relief colours start at palette index 32.
constexpr uint16_t kLeastReliefPalette = 30;
constexpr int64_t kLeastScanBytes = 4;

constexpr int16_t kTextTitle = 2028;
constexpr int16_t kTextShowPicture = 6010;
constexpr int16_t kTextShowRelief = 2029;
constexpr int16_t kTextShowScan = 2030;
constexpr int16_t kTextLoad = 2520;
constexpr int16_t kTextSettings = 3891;
constexpr int16_t kTextLevel = 3889;
constexpr int16_t kTextInverted = 3890;
constexpr uint16_t kTextUnreadable = 28;

constexpr uint8_t kAllUnderlays = kShowReliefUnder | kShowScan | kShowBackground;

bool PaletteHoldsReliefColours() { return LastPaletteIndex > kLeastReliefPalette; }

// Shows one under-layer alone, or none when it was the one shown.
void ToggleUnderlay(uint8_t bit) {
  BackgroundFlags = uint8_t((BackgroundFlags & ~(kAllUnderlays & ~bit)) ^ bit);
}

// Menu colour codes: 1 shown, 2 available, 3 not available.
uint8_t ItemColour(bool available, uint8_t bit) {
  if (!available) return 3;
  return (BackgroundFlags & bit) != 0 ? 1 : 2;
}

// The file under the current relief's name becomes the background, when it
// is a whole relief; true when it did.
bool TakeConvertedRelief(const std::string& converted, uint8_t kind) {
  if (!AcceptableOpenedRelief(converted)) {
    // The picture loaders report their own faults; a relief file says here
    // that it cannot be read.
    if (kind == kBackgroundZrl || kind == kBackgroundZrp) ShowError(kTextUnreadable);
    DeleteFileIfExists(converted);
    return false;
  }
  RenameWorkFile(converted, BackgroundReliefName());
  return true;
}

}  // namespace

uint8_t BackgroundFileKind(const std::string& name) {
  const std::string ext = UpperExtension(name);
  if (ext == ".BMP") return kBackgroundBmp;
  if (ext == ".PCX") return kBackgroundPcx;
  if (ext == ".ZRL") return kBackgroundZrl;
  if (ext == ".ZRP") return kBackgroundZrp;
  if (ext == ".GIF") return kBackgroundGif;
  if (ext == ".JPG" || ext == ".JPEG") return kBackgroundJpeg;
  return kBackgroundUnknown;
}

bool BackgroundPictureAvailable() {
  return ReliefFileHasData(BackgroundReliefName()) && PaletteHoldsReliefColours();
}

bool ReliefUnderlayAvailable() {
  return ReliefFileHasData(CurrentReliefName()) && PaletteHoldsReliefColours();
}

bool ScanUnderlayAvailable() { return GetFileSize(WorkFolder + kScanFileName) > kLeastScanBytes; }

void BackgroundCommand() { BackgroundMenu(); }

void BackgroundMenu() {
  TMenuRec menu;
  InitMenuAtPointer(menu, kTextTitle);
  const std::pair<int16_t, const char*> items[] = {{kTextShowPicture, "Velmorand"},
                                                   {kTextShowRelief, "Relief"},
                                                   {kTextShowScan, "Scanner"},
                                                   {kTextLoad, "HGRLADEN"},
                                                   {kTextSettings, "TEXEDIT"}};
  for (size_t i = 0; i < std::size(items); ++i) {
    menu.Items[i + 1] = GetText(items[i].first, -40);
    menu.Icons[i + 1] = items[i].second;
  }
  menu.Colours[1] = ItemColour(BackgroundPictureAvailable(), kShowBackground);
  menu.Colours[2] = ItemColour(ReliefUnderlayAvailable(), kShowReliefUnder);
  menu.Colours[3] = ItemColour(ScanUnderlayAvailable(), kShowScan);
  menu.Selected = 1;
  RunMenu(menu);
  bool changed = false;
  BackgroundMenuChoice(menu.Selected, changed);
  if (changed) StoreBackgroundSettings();
}

void BackgroundMenuChoice(int16_t choice, bool& changed) {
  switch (choice) {
    case 1:
      if (BackgroundPictureAvailable()) {
        ToggleUnderlay(kShowBackground);
        changed = true;
      } else if (!ReliefUnderlayAvailable() && !ScanUnderlayAvailable()) {
        LoadAndShowBackground(changed);
      }
      break;
    case 2:
      if (ReliefUnderlayAvailable()) {
        ToggleUnderlay(kShowReliefUnder);
        changed = true;
      }
      break;
    case 3:
      if (ScanUnderlayAvailable()) {
        ToggleUnderlay(kShowScan);
        changed = true;
      }
      break;
    case 4:
      LoadAndShowBackground(changed);
      break;
    case 5:
      if (BackgroundSettingsDialog()) changed = true;
      break;
    default:
      break;
  }
}

void StoreBackgroundSettings() {
  uint8_t section[kDisplaySectionBytes] = {};
  ReadSection(kDisplaySection, section, sizeof section);
  section[10] = BackgroundFlags;
  const uint16_t level = uint16_t(PictureBrightness);
  section[11] = uint8_t(level & 0xFF);
  section[12] = uint8_t(level >> 8);
  WriteSection(kDisplaySection, section, sizeof section);
}

bool LoadBackgroundPicture() {
  std::string name;
  ReliefFileRoutines().SelectFileName(ReadFolderSection(kPictureFolderSection), "",
                                      kBackgroundFileDialogKind, kOpenMode, name);
  if (name.empty()) return false;
  StoreFolderSection(kPictureFolderSection, name);
  return LoadBackgroundFile(name);
}

bool LoadBackgroundFile(const std::string& name) {
  const uint8_t kind = BackgroundFileKind(name);
  if (kind == kBackgroundUnknown) return false;
  const std::string current = CurrentReliefName();
  const std::string aside = MillingReliefBackupName();
  // The user's relief waits aside while the file is converted in its place;
  // its undo copy stays.
  const TReliefHeldAside held;
  DeleteFileIfExists(aside);
  const bool hadRelief = FileExists(current);
  // A relief that cannot be moved aside is not converted over.
  if (hadRelief && !ParkCurrentRelief(aside, RenameWorkFile)) return false;
  // With no relief before, a close in between drops the converted one.
  std::optional<TScopedHold> emptyPlace;
  if (!hadRelief) emptyPlace.emplace(std::string(), current);
  bool refused = false;
  switch (kind) {
    case kBackgroundZrl:
      // A copy that could not be written shows the write error; a file that
      // cannot be read is said so by the check below.
      refused = CopyFileBlocks(name, current) && FileExists(name);
      break;
    case kBackgroundZrp:
      // A relief too large to hold is refused with its own message.
      refused = UnpackPackedRelief(name, current) == TUnpacked::TooLarge;
      break;
    default:
      PictureToRelief(name);
      ZoomToExtents(current, kReliefViewType);
      if (kind == kBackgroundGif && ReliefFileHasData(current)) ScaleReliefCommand('M', 0);
      break;
  }
  const bool taken = !refused && TakeConvertedRelief(current, kind);
  if (refused) DeleteFileIfExists(current);
  if (ReliefFileHasData(aside)) {
    DeleteFileIfExists(current);
    ReturnParkedRelief(aside);
  } else {
    ReleaseParkedRelief(aside);
  }
  return taken;
}

void LoadAndShowBackground(bool& changed) {
  if (!LoadBackgroundPicture()) return;
  BackgroundFlags = uint8_t((BackgroundFlags & ~kAllUnderlays) | kShowBackground);
  changed = true;
}

bool BackgroundSettingsDialog() {
  TFieldDescArray f;
  f[0].Label = GetText(kTextLevel, -39);
  f[0].Kind = 'I';
  f[0].Width = 2;
  f[0].Min = 1;
  f[0].Max = 10;
  // A level of 0 is shown as 1, as the picture is drawn.
  f[0].Value = float(std::clamp(std::abs(int(PictureBrightness)), 1, 10));
  f[1].Label = GetText(kTextInverted, -39);
  f[1].Kind = 'B';
  f[1].Width = 5;
  f[1].Value = PictureBrightness < 0 ? 1.0f : 0.0f;
  ReliefFileRoutines().RunFieldDialogPlain(GetText(kTextTitle, -39), f, 2);
  if (f[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  const int16_t level = int16_t(std::clamp(std::lround(f[0].Value), 1L, 10L));
  PictureBrightness = f[1].Value == 1.0f ? int16_t(-level) : level;
  return true;
}

}  // namespace zarn
