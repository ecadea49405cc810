/*
 * Lets the user choose which external program receives an export, and keeps that program's path
 * and data file in the NC setup. The menus read the setup record, change it and write it back as a
 * whole, so a menu has to save its choice before it opens another one that reads the record again.
 * One table-driven loop, RunSetupMenu, serves all targets that have a menu. HandOffCommand later
 * turns the stored paths into the argument list for starting the chosen program.
 */
#include "ncout/nc_handoff_setup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "ui/field_dialogs.h"
#include "ui/file_selection.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"

namespace zarn {

namespace {

constexpr int16_t kTextProgram = 10079, kTextData = 10080, kTextExport = 10081, kTextAuto = 10082;

// The targets by name; the automatic one (0) is worded, see TargetLabel.
constexpr std::array<const char*, kTargetCount> kTargetLabels = {
    nullptr,              "isel - Editask",     "Charlyrobot GPilote", "isel - REMOTE",
    "WinPC-NC + DIN/ISO", "WinPC-NC + HPGL",    "Kinetic_NC",          "Mach3",
    "Gie-Tec Laser DXF",  "Gie-Tec Laser HPGL",
};

constexpr uint8_t kCurrentColour = 2, kExistsColour = 17, kMissingColour = 19;
constexpr const char* kEditaskDefaultData = "C:\\Programme\\EdiTasc\\isel.ncp";

namespace fs = std::filesystem;

// The file a stored path names on disk (found without regard to case), or "".
std::string OnDisk(const std::string& path) {
  if (path.empty()) return {};
  return platform::FindFileCaseInsensitive(platform::ToHostPath(path));
}

bool FileThere(const std::string& path) {
  const std::string found = OnDisk(path);
  // The error code form reports a failed query as false instead of throwing.
  std::error_code ec;
  return !found.empty() && fs::is_regular_file(found, ec);
}

bool FolderThere(const std::string& path) {
  std::string folder;
  GetPathPart(path, 'D', folder);
  // A bare file name without a folder counts as not there.
  if (folder.empty()) return false;
  const std::string found = OnDisk(folder);
  std::error_code ec;
  return !found.empty() && fs::is_directory(found, ec);
}

std::string FolderOf(const std::string& path) {
  std::string folder;
  GetPathPart(path, 'D', folder);
  return folder;
}

// Menu items hold a limited text, so long paths lose their end here; the stored path keeps its
// full length.
std::string Cut(const std::string& s) { return s.substr(0, kMenuTextLength); }

// "<name> - Export", the title of a target's menu.
std::string ExportTitle(const std::string& name) { return name + " - " + GetText(kTextExport, -39); }

void PlaceAtMouse(TMenuRec& menu) {
  menu.X = CursorX;
  menu.Y = int16_t(CursorY - 32);
}

// A program or data item: the path marked as present, or with its prefix.
void PathItem(TMenuRec& menu, int item, const std::string& prefix, const std::string& path,
              bool present) {
  // A present path stands behind the plain-text mark without its prefix; a missing one shows the
  // prefix, followed by whatever path is stored, which may be empty.
  menu.Items[size_t(item)] = Cut(present ? kMenuPlainText + path : prefix + path);
  menu.Colours[size_t(item)] = present ? kExistsColour : kMissingColour;
}

// Asks for a program file, starting in the folder of the current one; the
// chosen path only when the file is there.
bool ChooseProgram(const std::string& current, std::string& chosen) {
  chosen.clear();
  // The empty extension puts no restriction on the kind of program file.
  SelectFileName(FolderOf(current), "", 10, kFileModeOpen, chosen);
  return FileThere(chosen);
}

// Asks for a data file with the target's extension, proposing the current
// one; a cancelled dialog gives false.
bool ChooseData(const std::string& current, const std::string& ext, std::string& chosen) {
  // The dialog receives the current name in the same string it returns the choice in, so this
  // assignment is what proposes it.
  chosen = current;
  SelectFileName(FolderOf(current), ext, 10, kFileModeSave, chosen);
  return !chosen.empty();
}

// WinPcNc covers both WinPC-NC targets, DIN/ISO and HPGL, which share one program and one data
// file.
enum class TSetupKind { Editask, GPilote, Remote, WinPcNc, Kinetic, Mach3, LaserDxf, LaserHpgl };

struct TSetupMenuLayout {
  const char* target;  // the title is the target, " - Export" and the suffix
  const char* suffix;
  // A pointer to the member lets the same menu code show, change and save the program path of
  // whichever target is open.
  uint8_t (TExternalSetupRec::*program)[256];  // null: no program item
  const char* ext;
};

TSetupMenuLayout LayoutOf(TSetupKind kind) {
  switch (kind) {
    case TSetupKind::Editask: return {"isel - ncp", "", &TExternalSetupRec::EditaskProgram, ".NCP"};
    case TSetupKind::GPilote: return {"GPilote", "", &TExternalSetupRec::GPiloteProgram, ".ISO"};
    case TSetupKind::Remote: return {"isel - REMOTE", "", &TExternalSetupRec::RemoteProgram, ".NCP"};
    case TSetupKind::WinPcNc: return {"WinPC-NC", "", &TExternalSetupRec::WinPcNcProgram, ".TMP"};
    case TSetupKind::Kinetic: return {"KinetiC-NC", "", nullptr, ".DIN"};
    case TSetupKind::Mach3: return {"Mach3", "", nullptr, ".TAP"};
    case TSetupKind::LaserDxf:
      return {"Gie-Tec Laser", " (DXF)", &TExternalSetupRec::LaserProgram, ".DXF"};
    case TSetupKind::LaserHpgl:
      return {"Gie-Tec Laser", " (HPGL)", &TExternalSetupRec::LaserProgram, ".PLT"};
  }
  // Reached only by a value outside the enumeration; each named kind returns from the switch.
  return {"", "", nullptr, ""};
}

std::string FeedItem(const TExternalSetupRec& s) {
  std::string value;
  RealToText(12, 3, value, s.IselFeed);
  return GetText(3005, -39) + " = " + TrimLeadingBlanks(value) + " m/min";
}

// Shows the setup menu of one target again and again until it is left without a choice. Each round
// rebuilds the items from the record in memory, so a change just made shows at once in text and
// colour.
void RunSetupMenu(TSetupKind kind) {
  const TSetupMenuLayout layout = LayoutOf(kind);
  TExternalSetupRec s{};
  ReadNcSetup(s);
  const bool winPcNc = kind == TSetupKind::WinPcNc;
  // Runs before the first menu, so a program found here already appears in it. The result stays in
  // memory until the write after the loop.
  if (winPcNc) FindWinPcNcProgram(s);
  // Kinetic-NC and Mach3 keep their data file in a field of their own.
  uint8_t(*ownData)[256] = kind == TSetupKind::Kinetic ? &s.KineticDataFile
                           : kind == TSetupKind::Mach3 ? &s.OutputFileName
                                                       : nullptr;
  for (;;) {
    // AutoExportDataFile is shared by all targets; for Kinetic-NC and Mach3 it is refilled from
    // their own field before each display, replacing what another target left there.
    if (ownData) StoreShortString(s.AutoExportDataFile, StoredShortString(*ownData));
    TMenuRec menu;
    InitMenu(menu);
    PlaceAtMouse(menu);
    menu.Title = ExportTitle(layout.target) + layout.suffix;
    // Zero marks an item this target does not offer. Since a choice is at least 1, the comparisons
    // below can never match such an item.
    int item = 0, programItem = 0, dataItem = 0, extraItem = 0;
    if (layout.program) {
      const std::string program = StoredShortString(s.*layout.program);
      programItem = ++item;
      PathItem(menu, item, GetText(kTextProgram, -39) + " ", program, FileThere(program));
    }
    const std::string data = StoredShortString(s.AutoExportDataFile);
    dataItem = ++item;
    // The data file is judged by its folder alone, because the export may still have to create the
    // file.
    PathItem(menu, item, GetText(kTextData, -39) + " ", data, FolderThere(data));
    // Only the colour is overridden; the text still depends on whether the folder was found.
    if (kind == TSetupKind::Mach3) menu.Colours[size_t(item)] = kExistsColour;
    if (kind == TSetupKind::Editask) {
      extraItem = ++item;
      menu.Items[size_t(item)] = Cut(FeedItem(s));
    } else if (winPcNc) {
      extraItem = ++item;
      menu.Items[size_t(item)] = GetText(9801, -20);
    }
    menu.Selected = 1;
    RunMenu(menu);
    // Zero or a negative selection leaves the loop.
    if (menu.Selected <= 0) break;
    std::string chosen;
    if (menu.Selected == programItem) {
      if (ChooseProgram(StoredShortString(s.*layout.program), chosen)) {
        StoreShortString(s.*layout.program, chosen);
        WriteNcSetup(s);
      }
    } else if (menu.Selected == dataItem) {
      std::string current = StoredShortString(s.AutoExportDataFile);
      // The laser targets propose a file name when none is stored, so the dialog does not open
      // empty.
      if (current.empty() && kind == TSetupKind::LaserDxf) current = "export.DXF";
      if (current.empty() && kind == TSetupKind::LaserHpgl) current = "export.PLT";
      if (ChooseData(current, layout.ext, chosen)) {
        StoreShortString(s.AutoExportDataFile, chosen);
        // The target's own field has to change too, or the copy at the top of the loop would bring
        // back the old name in the next round.
        if (ownData) StoreShortString(*ownData, chosen);
        WriteNcSetup(s);
      }
    } else if (menu.Selected == extraItem && kind == TSetupKind::Editask) {
      uint8_t exit = 0;
      // The spinner works on a copy, so leaving it with exit code 3 keeps the stored feed.
      // Otherwise the value, between 0.1 and 20 m/min, is saved at once.
      float feed = s.IselFeed;
      RunSpinnerDialog(GetText(3005, -39) + " m/min", int16_t(CursorX / 8),
                       int16_t(CursorY / 16 - 2), 0, feed, 0.1f, 20.0f, 0.5f, 3, exit);
      if (exit != 3) {
        s.IselFeed = feed;
        WriteNcSetup(s);
      }
    } else if (menu.Selected == extraItem && winPcNc) {
      // Both paths are emptied in memory only. The next round shows them as missing, and the write
      // after the loop makes it permanent unless new ones were chosen before.
      StoreShortString(s.WinPcNcProgram, "");
      StoreShortString(s.AutoExportDataFile, "");
    }
  }
  // Saves what the search before the menu and the clearing item changed; the other items have
  // already written their own changes.
  if (winPcNc) WriteNcSetup(s);
}

void SetWinPcNcData(TExternalSetupRec& s, const std::string& program) {
  // The data file always goes beside the program, so a new program path also replaces a data file
  // chosen earlier.
  StoreShortString(s.AutoExportDataFile, FolderOf(program) + "WINPCNC.TMP");
}

}  // namespace

std::string TargetLabel(int16_t target) {
  // Target 0 has a null entry in the table, so it must be answered before the lookup; building a
  // string from a null pointer is not allowed.
  if (target == 0) return ExportTitle(GetText(kTextAuto, -39));
  return target > 0 && target < kTargetCount ? kTargetLabels[size_t(target)] : "";
}

void SetupEditaskExport() { RunSetupMenu(TSetupKind::Editask); }
void SetupGPiloteExport() { RunSetupMenu(TSetupKind::GPilote); }
void SetupRemoteExport() { RunSetupMenu(TSetupKind::Remote); }
void SetupWinPcNcExport() { RunSetupMenu(TSetupKind::WinPcNc); }
void SetupKineticExport() { RunSetupMenu(TSetupKind::Kinetic); }
void SetupMach3Export() { RunSetupMenu(TSetupKind::Mach3); }
void SetupLaserDxfExport() { RunSetupMenu(TSetupKind::LaserDxf); }
void SetupLaserHpglExport() { RunSetupMenu(TSetupKind::LaserHpgl); }

// Fills in program and data file of WinPC-NC. A stored program that exists is kept and just the
// data file is derived from it. Otherwise the user is asked first, and the path from
// GetControlProgramPath is taken only if a file is there. On a refusal or a failed search the
// record stays unchanged, and saving is left to the caller.
void FindWinPcNcProgram(TExternalSetupRec& s) {
  const std::string program = StoredShortString(s.WinPcNcProgram);
  if (FileThere(program)) {
    SetWinPcNcData(s, program);
    return;
  }
  if (!AskYesNo(GetText(4104, -39))) return;
  const std::string installed = GetControlProgramPath();
  if (installed.empty() || !FileThere(installed)) return;
  StoreShortString(s.WinPcNcProgram, installed);
  SetWinPcNcData(s, installed);
}

void ExternalProgramMenu() {
  TExternalSetupRec s{};
  ReadNcSetup(s);
  TMenuRec menu;
  InitMenu(menu);
  PlaceAtMouse(menu);
  menu.Title = GetText(3116, -29);
  // Items count from 1 and targets from 0, so target 4 stands in item 5. The same shift of one
  // returns in the colour below and in the stored choice.
  for (int t = 0; t < kTargetCount; ++t) menu.Items[size_t(t + 1)] = TargetLabel(int16_t(t));
  // The stored number comes from the settings and may be out of range; the test keeps it from
  // indexing past the menu's colours.
  if (s.AutoExportTarget >= 0 && s.AutoExportTarget < kTargetCount)
    menu.Colours[size_t(s.AutoExportTarget + 1)] = kCurrentColour;
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > kTargetCount) return;
  s.AutoExportTarget = int16_t(menu.Selected - 1);
  // Has to be saved before the setup menu opens: that menu reads the settings itself and writes
  // the whole record back, and would otherwise restore the old target.
  WriteNcSetup(s);
  switch (s.AutoExportTarget) {
    case kTargetEditask: SetupEditaskExport(); break;
    case kTargetGPilote: SetupGPiloteExport(); break;
    case kTargetRemote: SetupRemoteExport(); break;
    case kTargetWinPcNcDin:
    case kTargetWinPcNcHpgl: SetupWinPcNcExport(); break;
    case kTargetKinetic: SetupKineticExport(); break;
    case kTargetMach3: SetupMach3Export(); break;
    case kTargetLaserDxf: SetupLaserDxfExport(); break;
    case kTargetLaserHpgl: SetupLaserHpglExport(); break;
    // The automatic target has no program or data file to set up.
    default: break;
  }
}

