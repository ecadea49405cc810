// The export aids menu.
#include "exchange/output/export_help.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "drawing/machining_records.h"
#include "drawing/selection_parking.h"
#include "exchange/print/print_job.h"
#include "foundation/drawing_device.h"
#include "foundation/element_file_utils.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "geometry/arc_fitting.h"
#include "machining/path_block_sort.h"
#include "machining/tool_list.h"
#include "machining/vector_optimisation.h"
#include "platform/canvas.h"
#include "construct/view_3d.h"
#include "shell/side_menu.h"
#include "shell/vector_data_browser.h"
#include "toolpaths/layer_report.h"
#include "toolpaths/path_resume.h"
#include "toolpaths/tool_block.h"
#include "ui/element_display.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/line_editor.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// The work copy that the entries from 4 on use, while entries 1 to 3 get the caller's file itself.
constexpr const char* kJobFile = "VekAR1.TMP";
constexpr const char* kJobBackup = "VekAR1.BAK";
// The corner rounding writes here before the result takes the place of the job file. The NCI
// exchange uses a work file of the same name.
constexpr const char* kRoundedFile = "VekAR2.TMP";
constexpr int16_t kPathSettingsSection = 23;
constexpr uint8_t kJobViewType = 127;
constexpr uint8_t kJobDrawOptions = 65;

constexpr uint16_t kTextTitle = 1709;
constexpr uint16_t kTextInfo[3] = {2192, 2193, 2194};
constexpr uint16_t kTextSmoothTitle = 3103;
constexpr uint16_t kTextSmoothLabel = 3104;
constexpr uint16_t kTextRoundTitle = 2617;
constexpr uint16_t kTextRoundLabel = 643;
constexpr uint16_t kTextAlreadyRounded = 3102;
constexpr uint16_t kTextNoToolRecords = 508;
constexpr uint8_t kHelpEntryColours = 33;

// One menu line: the text number, the width handed to GetText with it, and the name of its icon.
struct TEntry {
  uint16_t Text;
  int16_t Width;
  const char* Icon;
};
constexpr int kEntryCount = 14;
// The order is fixed by the switch in ExportHelpMenu: the entry at index i is menu item i + 1.
// Inserting one shifts the case numbers, the range check at the end of the loop and the coloured
// last entry.
constexpr TEntry kEntries[kEntryCount] = {
    {1710, -20, "Werkzeug"},        {3341, -20, "Parameter"},     {2622, -29, "Werkzeug"},
    {854, 17, "AbPosition"},        {2438, -20, "WERKZEUGOBJ"},   {3103, -20, "PFADGLAETT"},
    {2617, -29, "PFADGLAETT"},      {756, -29, "Printer16"},      {1713, -20, "ObjektInspektor"},
    {1671, -20, "ProjNormZoom"},    {1672, -20, "ProjNZoom"},     {1055, -16, "ProjVolumen"},
    {3342, -20, "EXPGRAFI"},        {1251, -29, "HilfeText"},
};

// A local static, so the table exists as soon as anyone asks for it, whatever the order in which
// files are initialised.
TExportHelpRoutines& Table() {
  static TExportHelpRoutines table;
  return table;
}
// Tells a filled table from one that merely exists; without it the first caller would get empty
// routines.
bool TableFilled = false;

float SectionFloat(const std::vector<uint8_t>& s, uint16_t at) {
  float v = 0;
  // Copied bytewise, since a value in the section need not be aligned for a float.
  std::memcpy(&v, s.data() + at, sizeof v);
  return v;
}
void SetSectionFloat(std::vector<uint8_t>& s, uint16_t at, float v) {
  std::memcpy(s.data() + at, &v, sizeof v);
}
// Reads the whole section, so that changing one float and writing it back keeps all other
// settings.
std::vector<uint8_t> ReadPathSettings() {
  std::vector<uint8_t> s(kSectionSizes[kPathSettingsSection]);
  ReadSection(kPathSettingsSection, s.data(), uint16_t(s.size()));
  return s;
}
void WritePathSettings(std::vector<uint8_t>& s) {
  WriteSection(kPathSettingsSection, s.data(), uint16_t(s.size()));
}

}  // namespace

// Fills in the defaults on first use. An entry replaced through the returned reference stays
// replaced until the next reset.
TExportHelpRoutines& ExportHelpRoutines() {
  if (!TableFilled) ResetExportHelpRoutines();
  return Table();
}

