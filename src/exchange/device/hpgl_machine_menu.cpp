/*
 * Runs the choice of an HP-GL machine and hands the machining file to OutputHpglJob.
 * HpglMachineMenu builds the menu, passes the chosen row to HpglMachineMenuChoice and shows the
 * menu again until that returns true; OutputHpglLastMachine skips the menu and uses the stored
 * dialect. The Roland menu has its own loop and sets output mode 'D' before its job. The stored
 * TPlotterSettingsRec is the state they share: it is read afresh, changed as a copy and written
 * back whole. The option dialogs for single dialects instead edit the copy their caller passes in.
 */
#include "exchange/device/hpgl_machine_menu.h"

#include <algorithm>
#include <cmath>

#include "exchange/device/hpgl_output.h"
#include "exchange/print/bitmap_export.h"
#include "foundation/texts.h"
#include "machine/plot/hpgl_plot_file.h"
#include "ui/choice_lists.h"
#include "ui/field_dialogs.h"
#include "ui/help_viewer.h"
#include "ui/picture_menus.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr int16_t kTextExport = 193;
constexpr int16_t kTextRolandTitle = 9861;
constexpr int16_t kTextOptionsTitle = 931;
constexpr int16_t kTextUnsuited1 = 3641;
constexpr int16_t kTextUnsuited2 = 3642;
constexpr int16_t kTextPlotFile = 6963;

struct TMachineItem {
  const char* Name;  // empty: the dialect's name
  const char* Icon;
  int16_t Dialect;
};

// Menu row n is entry n - 1, so the order here is the order on screen, and the count must stay in
// step with the loop in BuildHpglMachineMenu and the range test in HpglMachineMenuChoice. Row 17,
// for instance, is entry 16 with dialect 16, while row 18 has dialect 8.
const TMachineItem kMachines[18] = {
    {"", "FILTERHP", -1},          {"", "ExportFr", 2},         {"", "ExportFr", 0},
    {"", "FilterSEI", 1},          {"", "FilterSEI", 3},        {"", "FILTERPORTATEC", 4},
    {"", "FilterTeetz", 11},       {"", "FilterTeetz", 5},      {"", "FilterZuend", 15},
    {"", "FilterZuend", 6},        {"", "FilterMimaki", 7},     {"", "MULTICAM", 9},
    {"", "GravographIco", 12},     {"", "GravographIco", 13},   {"", "_VISION", 14},
    {"", "LOGO_VAV", 10},          {"", "_ROLANDDG", 16},       {"", "_ROLANDDG", 8},
};

void StatusExport(const std::string& tail) {
  WriteStatusLine(1, GetText(kTextExport, -8) + tail, 261, 12);
}

// The settings keep yes and no as letters while the dialog works with 1 and 0. A letter other than
// 'J' loads as 0, and YesNoValue then gives it back as 'N'.
void YesNoField(TFieldDescArray& f, int i, int16_t text, char value) {
  f[size_t(i)].Label = GetText(text, -39);
  f[size_t(i)].Kind = 'B';
  f[size_t(i)].Width = 5;
  f[size_t(i)].Max = 1;
  f[size_t(i)].Value = value == 'J' ? 1.0f : 0.0f;
}
char YesNoValue(const TFieldDescRec& f) { return f.Value == 1.0f ? 'J' : 'N'; }

// EditPortatecOptions calls this first and then overrides Kind and Width, so its choice lists keep
// the value and limits set here.
void WholeField(TFieldDescArray& f, int i, int16_t text, float value, float min, float max) {
  f[size_t(i)].Label = GetText(text, -39);
  f[size_t(i)].Kind = 'I';
  f[size_t(i)].Value = value;
  f[size_t(i)].Min = min;
  f[size_t(i)].Max = max;
  f[size_t(i)].Width = 5;
}
int16_t WholeValue(const TFieldDescRec& f) { return int16_t(std::nearbyint(f.Value)); }

// The dialog reports how it ended in the last record of the array; Decimals 3 there means
// cancelled. On false the callers leave the settings as they were.
bool RunOptions(TFieldDescArray& f, uint16_t count) {
  RunFieldDialogPlain(GetText(kTextOptionsTitle, -39), f, count);
  return f[kFieldRecordCount - 1].Decimals != 3;
}