// A shorter menu than ExternalProgramMenu, with five fixed targets and the way to the machine
// positions. As there, the target is saved first and its setup menu opened afterwards.
void AutoExportMenu() {
  TExternalSetupRec s{};
  ReadNcSetup(s);
  TMenuRec menu;
  InitMenu(menu);
  PlaceAtMouse(menu);
  menu.Title = GetText(3116, -29);
  // Item n stores target kShortTargets[n]; item 6 is the positions dialog.
  static constexpr int16_t kShortTargets[] = {-1, kTargetKinetic, kTargetWinPcNcDin,
                                              kTargetWinPcNcHpgl, kTargetLaserDxf, kTargetMach3};
  menu.Items[1] = "KinetiC-NC";
  menu.Items[2] = "WinPC-NC + DIN/ISO";
  menu.Items[3] = "WinPC-NC + HPGL";
  menu.Items[4] = "WinPC-NC + EPS";
  menu.Items[5] = "Mach3";
  menu.Items[6] = GetText(1864, -29);
  // The loop starts at 1 because entry 0 of the table is a filler that keeps item numbers and
  // indices equal.
  for (int item = 1; item <= 5; ++item)
    if (kShortTargets[item] == s.AutoExportTarget) menu.Colours[size_t(item)] = kCurrentColour;
  menu.Selected = 1;
  RunMenu(menu);
  if (menu.Selected == 6) {
    // The positions dialog reads and writes the setup on its own, so nothing is saved here and the
    // chosen target stays.
    MachinePositionsDialog();
    return;
  }
  if (menu.Selected < 1 || menu.Selected > 5) return;
  s.AutoExportTarget = kShortTargets[menu.Selected];
  WriteNcSetup(s);
  if (menu.Selected == 1) SetupKineticExport();
  else if (menu.Selected == 5) SetupMach3Export();
  else SetupWinPcNcExport();
}