// Puts every entry back, including those set from outside: the volume view and the screen picture
// menu do nothing again until they are installed anew.
void ResetExportHelpRoutines() {
  TExportHelpRoutines& t = Table();
  t.RunMenu = [](TMenuRec& m) { RunMenu(m); };
  t.EditFileTools = [](const std::string& f) { EditFileTools(f); };
  t.WriteToolListReport = [](const std::string& f) { WriteToolListReport(f); };
  // also called PathToolTypeMenu: the blocks of the file sorted by a tool key.
  t.SortPathFileByTool = [](const std::string& f) { SortPathFileByTool(f); };
  t.ResumeFromPosition = [](const std::string& f) { ResumeFromPosition(f); };
  t.KeepOneToolBlock = [](const std::string& f) { KeepOneToolBlock(f); };
  t.AskValue = [](const std::string& title, const std::string& label, float& v) {
    return AskExportAidValue(title, label, v);
  };
  // also called SmoothPathFile: segments shorter than the length leave the path.
  t.RemoveShortSegments = [](const std::string& f, float length) {
    RemoveShortSegments(f, length);
  };
  t.RoundCorners = [](const std::string& s, const std::string& d, int16_t m, float r) {
    RoundCorners(s, d, m, r);
  };
  t.PrintDrawing = [] { PrintDrawing(); };
  t.VectorDataBrowser = [](const std::string& f) { VectorDataBrowser(f); };
  t.ClearSidePanel = [] { ClearSidePanel(); };
  t.Show3DView = [](uint16_t o) { return Show3DView(o); };
  // The relief views belong to a higher subsystem: start-up puts the volume
  // view and the screen picture menu here before any export.
  t.VolumeViewCommand = [](const std::string&) {};
  t.ScreenPictureMenu = [] {};
  t.ShowHelp = [](int16_t code) { ShowHelp(code); };
  t.ShowWarning = [](const std::string& text) { ShowWarning(text); };
  t.ShowJob = [](const std::string& f) { ShowExportJob(f); };
  TableFilled = true;
}

// Asks for one number between 0.001 and 10. A stored value outside that range is pulled in before
// it is shown, 0 to 0.001 and 25 to 10, and the answer is limited once more. On cancel the
// caller's value is untouched.
bool AskExportAidValue(const std::string& title, const std::string& label, float& value) {
  TFieldDescArray fields;
  fields[0].Label = label;
  fields[0].Kind = 'S';
  fields[0].Width = 8;
  fields[0].Decimals = 3;
  fields[0].Min = 0.001f;
  fields[0].Max = 10.0f;
  fields[0].Value = std::clamp(value, fields[0].Min, fields[0].Max);
  RunFieldDialogPlain(title, fields, 1);
  // The dialog reports how it was left in the last record of the field array, not in the field
  // that was edited.
  if (fields[kFieldRecordCount - 1].Decimals == kExitCancel) return false;
  value = std::clamp(fields[0].Value, 0.001f, 10.0f);
  return true;
}

void ShowExportJob(const std::string& fileName) {
  SetViewAndRedraw(fileName, WorkArea, kJobViewType);
  DrawElementFile(fileName, platform::kRop2CopyPen, CurrentLayerColour(), kJobDrawOptions);
}