void Unsuited() {
  ShowWarning(GetText(kTextUnsuited1, -39) + "\r\n" + GetText(kTextUnsuited2, -39));
}

}  // namespace

// Mode 'D' is stored by SelectRolandPrinterOutput and outlives that job, so the machine menu and
// the repeat call this first; otherwise their output would go to the printer queue too.
void ResetPlotterPrinterMode() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  if (s.OutputMode != 'D') return;
  s.OutputMode = 'J';
  WritePlotterSettings(s);
}

bool HpglStepAndSeparatorSuit(int16_t dialect, const TPlotterSettingsRec& s) {
  switch (dialect) {
    case 8:
    case 16: return s.Separator == ',';
    // The step is compared in rounded thousandths, which absorbs float error: 0.001 gives 1 and
    // suits, 0.01 gives 10 and does not.
    case 10: return s.Separator == ',' && std::nearbyint(double(s.Step) * 1000) == 1;
    case 12:
    case 13: return s.Separator == ' ';
    default: return true;
  }
}

bool PortSettingsDiffer(const TPlotterSettingsRec& s, int32_t baud, char parity, uint8_t dataBits,
                        uint8_t handshake) {
  return s.Baud != baud || s.Parity != parity || s.DataBits != dataBits || s.Handshake != handshake;
}

// Advice only: nothing is returned, so RunHpglMachine starts the job whatever the user did on the
// pages.
void CheckHpglSettings(int16_t dialect) {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  if (!HpglStepAndSeparatorSuit(dialect, s)) {
    Unsuited();
    EditPlotterOutput();
  }
  // With output to a plot file the port plays no part, so its settings are not compared.
  if (s.OutputMode == 'J') return;
  bool differ = false;
  if (dialect == 8 || dialect == 11 || dialect == 16) differ = PortSettingsDiffer(s, 9600, 'N', 8, 1);
  else if (dialect == 12 || dialect == 13) differ = PortSettingsDiffer(s, 19200, 'O', 8, 1);
  if (differ) {
    Unsuited();
    EditPlotterPort();
  }
}

void RunHpglMachine(int16_t dialect, const std::string& machiningFile) {
  CheckHpglSettings(dialect);
  OutputHpglJob(machiningFile, "", dialect);
}

void BuildHpglMachineMenu(TMenuRec& menu, const TMenuInfoLines& info) {
  InitMenuAtPointer(menu, 0);
  menu.Title = GetText(1107, -39) + " 3D";
  for (int i = 0; i < 18; ++i) {
    menu.Items[size_t(i + 1)] = HpglDialectName(kMachines[i].Dialect);
    menu.Icons[size_t(i + 1)] = kMachines[i].Icon;
  }
  menu.Items[19] = GetText(1935, -39);
  menu.Icons[19] = "Parameter";
  menu.Items[20] = GetText(150, -39);
  menu.Icons[20] = "Schnittstelle";
  menu.Items[21] = GetText(1154, -39);
  menu.Icons[21] = "HILFE_W";
  menu.Items[kPlotFileItem] = GetText(kTextPlotFile, -39);
  menu.Icons[kPlotFileItem] = "FILTERHP";
  menu.Picture = "MASCHINEHPGL";
  menu.PictureWidth = 170;
  menu.PictureHeight = 100;
  // The menu keeps a pointer to info, so the caller's lines must live until RunMenu has returned.
  menu.InfoLines = &info;
  menu.Selected = 1;
}

// False brings the menu back after a settings page or the help. A number that belongs to no row
// reaches the default branch and closes the menu without output.
bool HpglMachineMenuChoice(int16_t item, const std::string& machiningFile) {
  if (item >= 1 && item <= 18) {
    RunHpglMachine(kMachines[item - 1].Dialect, machiningFile);
    return true;
  }
  switch (item) {
    case 19: EditPlotterOutput(); return false;
    case 20: EditPlotterPort(); return false;
    case 21: ShowHelp(3109); return false;
    case kPlotFileItem:
      // The plain plot file of export 3103, without a machine's dialect.
      StatusExport(" HP-GL");
      PlotHpglFile(machiningFile, 1);
      return true;
    default: return true;
  }
}