bool IsAutoExportSet() {
  TExternalSetupRec s{};
  ReadNcSetup(s);
  // A range test, so the answer depends on how the target constants are numbered; a target added
  // between the two limits would count as set.
  return s.AutoExportTarget >= kTargetWinPcNcDin && s.AutoExportTarget <= kTargetLaserDxf;
}

// True means that the export cannot go on and the user has been warned; false means nothing stands
// in the way. Kinetic-NC and Mach3 pass at once, since no program path is kept for them. For every
// other target it is the WinPC-NC program that is checked, together with a data file name that
// must not be empty.
bool CheckControlProgram() {
  TExternalSetupRec s{};
  ReadNcSetup(s);
  if (s.AutoExportTarget == kTargetKinetic || s.AutoExportTarget == kTargetMach3) return false;
  const std::string program = StoredShortString(s.WinPcNcProgram);
  if (!program.empty() && !StoredShortString(s.AutoExportDataFile).empty() && FileThere(program))
    return false;
  ShowWarning(GetText(3117, -39) + "\r\n" + GetText(3908, -39) + "\r\n" + GetText(3909, -39));
  return true;
}

void MachinePositionsDialog() {
  TExternalSetupRec s{};
  ReadNcSetup(s);
  TFieldDescArray fields;
  // No field can lie at this offset, so the value is free to mark the one row that is not a float.
  constexpr size_t kCoolantRow = SIZE_MAX;
  struct TRow {
    int16_t label;
    size_t value;  // offset of the field; kCoolantRow: the coolant switch
  };
  // Row order is the order in the dialog. Each offset other than the coolant mark must belong to a
  // float field of the setup record, because the loops below copy exactly the bytes of a float.
  const TRow rows[] = {{228, offsetof(TExternalSetupRec, ParkPosX)},
                       {229, offsetof(TExternalSetupRec, ParkPosY)},
                       {222, offsetof(TExternalSetupRec, RotaryDiameter)},
                       {573, kCoolantRow},
                       {220, offsetof(TExternalSetupRec, ToolChangePosX)},
                       {221, offsetof(TExternalSetupRec, ToolChangePosY)},
                       {227, offsetof(TExternalSetupRec, ClearanceZ)}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    TFieldDescRec& f = fields[i];
    f.Label = GetText(rows[i].label, -29);
    if (rows[i].value != kCoolantRow) {
      f.Kind = 'S';
      f.Width = 8;
      f.Decimals = 3;
      f.Min = -9999.999f;
      f.Max = 9999.999f;
      // Copying bytes reaches the field through its offset without treating the record's memory as
      // another type.
      std::memcpy(&f.Value, reinterpret_cast<const uint8_t*>(&s) + rows[i].value, sizeof(float));
    } else {
      f.Kind = 'B';
      f.Width = 5;
      // The switch travels as a number in the float field: 1 or 0 going in, and anything above 0.5
      // counts as on when it comes back.
      f.Value = s.CoolantOn != 0 ? 1.0f : 0.0f;
    }
  }
  RunFieldDialogEx(GetText(1864, -29), fields, uint16_t(std::size(rows)), "", 0, 0, 0);
  // The last record of the array carries the way the dialog ended, and 3 there drops all entries.
  // The rows must therefore never fill the array to its end, as a float row sets its own Decimals
  // to 3.
  if (fields[kFieldRecordCount - 1].Decimals == 3) return;
  for (size_t i = 0; i < std::size(rows); ++i) {
    if (rows[i].value != kCoolantRow)
      std::memcpy(reinterpret_cast<uint8_t*>(&s) + rows[i].value, &fields[i].Value, sizeof(float));
    else
      s.CoolantOn = fields[i].Value > 0.5f ? 1 : 0;
  }
  WriteNcSetup(s);
}