// Runs the menu again after each entry until the choice falls outside the list. CommandCode is
// global, so entries that need another code set it around their call and put savedCode back.
void ExportHelpMenu(const std::string& fileName) {
  TExportHelpRoutines& t = ExportHelpRoutines();
  bool jobShown = false;
  // Lives as long as this one call, so the corners can be rounded once per visit to the menu.
  bool cornersRounded = false;
  HideCursor();
  SetArrowCursor();
  const int16_t savedCode = CommandCode;
  // Shows the job at most once until jobShown is cleared, so that entries used in succession do
  // not redraw it needlessly.
  auto showJob = [&] {
    if (jobShown) return;
    t.ShowJob(fileName);
    jobShown = true;
  };
  TMenuInfoLines info;
  for (size_t i = 0; i < 3; ++i) info[i] = GetText(kTextInfo[i], -20);
  for (;;) {
    // Built afresh in each round, because the run leaves its choice in the record.
    TMenuRec menu;
    InitMenu(menu);
    menu.X = ScreenLastColumn;  // the menu itself moves back onto the screen
    menu.Y = MouseY;
    menu.Picture = "Exporthilfe";
    menu.PictureWidth = 50;
    menu.PictureHeight = 40;
    menu.InfoLines = &info;
    menu.Title = GetText(kTextTitle, -20);
    for (int i = 0; i < kEntryCount; ++i) {
      // Menu items count from 1, the table from 0.
      menu.Items[size_t(i + 1)] = GetText(kEntries[i].Text, kEntries[i].Width);
      menu.Icons[size_t(i + 1)] = kEntries[i].Icon;
    }
    menu.Colours[kEntryCount] = kHelpEntryColours;
    menu.Selected = 1;
    t.RunMenu(menu);
    const int16_t entry = menu.Selected;
    if (entry < 1 || entry > kEntryCount) break;
    switch (entry) {
      case 1: t.EditFileTools(fileName); break;
      case 2: t.WriteToolListReport(fileName); break;
      case 3: t.SortPathFileByTool(fileName); break;
      case 4:
        showJob();
        t.ResumeFromPosition(kJobFile);
        break;
      case 5:
        showJob();
        t.KeepOneToolBlock(kJobFile);
        break;
      case 6: {
        showJob();
        std::vector<uint8_t> s = ReadPathSettings();
        float tolerance = SectionFloat(s, kSmoothToleranceAt);
        // On cancel neither the job file nor the stored length changes.
        if (t.AskValue(GetText(kTextSmoothTitle, -20), GetText(kTextSmoothLabel, -39), tolerance)) {
          SetSectionFloat(s, kSmoothToleranceAt, tolerance);
          t.RemoveShortSegments(kJobFile, tolerance);
          WritePathSettings(s);
        }
        break;
      }
      case 7: {
        showJob();
        if (cornersRounded) {
          t.ShowWarning(GetText(kTextAlreadyRounded, -39));
          break;
        }
        std::vector<uint8_t> s = ReadPathSettings();
        float radius = SectionFloat(s, kCornerRadiusAt);
        if (t.AskValue(GetText(kTextRoundTitle, -29), GetText(kTextRoundLabel, 39), radius)) {
          SetSectionFloat(s, kCornerRadiusAt, radius);
          WritePathSettings(s);
          // The target starts empty, so nothing left over from another use of this name can mix
          // with the rounded path.
          CreateEmptyFile(kRoundedFile);
          t.RoundCorners(kJobFile, kRoundedFile, 0, radius);
          // Source and target are separate files during the rounding; only the finished result
          // replaces the job.
          RenameWorkFile(kRoundedFile, kJobFile);
          // Set only after the rounding has run, so a cancelled dialog leaves the entry available.
          cornersRounded = true;
        }
        break;
      }
      case 8:
        showJob();
        CommandCode = 3232;
        t.PrintDrawing();
        CommandCode = savedCode;
        break;
      case 9:
        showJob();
        CommandCode = 5;
        t.VectorDataBrowser(kJobFile);
        t.ClearSidePanel();
        CommandCode = savedCode;
        break;
      case 10:
      case 11:
        // The command code and the view option go together: entry 10 uses 1201 with 8, entry 11
        // uses 1202 with 9.
        CommandCode = entry == 10 ? 1201 : 1202;
        t.Show3DView(entry == 10 ? 8 : 9);
        CommandCode = savedCode;
        break;
      case 12:
        showJob();
        CommandCode = 1203;
        if (HasToolRecords(kJobFile)) {
          // The view works on the file the selection was parked in. The selection is brought back
          // only if parking succeeded, so the two calls have to stay paired.
          if (ParkSelection(kJobBackup, false)) {
            t.VolumeViewCommand(kJobBackup);
            ReturnParkedSelection(kJobBackup);
          }
        } else {
          t.ShowWarning(GetText(kTextNoToolRecords, -39));
        }
        CommandCode = savedCode;
        break;
      case 13:
        showJob();
        t.ScreenPictureMenu();
        break;
      case 14:
        CommandCode = savedCode;
        // Help is shown for the command the menu was opened from.
        t.ShowHelp(savedCode);
        break;
      default:
        break;
    }
    // These entries change the job or the screen, so the next one that needs the job shows it
    // again; entries 1 to 5 leave the flag as it is.
    if (entry >= 6 && entry <= 13) jobShown = false;
  }
}

}  // namespace zarn