void HpglMachineMenu(const std::string& machiningFile) {
  ResetPlotterPrinterMode();
  StatusExport(" HPGL");
  TMenuInfoLines info;
  for (size_t i = 0; i < 4; ++i) info[i] = GetText(int16_t(2210 + i), -39);
  for (;;) {
    // Each round needs a fresh record, because RunMenu leaves the choice in Selected and the build
    // sets it back to row 1.
    TMenuRec menu;
    BuildHpglMachineMenu(menu, info);
    RunMenu(menu);
    if (HpglMachineMenuChoice(menu.Selected, machiningFile)) return;
  }
}

// Repeats the stored dialect without the settings check of RunHpglMachine. After a Roland printer
// job that dialect is 8, but the reset below sends the repeat to a file.
void OutputHpglLastMachine(const std::string& machiningFile) {
  ResetPlotterPrinterMode();
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  // A stored number outside -1 to 100 does not count as a remembered machine, so the user has to
  // choose one. -1 itself is a valid dialect.
  if (s.LastDialect < -1 || s.LastDialect > 100) {
    HpglMachineMenu(machiningFile);
    return;
  }
  StatusExport(" HPGL " + HpglDialectName(s.LastDialect));
  OutputHpglJob(machiningFile, "", s.LastDialect);
}

// The run's own settings are changed as well as the stored ones, so the job that opened the dialog
// already uses the answers.
bool EditPortatecOptions(TPlotterSettingsRec& s) {
  TFieldDescArray f;
  YesNoField(f, 0, 921, s.OptionA);
  YesNoField(f, 1, 922, s.OptionB);
  WholeField(f, 2, 2016, s.PortatecNS, 1, 11);
  // Kind 'A' turns the number into a choice; the value is then the index of the list entry,
  // counted from 1.
  f[2].Kind = 'A';
  f[2].Width = 8;
  NewChoiceList(f[2].List);
  f[2].List->Entries[1] = GetText(2017, -8);
  f[2].List->Entries[2] = GetText(2018, -8);
  // The eight numbered entries fill places 3 to 10, which leaves 11, the upper limit of the field,
  // for the last text.
  for (int i = 1; i <= 8; ++i) f[2].List->Entries[size_t(2 + i)] = "      #" + std::to_string(i);
  f[2].List->Entries[11] = GetText(2019, -8);
  WholeField(f, 3, 2020, s.PortatecBT, 1, 3);
  f[3].Kind = 'A';
  f[3].Width = 8;
  NewChoiceList(f[3].List);
  f[3].List->Entries[1] = GetText(2021, -8);
  f[3].List->Entries[2] = GetText(2022, -8);
  if (!RunOptions(f, 4)) return false;
  s.OptionA = YesNoValue(f[0]);
  s.OptionB = YesNoValue(f[1]);
  s.PortatecNS = WholeValue(f[2]);
  s.PortatecBT = uint8_t(WholeValue(f[3]));
  WritePlotterSettings(s);
  return true;
}

bool EditMultiCamOptions(TPlotterSettingsRec& s) {
  TFieldDescArray f;
  YesNoField(f, 0, 945, s.MultiCamToolByNumber);
  if (!RunOptions(f, 1)) return false;
  s.MultiCamToolByNumber = YesNoValue(f[0]);
  WritePlotterSettings(s);
  return true;
}

bool EditZuendMLineOptions(TPlotterSettingsRec& s) {
  TFieldDescArray f;
  YesNoField(f, 0, 925, s.ZuendMLineToolBlock);
  if (!RunOptions(f, 1)) return false;
  s.ZuendMLineToolBlock = YesNoValue(f[0]);
  WritePlotterSettings(s);
  return true;
}

