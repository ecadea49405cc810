/*
 * Probes a surface, mills a job over it and keeps the result in a projection file for later runs.
 * The menu loop shares one TProbeMillState, whose clamp height, lowest probed height and plunge
 * offset are added up for the time of a job command. job.JobFileCopy holds the job the menu was
 * opened with and job.JobFile the one to mill; while the two are equal there is no projection to
 * repeat or save. The projection file is an information text of fixed length followed by element
 * records, and it can also be written out as a drawing.
 */
#include "machine/probe_and_mill.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "fonts/text_line_file.h"
#include "machine/clamp_positions.h"
#include "machine/job_prepare.h"
#include "machine/machine_dispatch.h"
#include "machine/manual_tool_change.h"
#include "machine/probe_projection.h"
#include "machine/serial_link.h"
#include "machine/surface_scan.h"
#include "ui/dialog_frames.h"
#include "ui/file_selection.h"
#include "ui/number_fields.h"
#include "ui/picture_menus.h"
#include "ui/spinners.h"
#include "ui/status_line.h"

namespace zarn {

namespace {

constexpr uint8_t kTypeMcg = 2;
constexpr int16_t kProbeStation = 99;
constexpr uint8_t kGreyedItem = 3;
constexpr int16_t kFolderSection = 11;
constexpr const char* kHelpDocument = "AbtFraes.DOC";
// The question under the stored projection data.
constexpr int16_t kTextMillAgainWithProjection = 6962;

// The document opener of the desktop, found on the search path.
std::string FindDocumentOpener() {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string list = path;
  size_t at = 0;
  // Without a further colon, end is the length of the list and at steps past it, which ends the
  // loop. "/usr/bin:/bin" has 13 characters: at goes 0, 9, 14.
  while (at <= list.size()) {
    const size_t end = std::min(list.find(':', at), list.size());
    const std::string folder = list.substr(at, end - at);
    // An empty entry is skipped; it would otherwise give "/xdg-open" in the root folder.
    if (!folder.empty()) {
      const std::string candidate = folder + "/xdg-open";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    at = end + 1;
  }
  return {};
}

// May be null; the two helpers below then read a height of 0 and store nothing.
TClampPosRec* CurrentClamp(TMachineRec& machine) { return MachineClamp(machine, machine.ClampIndex); }

float CurrentClampZ(TMachineRec& machine) {
  const TClampPosRec* c = CurrentClamp(machine);
  return c ? c->Z : 0.0f;
}

void SetCurrentClampZ(TMachineRec& machine, float z) {
  if (TClampPosRec* c = CurrentClamp(machine)) c->Z = z;
}

// The whole file, or nothing when it cannot be read.
std::vector<uint8_t> FileBytes(const std::string& name) { return ReadFileBytes(name); }

// Writes the bytes beside the target and renames them over it.
bool WriteFileWhole(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string part = name + ".part";
  TFileVar f;
  Assign(f, part);
  Rewrite(f, 1);
  if (CheckIOResult() != 0) return false;
  uint32_t written = 0;
  BlockWrL(f, bytes.data(), uint32_t(bytes.size()), written);
  Close(f);
  // The target has not been touched yet, so a failed write costs no more than the part file.
  if (written != bytes.size() || CheckIOResult() != 0) {
    DeleteFileIfExists(part);
    return false;
  }
  ReNameFile(part, name);
  return CheckIOResult() == 0;
}

// The records behind the information text, whole records only.
std::vector<uint8_t> ProjectionRecords() {
  std::vector<uint8_t> bytes = FileBytes(kProjectionFileName);
  // A file shorter than the information text holds no records, and the subtraction below would
  // wrap around.
  if (bytes.size() < kProjectionInfoLength) return {};
  // The division drops a partial record at the end: two and a half records of data keep two.
  const size_t whole = (bytes.size() - kProjectionInfoLength) / sizeof(TElementRec) * sizeof(TElementRec);
  return std::vector<uint8_t>(bytes.begin() + kProjectionInfoLength,
                              bytes.begin() + long(kProjectionInfoLength + whole));
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The plunge offset of an information text: the 8 characters after the
// first "*", 0 when they are not a number.
float OffsetOf(const std::string& info) {
  const size_t star = info.find('*');
  if (star == std::string::npos) return 0;
  // Matches the field that MakeProjectionInfo writes, 8 characters wide with 3 decimals: "*
  // -0.250" gives -0.25.
  std::string text = info.substr(star + 1, 8);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  text = TrimRight(text.substr(first));
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  // The whole text must be a number, so "1.5x" gives 0. strtof also accepts "nan" and "inf", which
  // the second test turns away.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return 0;
  return v;
}

// Stores a length byte and at most 50 characters; the rest of the field is zeroed so that no older
// text stays in it.
void SetShortString(uint8_t (&field)[51], const std::string& text) {
  std::memset(field, 0, sizeof field);
  const size_t n = std::min<size_t>(text.size(), 50);
  field[0] = uint8_t(n);
  std::memcpy(field + 1, text.data(), n);
}

// Raises the clamping position by the probed surface for the time of one
// job command.
void RunWithRaisedClamp(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job, int16_t kind,
                        bool analyse) {
  // With a clamp at 5, a lowest height of -0.3 and a plunge offset of -0.2 the job runs at 4.5.
  // Afterwards the height is put back from s.ClampZ, not from the machine record, so s.ClampZ must
  // be current before this is called.
  SetCurrentClampZ(machine, s.ClampZ + s.LowestHeight + s.PlungeOffset);
  if (analyse) AnalyseJobFile(job, 0, ClearanceOverride(machine));
  MachineJobCommand(machine, job, kind);
  SetCurrentClampZ(machine, s.ClampZ);
}


}  // namespace

// Enters the probe as station 99, both as the tool in use and as the one in the spindle, with its
// length from the scan parameters. A length of 0 counts as not set: text 9624 is shown and the
// machine record stays unchanged.
bool SetProbeAsTool(TMachineRec& machine) {
  TScanParamRec p{};
  ReadScanParams(p);
  if (p.ProbeLength == 0) {
    ShowErrorText(GetText(9624, -39));
    return false;
  }
  SetStationToolLength(machine, kProbeStation, p.ProbeLength);
  machine.ToolInUse = kProbeStation;
  machine.StationInSpindle = kProbeStation;
  return true;
}

bool ProbeAndMill(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job, int16_t kind) {
  if (!SetProbeAsTool(machine)) return false;
  // A loaded projection is never probed again: the run starts from the job
  // the menu was opened with.
  if (!job.JobFileCopy.empty() && job.JobFile != job.JobFileCopy) job.JobFile = job.JobFileCopy;
  // Taken before probing, so that the copy names the unprojected job whatever RunContourProbing
  // does to JobFile.
  job.JobFileCopy = job.JobFile;
  RunContourProbing(job.JobFile, 255, machine, s.LowestHeight);
  // A machine error during probing ends the run before any milling, and the caller then saves no
  // projection.
  if (MachineErrorWord != 0) return false;
  RunWithRaisedClamp(s, machine, job, kind, true);
  return true;
}

// Mills the projected job again without probing or a new analysis. Equal file names mean that no
// projection is loaded, which is refused with text 9625.
void RepeatProjectedMilling(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job) {
  if (job.JobFile == job.JobFileCopy) {
    ShowErrorText(GetText(9625, -39));
    return;
  }
  if (AskYesNo(GetText(9626, -39))) ManualToolChange(job, machine, false, false);
  RunWithRaisedClamp(s, machine, job, 1, false);
}

void EditProjectionClamp(TProbeMillState& s, TMachineRec& machine, TMachineJobRec& job) {
  if (!SetProbeAsTool(machine)) return;
  const uint8_t mode = machine.ToolLengthMode;
  // Mode 3 applies while the clamp editor is open; the machine's own mode is put back straight
  // after it.
  machine.ToolLengthMode = 3;
  EditClampPositions(machine, job);
  machine.ToolLengthMode = mode;
  // RunWithRaisedClamp starts from this value and restores it, so a stale one would undo the edit.
  s.ClampZ = CurrentClampZ(machine);
  CloseMcgDisplay(machine);
}

std::string MakeProjectionInfo(float plungeOffset) {
  std::string offset;
  RealToText(8, 3, offset, plungeOffset);
  std::string date = TrimRight(GetDateText()), time = TrimRight(GetTimeText());
  // Cuts the unit from the time, so "14:30 h" becomes "14:30".
  if (time.size() > 2 && time.substr(time.size() - 2) == " h") time.resize(time.size() - 2);
  std::string text = GetText(9641, -39) + "\r\n" + GetText(9642, -39) + " " + date + " " + time +
                     "\r\n*" + offset;
  // Padded or cut to the exact length, because the records in the projection file start right
  // behind it.
  text.resize(kProjectionInfoLength, ' ');
  return text;
}

// False when the file is missing or shorter than the information text; info is then left as it
// was.
bool ReadProjectionInfo(std::string& info) {
  if (!FileExists(kProjectionFileName)) return false;
  const std::vector<uint8_t> bytes = FileBytes(kProjectionFileName);
  if (bytes.size() < kProjectionInfoLength) return false;
  info.assign(bytes.begin(), bytes.begin() + kProjectionInfoLength);
  return true;
}

// Makes one line of the text for the status line and the drawing's note: a CR becomes " / ", the
// LF goes, and the "*" gives way to text 9643. The padding at the end is trimmed first.
std::string FormatProjectionInfo(const std::string& info) {
  std::string out;
  for (const char c : TrimRight(info)) {
    if (c == '\n') continue;
    if (c == '\r') out += " / ";
    else if (c == '*') out += GetText(9643, -39);
    else out += c;
  }
  return out;
}

void SaveProjection(const TProbeMillState& s, const TMachineJobRec& job) {
  // Needs a probing run from this menu session and a job file that differs from the original; a
  // projection that was merely loaded is not saved again.
  if (s.Probed != 1 || job.JobFile == job.JobFileCopy) return;
  const std::string info = MakeProjectionInfo(s.PlungeOffset);
  std::vector<uint8_t> bytes(info.begin(), info.end());
  const std::vector<uint8_t> records = FileBytes(job.JobFile);
  const size_t whole = records.size() / sizeof(TElementRec) * sizeof(TElementRec);
  bytes.insert(bytes.end(), records.begin(), records.begin() + long(whole));
  WriteFileWhole(kProjectionFileName, bytes);
}

void UpdateProjectionInfo(const TProbeMillState& s) {
  std::string old;
  if (!ReadProjectionInfo(old)) return;
  // The new text is as long as the old one, so it can be written over the head of the file while
  // the records behind it keep their place.
  const std::string info = MakeProjectionInfo(s.PlungeOffset);
  TFileVar f;
  Assign(f, kProjectionFileName);
  Reset(f, 1, 2);
  if (CheckIOResult() != 0) return;
  uint16_t written = 0;
  BlockWrite(f, info.data(), uint16_t(info.size()), written);
  Close(f);
}

bool ConfirmProjectionData() {
  std::string info;
  if (!ReadProjectionInfo(info)) {
    ShowWarning(GetText(9627, -39));
    return false;
  }
  std::string text;
  // The line breaks stay here, unlike in FormatProjectionInfo, as the question may take several
  // lines.
  for (const char c : TrimRight(info)) {
    if (c == '*') text += GetText(9643, -39);
    else text += c;
  }
  return AskYesNo(text + "\r\n" + GetText(kTextMillAgainWithProjection, -39));
}

void RestoreProjection(TProbeMillState& s, TMachineJobRec& job) {
  std::string info;
  if (!ReadProjectionInfo(info)) {
    job.JobFileCopy = job.JobFile;
    return;
  }
  WriteStatusLine(1, FormatProjectionInfo(info), 15, 0);
  s.PlungeOffset = OffsetOf(info);
  // Copied before JobFile is switched to the .BAK file, since the menu puts the original back from
  // it. If that file cannot be written, the names stay equal and the projection counts as not
  // loaded.
  job.JobFileCopy = job.JobFile;
  std::string loaded;
  ChangeExtension(job.JobFile, ".BAK", loaded);
  if (WriteFileWhole(loaded, ProjectionRecords())) job.JobFile = loaded;
}

void SaveProjectionAsDrawing(const std::string& description) {
  WriteStatusLine(1, GetText(9628, -39) + " " + GetText(606, -39), 15, 0);
  uint8_t folderBytes[256] = {};
  ReadSection(kFolderSection, folderBytes, sizeof folderBytes);
  // The section holds the folder as a length byte followed by its characters.
  const std::string folder(reinterpret_cast<const char*>(folderBytes + 1), folderBytes[0]);
  std::string name;
  SelectFileName(folder, ".SLD", 0, 1, name);
  if (name.empty()) return;
  // parent_path drops the last slash, so it is added again before the folder is stored.
  const std::string chosenFolder = std::filesystem::path(name).parent_path().string() + "/";
  std::memset(folderBytes, 0, sizeof folderBytes);
  // One length byte can count no more than 255 characters.
  folderBytes[0] = uint8_t(std::min<size_t>(chosenFolder.size(), 255));
  std::memcpy(folderBytes + 1, chosenFolder.data(), folderBytes[0]);
  WriteSection(kFolderSection, folderBytes, sizeof folderBytes);

  if (!WriteProjectionDrawing(name, description)) ShowError(8);
}

bool WriteProjectionDrawing(const std::string& name, const std::string& description) {
  // The defaults of a drawing header, without touching the sign's own
  // header file.
  TDrawingHeaderRec header = DefaultSignHeader();
  header.FormatVersion = kProjectionDrawingVersion;
  SetShortString(header.Notes[0], description);
  for (int i = 1; i < 4; ++i) SetShortString(header.Notes[i], "");
  const std::vector<uint8_t> records = ProjectionRecords();
  // Section 0 runs from the header to this point, and the other offsets all point here, so those
  // sections are empty. With a header of 1000 bytes and 300 bytes of records the four offsets
  // would be 1000, 1300, 1300 and 1300.
  const int32_t end = int32_t(sizeof header + records.size());
  header.SectionOffsets[0] = int32_t(sizeof header);
  for (int i = 1; i < 4; ++i) header.SectionOffsets[i] = end;
  for (size_t i = 0; i < std::size(header.Reserved97); ++i) header.Reserved97[i] = end;
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  bytes.insert(bytes.end(), records.begin(), records.end());
  return WriteFileWhole(name, bytes);
}

void RunProbeAndMillMenu(TMachineRec& machine, TMachineJobRec& job) {
  TProbeMillState s;
  // Read before anything can raise the clamp, as this is the height that goes back after each job.
  s.ClampZ = CurrentClampZ(machine);
  s.WordProcessor = FindDocumentOpener();
  if (machine.Type != kTypeMcg) {
    ShowErrorText(GetText(9629, -39));
    return;
  }
  // Comes after the type check, so a refused machine leaves the job's file names alone. A
  // projection from an earlier session is loaded here, ready to be milled again without probing.
  RestoreProjection(s, job);
  const TMenuInfoLines info = {GetText(9631, -29), GetText(9632, -29), GetText(9633, -29)};
  for (;;) {
    TMenuRec menu;
    InitMenuAtPointer(menu, 0);
    menu.Title = GetText(9630, -20);
    SetMenuPictureFile("_TASTENFRAES.BMP", 140, 100, menu);
    menu.InfoLines = &info;
    const char* const icons[8] = {"",         "Parameter",       "Spannmittel", "WerkzFEt",
                                  "EXPORTFR", "AnwendungsDaten", "ProjNormZoom", "SPEICHE"};
    // Items 1 to 7 take the texts 9634 to 9640, so these numbers must stay in sequence.
    for (int i = 1; i <= 7; ++i) {
      menu.Items[size_t(i)] = GetText(int16_t(9633 + i), -20);
      menu.Icons[size_t(i)] = icons[i];
    }
    if (s.WordProcessor.empty()) menu.Colours[7] = kGreyedItem;
    menu.Selected = 1;
    RunMenu(menu);
    const int16_t choice = menu.Selected;
    if (choice <= 0) break;
    switch (choice) {
      case 1:
        EditProjectionProbeParams();
        break;
      case 2:
        EditProjectionClamp(s, machine, job);
        break;
      case 3: {
        float value = s.PlungeOffset;
        uint8_t exit = 0;
        AskRealSpinner(GetText(9636, -13), 4, value, -10, 10, 0.1f, exit);
        // Exit code 3 discards the input. An unchanged value is not written either, which keeps
        // the date and time in the projection file.
        if (exit != 3 && value != s.PlungeOffset) {
          s.PlungeOffset = value;
          UpdateProjectionInfo(s);
        }
        break;
      }
      case 4:
      case 6:
        // A new probing run starts without an offset; the value must be cleared before
        // SaveProjection puts it into the information text.
        s.PlungeOffset = 0;
        // Item 4 runs the job command with kind 1 and item 6 with kind 3; the probing before it is
        // the same.
        if (ProbeAndMill(s, machine, job, choice == 4 ? 1 : 3)) {
          s.Probed = 1;
          SaveProjection(s, job);
        }
        break;
      case 5:
        if (ConfirmProjectionData()) RepeatProjectedMilling(s, machine, job);
        break;
      case 7: {
        std::string info;
        if (ConfirmProjectionData() && ReadProjectionInfo(info))
          SaveProjectionAsDrawing(FormatProjectionInfo(info));
        break;
      }
      case 8:
        // The help document; no item offers it.
        if (!s.WordProcessor.empty())
          OpenDocument((std::filesystem::current_path() / kHelpDocument).string());
        break;
      default:
        break;
    }
  }
  // The caller gets back the job it came with, and an error word left by a run does not outlive
  // the menu.
  job.JobFile = job.JobFileCopy;
  MachineErrorWord = 0;
  ClearStatusLine();
}

}  // namespace zarn
