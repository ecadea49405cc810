/*
 * Runs the machine window from the opening of a machining file until a leave command comes. One
 * machine record and one analysed job last as long as the window, and the window record carries
 * pointers to both into the commands. The loop takes a command code from the main input loop and
 * hands it to a switch, which redraws the view, opens a panel of pages, shows the job's tools or
 * starts an output. The window's machine type, set at opening and by the type menu, decides which
 * buttons, tabs and pages work.
 */
#include "machine/machine_window.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "exchange/output/machining_output.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "machine/clamp_positions.h"
#include "machine/job_prepare.h"
#include "machine/machine_dispatch.h"
#include "machine/probe_and_mill.h"
#include "machine/surface_scan.h"
#include "machine/teach_in_digitizing.h"
#include "machine/run_status.h"
#include "machine/tool_length_setup.h"
#include "machine/tool_stations.h"
#include "machining/tool_list.h"
#include "shell/dispatcher.h"
#include "shell/side_menu.h"
#include "shell/tab_panel.h"
#include "ui/help_viewer.h"
#include "ui/own_windows.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"
#include "ui/view_commands.h"
#include "ui/view_content.h"

namespace zarn {

namespace {

// Codes from here up end the window's loop. They still pass through RunMachineCommand once, where
// they match no case and do nothing.
constexpr uint16_t kLeaveCode = 9900;
constexpr uint8_t kArrowCursor = 4;

constexpr int16_t kTextSetupTitle = 1256, kTextToolTitle = 1257, kTextExtraTitle = 1258;
constexpr int16_t kTextNoToolPages = 2443, kTextNoToolPages2 = 1605;
constexpr int16_t kTextNoMeasuring[3] = {1995, 1996, 1997};
constexpr int16_t kTextJobUnusable = 840, kTextNoData = 42, kTextJobTools = 1509;
constexpr int16_t kHelpToolsChanged = 7801;

// Machines that measure no tools and probe nothing.
bool WithoutMeasuring(uint8_t type) { return type == 4 || type == 8 || type == 9 || type == 10; }
// Types whose tool length and tool change tabs do something. This is not the reverse of
// WithoutMeasuring: types 1 and 3 are in neither list, so they can open the tool panel but find
// those two tabs idle.
bool StationPagesAct(uint8_t type) {
  return type == 0 || type == 2 || type == 5 || type == 6 || type == 7;
}

void WarnNoToolPages() {
  ShowWarning(GetText(kTextNoToolPages, -39) + "\r\n" + GetText(kTextNoToolPages2, -39));
}

void WarnNoMeasuring() {
  ShowWarning(GetText(kTextNoMeasuring[0], -39) + "\r\n" + GetText(kTextNoMeasuring[1], -39) +
              "\r\n" + GetText(kTextNoMeasuring[2], -39));
}

// A tab panel whose tabs each run one page; the tab selected at opening
// runs first, then each tab chosen until the panel is left.
struct Tab {
  int16_t text;
  // Called only while RunTabPanel is still running, so the callers' lambdas may capture their
  // locals by reference.
  std::function<void()> page;
};

void RunTabPanel(int16_t title, const std::vector<Tab>& tabs) {
  TTabPanelRec panel{};
  std::string labels[kTabCount];
  for (size_t i = 0; i < tabs.size() && i < size_t(kTabCount); ++i)
    labels[i] = GetText(tabs[i].text, -10);
  SetTabPanelTexts(panel, GetText(title, -40), labels);
  // Makes the first page run at once, before the user has chosen a tab.
  panel.Selected = 0;
  OpenTabPanel(panel);
  for (;;) {
    // A selection beyond the last tab runs nothing and the panel waits again; a negative one means
    // leaving.
    if (panel.Selected >= 0 && size_t(panel.Selected) < tabs.size()) tabs[size_t(panel.Selected)].page();
    WaitTabChoice(panel);
    if (panel.Selected < 0 || ViewInterrupt >= 3) break;
  }
  CloseTabPanel();
}

void RedrawJob(const TMachineWindowRec& window) {
  SetViewAndRedraw(window.FileName, WorkArea, kJobViewType);
}

// Float bytes of a tool that the job run reads: plunge depth to tool life.
bool SameTool(const TToolRec& a, const TToolRec& b) {
  const auto* pa = reinterpret_cast<const uint8_t*>(&a);
  const auto* pb = reinterpret_cast<const uint8_t*>(&b);
  // Name keeps its length in its first byte, so a name of 5 characters compares 6 bytes and
  // leftovers behind it don't count. The second part compares 40 raw bytes from offset 42, which
  // ties the test to the layout of TToolRec: moving fields there alters what counts as a change.
  // Being bitwise, it takes 0.0 and -0.0 as different.
  return std::memcmp(a.Name, b.Name, std::min<size_t>(a.Name[0], 40) + 1) == 0 &&
         std::memcmp(pa + 42, pb + 42, 40) == 0 && a.Station == b.Station;
}

}  // namespace

// Sets both states, on and off, so it can be called again after a type change: type 2 turns all
// four buttons on, type 4 turns all four off.
void EnableMachineButtons(uint8_t type) {
  const bool measuring = !WithoutMeasuring(type);
  for (int16_t button : {int16_t(2), int16_t(4), int16_t(10)}) SetSideEntryEnabled(button, measuring);
  SetSideEntryEnabled(14, type == 2);
}

void ChooseMachineType(TMachineRec& rec, TMachineWindowRec& window) {
  // Indexed by the menu's item number, which starts at 1, so entry 0 is a filler. Item 5 gives
  // type 10 and item 6 type 9. A new item needs an entry here and in both lists below, and higher
  // bounds in the loop and the check.
  static constexpr uint8_t kTypes[7] = {0, 0, 2, 4, 8, 10, 9};
  TMenuRec menu;
  InitMenuAtPointer(menu, 0);
  menu.Title = GetText(9765, -20);
  // The machines by their makers' names, each with its picture.
  const char* const machines[6] = {"MIMAKI",     "LANG MCG",  "vav cnc750",
                                   "Gravograph", "Roland 2D", "Roland 3D"};
  const char* const icons[6] = {"FilterMimaki", "LANGICON", "LOGO_VAV",
                                "GravographIco", "ExportFr", "ExportFr"};
  for (int i = 0; i < 6; ++i) {
    menu.Items[size_t(i + 1)] = machines[i];
    menu.Icons[size_t(i + 1)] = icons[i];
  }
  menu.Selected = 1;
  MachinePageRoutines().RunMenu(menu);
  if (menu.Selected < 1 || menu.Selected > 6) return;
  // Taken from the window, not the record, whose type a loaded parameter file may have changed.
  const uint8_t previous = window.Type;
  rec.Type = kTypes[menu.Selected];
  // The vav item applies its part of the presets also when nothing changes.
  if (rec.Type == 4) ApplyTypePresets(rec, previous);
  if (rec.Type == previous) return;
  if (rec.Type != 4) ApplyTypePresets(rec, previous);
  // The presets are in the record by now, so the settings receive the new type together with its
  // values.
  WriteMachineRec(rec);
  window.Type = rec.Type;
  ShowMenuPage(kMachineMenuPage);
  SetSideButtonValue(0, MachineTypeName(window.Type));
  EnableMachineButtons(window.Type);
}

void ShowJobToolList(TMachineWindowRec& window) {
  TMachineJobRec& job = *window.Job;
  if (job.JobState == -1) {
    ShowError(kTextJobUnusable);
    return;
  }
  if (job.JobState != 0) {
    ShowError(kTextNoData);
    return;
  }
  // Copied before the list opens, because the list is given job.Tools itself and the comparison
  // below needs the former values.
  const std::vector<TToolRec> copy = job.Tools;
  int16_t current = 0;
  ShowToolList(GetText(kTextJobTools, -39), job.Tools.data(), current, 0,
               int16_t(job.ToolCount - 1));
  // A deeper plunge raises the run's maximum, a shallower one leaves it: with MaxDepth 2, a plunge
  // of 3 makes it 3 and a plunge of 1 keeps 2.
  for (int i = 0; i < job.ToolCount && job.JobState == 0; ++i)
    if (job.Tools[size_t(i)].PlungeDepth > job.ToolRuns[size_t(i)].MaxDepth)
      job.ToolRuns[size_t(i)].MaxDepth = job.Tools[size_t(i)].PlungeDepth;
  for (int i = 0; i < job.ToolCount; ++i) {
    if (SameTool(job.Tools[size_t(i)], copy[size_t(i)])) continue;
    // The job's tools differ from its file now: say how that works out.
    SignalAttention();
    ShowHelp(kHelpToolsChanged);
    break;
  }
}

void RunSetupPages(TMachineWindowRec& window) {
  TMachineRec& rec = *window.Machine;
  std::vector<Tab> tabs = {{959, [&] { EditGeneralPage(rec, window); }},
                           {960, [&] { EditAxesPage(rec, window); }},
                           {961, [&] { EditParkPage(rec, window); }},
                           {962, [&] { EditAxisLettersPage(rec, window); }}};
  const uint8_t t = window.Type;
  // Types 1 and 3 get no serial tab.
  if (t == 0 || t == 2 || (t >= 4 && t <= 10)) tabs.push_back({963, [&] { EditSerialPage(rec, window); }});
  tabs.push_back({692, [&] { ParameterFileMenu(window); }});
  RunTabPanel(kTextSetupTitle, tabs);
}

void RunToolPages(TMachineWindowRec& window) {
  TMachineRec& rec = *window.Machine;
  if (WithoutMeasuring(window.Type)) {
    WarnNoToolPages();
    return;
  }
  if (rec.ToolMeasuring == 0) {
    WarnNoMeasuring();
    return;
  }
  const bool stations = StationPagesAct(window.Type);
  RunTabPanel(kTextToolTitle, {{964,
                                [&] {
                                  EditToolProbePage(rec, window);
                                  // The main loop closes the display only after the whole command,
                                  // so this closes it with the page while the panel stays open.
                                  CloseMcgDisplay(rec);
                                }},
                               {965,
                                [&] {
                                  if (stations) EditToolLengths(rec);
                                }},
                               {966, [&] {
                                  if (!stations) return;
                                  EditToolChangePositions(rec, *window.Job);
                                  CloseMcgDisplay(rec);
                                }}});
}

void RunExtraPages(TMachineWindowRec& window) {
  TMachineRec& rec = *window.Machine;
  std::vector<Tab> tabs = {{968,
                            [&] {
                              EditClampPositions(rec, *window.Job);
                              CloseMcgDisplay(rec);
                            }},
                           {969, [&] { EditStepRepeatPage(rec, window); }},
                           {970, [&] { EditPreviewPage(rec); }},
                           {971, [&] { EditOutputsPage(rec, window); }}};
  if (window.Type == 2) tabs.push_back({2147, [&] { DigitizeToLayer(rec, *window.Job); }});
  RunTabPanel(kTextExtraTitle, tabs);
}

void RunToolMeasuring(TMachineWindowRec& window) {
  if (WithoutMeasuring(window.Type)) {
    WarnNoToolPages();
    return;
  }
  if (window.Machine->ToolMeasuring != 0) RunToolLengthSetup(*window.Machine);
  else WarnNoMeasuring();
}

void RunJobOutput(int16_t kind, TMachineWindowRec& window) {
  // The view counts as empty while the output runs and becomes the job view again afterwards.
  // Kinds 1 and 2 are followed by a redraw in RunMachineCommand, kinds 3 and 4 are not.
  ViewType = kViewEmpty;
  MachineJobCommand(*window.Machine, *window.Job, kind);
  ViewType = kJobViewType;
}

void RunMachineCommand(int16_t code, TMachineWindowRec& window) {
  TMachineRec& rec = *window.Machine;
  switch (code) {
    case 1101: case 1105: RedrawJob(window); break;
    case 1106: ZoomOutThreefold(window.FileName, kJobViewType); break;
    case 1107: ZoomToPickedWindow(window.FileName, kJobViewType); break;
    case 3208: ChooseMachineType(rec, window); break;
    case 3209: RunSetupPages(window); break;
    case 3210: RunToolPages(window); break;
    case 3211: RunExtraPages(window); break;
    case 3214: RunToolMeasuring(window); break;
    case 3218: ShowJobToolList(window); break;
    case 3223: MachineJobCommand(rec, *window.Job, 5); break;
    case 3224:
      RunJobOutput(1, window);
      RedrawJob(window);
      break;
    case 3225:
      RunJobOutput(2, window);
      RedrawJob(window);
      break;
    case 3226: RunJobOutput(3, window); break;
    case 3227: RunJobOutput(4, window); break;
    case 3228: RunProbeAndMillMenu(rec, *window.Job); break;
    case 3229: DigitizeSurfaceCommand(); break;
    default: break;
  }
}

void RunMachineWindow(const std::string& fileName) {
  ResetStatusLine();
  OutputViewFlag = 0;
  ShowMenuPage(kMachineMenuPage);

  auto rec = std::make_unique<TMachineRec>();
  ReadMachineRec(*rec);
  TMachineJobRec job;
  TMachineWindowRec window;
  window.Machine = rec.get();
  window.Type = rec->Type;
  window.Job = &job;
  window.FileName = fileName;
  window.FileNameCopy = fileName;
  SetSideButtonValue(0, MachineTypeName(window.Type));

  // A bare name is looked for in the work folder; a name with a slash is taken as a path. No
  // separator is added, so WorkFolder must end in one.
  job.JobFile = fileName.find('/') == std::string::npos ? WorkFolder + fileName : fileName;
  // The clearance comes from the record as read from the settings; the fixed values of types 1 and
  // 3 are applied only afterwards.
  AnalyseJobFile(job, 0, ClearanceOverride(*rec));
  if (window.Type == 1 || window.Type == 3) ApplyFixedTypeValues(*rec);

  if (job.JobState >= 0) {
    ShowJobSummary(*rec, job);
    EnableMachineButtons(window.Type);
    // The code is tested after its command has run, and as unsigned, so a negative code leaves
    // too: -1 counts as 65535.
    do {
      DispatchRoutines().MainInputLoop();
      HideCursor();
      // The mode in force when the command arrived is kept, the arrow is used during the command,
      // and the kept mode then becomes the default.
      const uint8_t cursor = CursorMode;
      CursorMode = kArrowCursor;
      DefaultCursorMode = kArrowCursor;
      RunMachineCommand(CommandCode, window);
      CloseMcgDisplay(*rec);
      DefaultCursorMode = cursor;
      ReportMachineError();
      WaitMouseRelease();
    } while (uint16_t(CommandCode) < kLeaveCode);
  }
  // From here window.Machine points to freed memory, so nothing below may use it.
  rec.reset();
  // Outside the check above, so the tables are also freed when the job could not be used and the
  // loop never ran.
  FreeJobTables(job);
  ClearSidePanel();
}

}  // namespace zarn