bool EditZuend2DOptions(TPlotterSettingsRec& s) {
  TFieldDescArray f;
  YesNoField(f, 0, 3437, s.Zuend2DPB2);
  YesNoField(f, 1, 921, s.OptionA);
  WholeField(f, 2, 3438, s.Zuend2DSD, 0, 1000);
  WholeField(f, 3, 3439, s.Zuend2DAS, 11, 44);
  if (!RunOptions(f, 4)) return false;
  s.Zuend2DPB2 = YesNoValue(f[0]);
  s.OptionA = YesNoValue(f[1]);
  s.Zuend2DSD = WholeValue(f[2]);
  s.Zuend2DAS = WholeValue(f[3]);
  WritePlotterSettings(s);
  return true;
}

bool EditVavOptions(TPlotterSettingsRec& s) {
  TFieldDescArray f;
  YesNoField(f, 0, 921, s.OptionA);
  YesNoField(f, 1, 922, s.OptionB);
  if (!RunOptions(f, 2)) return false;
  s.OptionA = YesNoValue(f[0]);
  s.OptionB = YesNoValue(f[1]);
  WritePlotterSettings(s);
  return true;
}

// The Roland path calls OutputHpglJob directly and passes no settings check, so the comma that
// dialect 8 needs is forced here.
void SelectRolandPrinterOutput() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  s.Separator = ',';
  s.OutputMode = 'D';
  WritePlotterSettings(s);
}

void EditRolandExportParameters() {
  TPlotterSettingsRec s;
  ReadPlotterSettings(s);
  TFieldDescArray f;
  // The pointers lead into s, so the same table loads the fields and takes the answers back, and
  // the two orders cannot drift apart.
  const std::pair<int16_t, float*> values[] = {
      {220, &s.ParkX}, {221, &s.ParkY}, {227, &s.SafetyHeight}, {144, &s.Step}};
  for (int i = 0; i < 4; ++i) {
    TFieldDescRec& d = f[size_t(i)];
    d.Label = GetText(values[i].first, -39);
    d.Kind = 'R';
    d.Value = *values[i].second;
    d.Width = 8;
    // The step gets five decimals and its own range, since a value such as 0.0025 does not fit
    // into three.
    d.Decimals = i < 3 ? 3 : 5;
    d.Min = i < 3 ? -10000.0f : 0.0001f;
    d.Max = i < 3 ? 10000.0f : 0.1f;
  }
  RunFieldDialogPlain(GetText(kTextRolandTitle, -39), f, 4);
  const TFieldDescRec& end = f[kFieldRecordCount - 1];
  // Stricter than RunOptions: besides not being cancelled, the dialog must have left Width 1 in
  // the end record.
  if (end.Decimals == 3 || end.Width != 1) return;
  for (int i = 0; i < 4; ++i) *values[i].second = f[size_t(i)].Value;
  s.Separator = ',';
  WritePlotterSettings(s);
}

void RolandPrinterMenu(const std::string& machiningFile) {
  for (;;) {
    TPlotterSettingsRec s;
    // Read again in each round, because the rows below can change the settings, among them the
    // printer name used as title.
    ReadPlotterSettings(s);
    TMenuRec menu;
    InitMenuAtPointer(menu, 0);
    // The name is length-prefixed: byte 0 holds the count and the text starts at byte 1. The cap
    // of 127 bounds the read if the count is larger.
    menu.Title = std::string(reinterpret_cast<const char*>(s.RolandPrinter + 1),
                             std::min<size_t>(s.RolandPrinter[0], 127));
    menu.Items[1] = GetText(3883, -39);
    menu.Icons[1] = "Printer16";
    menu.Items[2] = GetText(1456, -39);
    menu.Icons[2] = "Parameter";
    menu.Items[3] = GetText(kTextExport, -8);
    menu.Icons[3] = "_ROLANDDG";
    menu.Items[4] = GetText(1154, -39);
    menu.Icons[4] = "HILFE_W";
    menu.Selected = 1;
    RunMenu(menu);
    switch (menu.Selected) {
      case 1: StoreRolandPrinter(); break;
      case 2: EditRolandExportParameters(); break;
      case 3:
        SelectRolandPrinterOutput();
        OutputHpglJob(machiningFile, "", 8);
        return;
      case 4: ShowHelp(3119); break;
      default: return;
    }
  }
}

}  // namespace zarn