// Accepts only a path that is absolute in its host form and names an existing file, so the program
// started does not depend on the current folder.
bool UsableProgramPath(const std::string& path) {
  const std::string host = platform::ToHostPath(path);
  return !host.empty() && host[0] == '/' && FileThere(path);
}

bool HandOffCommand(const TExternalSetupRec& s, int16_t target, std::vector<std::string>& argv) {
  // Cleared first and filled only after the program has passed its check, so a false result always
  // comes with an empty list.
  argv.clear();
  std::string program;
  switch (target) {
    case kTargetEditask: program = StoredShortString(s.EditaskProgram); break;
    case kTargetGPilote: program = StoredShortString(s.GPiloteProgram); break;
    case kTargetRemote: program = StoredShortString(s.RemoteProgram); break;
    case kTargetWinPcNcDin:
    case kTargetWinPcNcHpgl: program = StoredShortString(s.WinPcNcProgram); break;
    case kTargetLaserDxf:
    case kTargetLaserHpgl: program = StoredShortString(s.LaserProgram); break;
    // The automatic target, Kinetic-NC and Mach3 end here, having no program to start.
    default: return false;
  }
  if (!UsableProgramPath(program)) return false;
  // The spelling found on disk is used, because the stored path may differ from it in upper and
  // lower case.
  argv.push_back(OnDisk(program));
  const std::string data = StoredShortString(s.AutoExportDataFile);
  switch (target) {
    case kTargetEditask: {
      const std::string file = data.empty() ? std::string(kEditaskDefaultData) : data;
      std::string folder, name, ext;
      SplitFilePath(file, folder, name, ext);
      // Editask gets the file name without its folder: the default path above yields "isel.ncp".
      argv.push_back(name + ext);
      break;
    }
    case kTargetGPilote: argv.push_back(platform::ToHostPath(data)); break;
    case kTargetRemote:
      // Path and switch are separate entries of the list, so a blank in the path does not split
      // it.
      argv.push_back(platform::ToHostPath(data));
      argv.push_back("/RESTORE");
      break;
    // The WinPC-NC and laser programs are started without arguments.
    default: break;
  }
  return true;
}

}  // namespace zarn
