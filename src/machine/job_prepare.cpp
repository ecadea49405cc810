/*
 * Reads a job file into tool tables and extents, checks the result against the machine and starts
 * the run, preview or tool change the user asked for. AnalyseJobFile fills the tables that the
 * counting and checking functions index, so it has to run before them. MachineJobCommand ties the
 * steps together: it sets the start position, counts the tool changes from there, goes through the
 * checks and only then calls RunMachineJob. The checks tell the user the reason themselves and
 * return false, so the caller simply stops.
 */
#include "machine/job_prepare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machine/job_run.h"
#include "machine/machine_dispatch.h"
#include "machine/manual_tool_change.h"
#include "machine/run_status.h"
#include "machine/serial_link.h"
#include "machine/start_from.h"
#include "machining/tool_list.h"
#include "machining/tool_table.h"
#include "machining/toolpath_header.h"
#include "ui/drawing_frame.h"
#include "ui/element_display.h"
#include "ui/element_drawing.h"
#include "ui/help_viewer.h"
#include "ui/pointer_input.h"
#include "ui/status_line.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr int32_t kBlockRecords = 5000;
constexpr int32_t kNoEndRecord = 2147483647;
constexpr int16_t kTextRewriteFailed = 5401;

// Characters 1 to 10 of the short string stored from the record's X on.
std::string NameChars(const TElementRec& r) {
  // The string lies across X, Y and Z: a length byte, then the characters. The length is capped at
  // 10, so a damaged length byte cannot read beyond the copy.
  uint8_t bytes[12];
  std::memcpy(bytes, &r.X, sizeof bytes);
  const size_t length = std::min<size_t>(bytes[0], 10);
  return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

// Fills all five infeed steps with the same depth, the deepest one found for the tool.
void ClosePassDepths(TToolRec& tool, float maxDepth) {
  for (int i = 0; i < 5; ++i) tool.Infeed[i] = maxDepth;
}

// Reads the whole of a file in blocks of 5000 records; false when it cannot
// be opened.
template <typename F>
bool ForEachBlock(const std::string& path, F f) {
  // The callback gets the records and their number, which is 0 for an empty file or after a last
  // block that was exactly full. Returning false ends the reading, but the result is still true,
  // as it only reports the opening.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<TElementRec> block(kBlockRecords);
  for (;;) {
    in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size() * sizeof(TElementRec)));
    // The division drops an incomplete record at the end of the file.
    const size_t n = size_t(in.gcount()) / sizeof(TElementRec);
    if (!f(block.data(), n)) break;
    if (n < block.size()) break;
  }
  return true;
}

// Types outside this list pass CheckJobBeforeRun without any test.
bool ChecksType(uint8_t type) {
  switch (type) {
    case 0: case 2: case 4: case 5: case 6: case 7: case 8: return true;
    default: return false;
  }
}

}  // namespace

// 0 means "no override"; AnalyseJobFile then takes the clearance from the job file.
float ClearanceOverride(const TMachineRec& machine) {
  return machine.ClearanceOverrideOn == 'J' ? machine.ClearanceOverride : 0.0f;
}

// Clearing alone would keep the memory, hence the shrinking. ToolCount is not touched, so the
// tables must not be indexed by it until AnalyseJobFile has filled them again.
void FreeJobTables(TMachineJobRec& job) {
  job.Tools.clear();
  job.Tools.shrink_to_fit();
  job.ToolRuns.clear();
  job.ToolRuns.shrink_to_fit();
}

// Gives the index of the record after the first end-of-tool mark: a mark at index 20 gives 21.
// Without a mark in the first block, or without a readable file, the result is 12, the number of
// records that AddDefaultToolHeader puts in front.
int32_t FirstToolRecord(const TMachineJobRec& job) {
  int32_t found = -1;
  int32_t index = 0;
  ForEachBlock(job.JobFile, [&](const TElementRec* r, size_t n) {
    for (size_t i = 0; i < n && found < 0; ++i, ++index)
      if (r[i].Op == kOpToolLast) found = index;
    return false;  // the first block only
  });
  return found >= 0 ? found + 1 : 12;
}

// Opens the job file to find the start record, so JobFile has to be set. All other values select
// the whole job from its first tool, pass and copy.
void ResetJobStart(TMachineJobRec& job) {
  job.StartRecord = FirstToolRecord(job);
  job.EndRecord = kNoEndRecord;
  job.StartTool = 1;
  job.StartPass = 1;
  job.StartContourCount = 1;
  job.StartColumn = 1;
  job.StartRow = 1;
  job.ResetStartRecord = 12;
  job.ResetStartTool = job.ResetStartPass = 1;
  job.ResetStartContourCount = 1;
  job.ResetStartColumn = job.ResetStartRow = 1;
}

// Puts a tool header around a file that has none: 12 header records, the old contents unchanged,
// then the thirteenth header record as the end. Tools[0] must already hold the tool.
bool AddDefaultToolHeader(TMachineJobRec& job) {
  std::string bak;
  MakeBakName(job.JobFile, bak);
  TElementFileHeader header{};
  BuildElementFileHeader(0, job.Tools[0], header, 0);
  std::vector<char> original;
  {
    std::ifstream in(job.JobFile, std::ios::binary);
    if (!in) {
      ShowWarning(GetText(kTextRewriteFailed, -39));
      return false;
    }
    original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The job file is kept under its .BAK name until the new one is whole.
  if (std::rename(job.JobFile.c_str(), bak.c_str()) != 0) {
    ShowWarning(GetText(kTextRewriteFailed, -39));
    return false;
  }
  bool complete = false;
  {
    std::ofstream out(job.JobFile, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(header.Records), std::streamsize(12 * sizeof(TElementRec)));
      out.write(original.data(), std::streamsize(original.size()));
      out.write(reinterpret_cast<const char*>(&header.Records[12]), std::streamsize(sizeof(TElementRec)));
      out.flush();
      complete = bool(out);
      out.close();
      // Data still buffered can fail to reach the disk as late as the closing, so success is
      // tested again after it.
      complete = complete && !out.fail();
    }
  }
  if (complete) {
    std::remove(bak.c_str());
    return true;
  }
  // The partial file has to go first, as renaming onto an existing file fails on some systems.
  std::remove(job.JobFile.c_str());
  std::rename(bak.c_str(), job.JobFile.c_str());
  ShowWarning(GetText(kTextRewriteFailed, -39));
  return false;
}

// Goes through the file once and collects values, path length and depth for each tool. The entry
// at index ToolCount is the open one; it counts as a tool only once closeTool has run. JobState
// ends as 0 for a usable job, -2 for one without extent and -3 for one without tools.
void AnalyseJobFile(TMachineJobRec& job, uint8_t includeHeaderBoxes, float clearanceOverride) {
  FreeJobTables(job);
  job.Tools.assign(kJobToolCapacity, TToolRec{});
  job.ToolRuns.assign(kJobToolCapacity, TJobToolRunRec{});
  InitToolRec(job.Tools[0], 0);
  std::fill(job.Tools.begin() + 1, job.Tools.end(), job.Tools[0]);
  ResetJobStart(job);
  job.CopyCounter = 0;
  job.ToolCount = 0;
  job.SpecialStationCount = 0;
  job.JobState = 0;
  // The X and Y limits start inside out, so the first point sets both. Min.Z starts at 0 and can
  // only go down from there.
  job.Extents.Min = TElementRec{1, 10000, 10000, 0};
  job.Extents.Max = TElementRec{5, -10000, -10000, -10000};
  bool toolSeen = false, penDown = false;
  TElementRec last{0, 0, 0, 0};
  int32_t index = 0;

  auto extendXY = [&](const TElementRec& r) {
    job.Extents.Min.X = std::min(float(job.Extents.Min.X), float(r.X));
    job.Extents.Min.Y = std::min(float(job.Extents.Min.Y), float(r.Y));
    job.Extents.Max.X = std::max(float(job.Extents.Max.X), float(r.X));
    job.Extents.Max.Y = std::max(float(job.Extents.Max.Y), float(r.Y));
  };
  auto closeTool = [&]() {
    const size_t k = size_t(job.ToolCount);
    ClosePassDepths(job.Tools[k], job.ToolRuns[k].MaxDepth);
    ++job.ToolCount;
  };

  ForEachBlock(job.JobFile, [&](const TElementRec* records, size_t n) {
    for (size_t i = 0; i < n; ++i, ++index) {
      // The tables are full: the next index would lie beyond their end, so the rest of the file is
      // left unread.
      if (job.ToolCount >= kJobToolCapacity) return false;
      const TElementRec& r = records[i];
      // A record with a coordinate that is no number carries nothing.
      if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Z)) continue;
      const size_t k = size_t(job.ToolCount);
      TToolRec& tool = job.Tools[k];
      TJobToolRunRec& run = job.ToolRuns[k];
      switch (r.Op) {
        case kOpBoxMin:
          // A new box belongs to the next tool, so it closes the one before. The first box finds
          // no tool open and closes nothing.
          if (toolSeen) {
            closeTool();
            toolSeen = false;
            if (job.ToolCount >= kJobToolCapacity) return false;
          }
          if (includeHeaderBoxes) extendXY(r);
          break;
        case kOpBoxMax:
          if (includeHeaderBoxes) extendXY(r);
          break;
        case kOpDraw: {
          extendXY(r);
          // The first line after a move includes the plunge. With a plunge depth of 2, a line of
          // 30 adds 32 to the path.
          if (!penDown) {
            penDown = true;
            tool.PathUsed += tool.PlungeDepth;
            ++run.PlungeCount;
            run.MaxDepth = std::max(run.MaxDepth, float(tool.PlungeDepth));
          }
          tool.PathUsed += float(std::hypot(double(r.X) - last.X, double(r.Y) - last.Y));
          last = TElementRec{0, r.X, r.Y, 0};
          break;
        }
        case kOpMove:
          extendXY(r);
          last = TElementRec{0, r.X, r.Y, 0};
          penDown = false;
          break;
        // The plunge depth is not added here, because the descent is already part of the Z
        // difference: a move leaves the last Z at 0.
        case kOpDraw3D: {
          if (!penDown) {
            penDown = true;
            ++run.PlungeCount;
          }
          const double dx = double(r.X) - last.X, dy = double(r.Y) - last.Y, dz = double(r.Z) - last.Z;
          tool.PathUsed += float(std::sqrt(dx * dx + dy * dy + dz * dz));
          last = r;
          extendXY(r);
          run.MaxDepth = std::max(run.MaxDepth, float(r.Z));
          // Z in the file counts from the material surface, so the clearance height is added. It
          // has to be known by then, which means record 156 must come before the tool's moves.
          job.Extents.Min.Z = std::min(float(job.Extents.Min.Z), r.Z + tool.ClearanceHeight);
          job.Extents.Max.Z = std::max(float(job.Extents.Max.Z), r.Z + tool.ClearanceHeight);
          break;
        }
        case 150:
          tool.ShaftRadius = r.X;
          tool.TipRadius = r.Y;
          tool.FlankAngle = r.Z;
          run.FirstRecord = index;
          toolSeen = true;
          break;
        case 151:
          tool.BallRadius = r.X;
          tool.Colour = uint16_t(ToolRecordColour(r));
          break;
        case 152: SetToolName(tool, NameChars(r)); break;
        // Each further record adds up to 10 characters, until the name reaches 40.
        case 153: SetToolName(tool, (ToolName(tool) + NameChars(r)).substr(0, 40)); break;
        case 155: tool.PlungeFeed = r.Z; break;
        case 156:
          tool.FeedXY = r.X;
          tool.PlungeDepth = r.Y;
          // An override above 0 replaces the clearance height of every tool, and the extents below
          // already use the replaced value.
          tool.ClearanceHeight = clearanceOverride > 0 ? clearanceOverride : r.Z;
          job.Extents.Max.Z = std::max(float(job.Extents.Max.Z), tool.PlungeDepth + tool.ClearanceHeight);
          break;
        case 157: {
          tool.SpindleSpeed = r.X;
          tool.ToolLife = r.Y;
          const double code = std::nearbyint(double(r.Z));
          // A value beyond the int32 range could not be converted, so anything over 1e9 either way
          // counts as 0.
          const int32_t c = code > 1e9 || code < -1e9 ? 0 : int32_t(code);
          // The last two digits are the station: 9012 gives station 12 and also counts as special.
          // The second modulo keeps negative codes in range, so -3 gives 97.
          tool.Station = uint16_t(((c % 100) + 100) % 100);
          if (c >= 9000) ++job.SpecialStationCount;
          toolSeen = true;
          break;
        }
        default: break;
      }
    }
    return true;
  });
  // No further box follows the last tool, so it is closed here.
  if (toolSeen && job.ToolCount < kJobToolCapacity) closeTool();

  // Only a job without extent in both directions counts as empty. A single line from (0, 5) to
  // (40, 5) has no height but passes.
  if (job.Extents.Min.X >= job.Extents.Max.X && job.Extents.Min.Y >= job.Extents.Max.Y) job.JobState = -2;
  // Comes second so that a missing tool outweighs missing extents and the offer below is made.
  if (job.ToolCount == 0) job.JobState = -3;

  if (job.JobState == -3) {
    bool yes = false;
    AskYesNoTwoLines(GetText(841, -39), GetText(1925, -39), yes);
    if (yes) {
      TToolRec& tool = job.Tools[0];
      InitToolRec(tool, uint16_t(LayerColour(0)));
      SetToolName(tool, GetText(9806, -39));
      tool.PlungeDepth = 1.0f;
      tool.ClearanceHeight = 1.0f;
      tool.TipRadius = 0.1f;
      tool.FlankAngle = 10.0f;
      tool.BallRadius = 0;
      tool.ShaftRadius = 2.0f;
      tool.FeedXY = 1.0f;
      tool.PlungeFeed = 0.8f;
      tool.SpindleSpeed = 10000;
      tool.ToolLife = 0;
      tool.Station = 1;
      job.ToolCount = 1;
      int16_t current = 0;
      // JobState returns to 0 only if the user confirms the list, the values are complete and the
      // file has been rewritten. Otherwise it stays -3.
      if (ShowToolList(GetText(540, -39), job.Tools.data(), current, 128, 0) && ToolValuesComplete(tool)) {
        ClosePassDepths(tool, tool.PlungeDepth);
        job.Extents.Max.Z = std::max(float(job.Extents.Max.Z), tool.PlungeDepth + tool.ClearanceHeight);
        if (AddDefaultToolHeader(job)) job.JobState = 0;
      }
    }
  }
  if (job.JobState == -2) ShowError(42);
  WaitMouseRelease();
}

// Counts from StartTool up to the last tool that begins no later than EndRecord, so both have to
// be set before the call.
int16_t CountToolChanges(const TMachineJobRec& job) {
  int16_t changes = 0;
  int previous = -1;
  const int first = std::max<int>(job.StartTool, 1);
  for (int t = first; t <= job.ToolCount && t <= kJobToolCapacity; ++t) {
    if (job.ToolRuns[size_t(t - 1)].FirstRecord > job.EndRecord) break;
    const int station = job.Tools[size_t(t - 1)].Station;
    // The first tool counts unless its station is 0; after that each change of station counts.
    // Stations 1, 1, 3 give 2 changes, and 0, 0, 3 give 1.
    if (previous < 0 ? station != 0 : station != previous) ++changes;
    previous = station;
  }
  return changes;
}

// The tool must be shorter than the clamp's Z zero. Without a clamp position the zero is 0, so any
// tool with a positive length fails. Stations outside 1 to 99 and machines without measuring are
// not tested.
bool CheckToolLength(const TMachineRec& machine, const TToolRec& tool) {
  if (machine.ToolMeasuring == 0) return true;
  if (tool.Station < 1 || tool.Station > 99) return true;
  const TClampPosRec* clamp = MachineClamp(machine, machine.ClampIndex);
  const float zeroZ = clamp ? clamp->Z : 0.0f;
  return StationToolLength(machine, tool.Station) < zeroZ;
}

// Refuses only when there are more than two tools and also more than two changes, so several tools
// sharing a station can pass.
bool CheckGangTools(const TMachineRec& machine, const TMachineJobRec& job, int16_t changes) {
  if (machine.GangOffsetX != 0 && job.ToolCount > 2 && changes > 2) {
    ShowWarning(GetText(609, 16) + "\r\n" + GetText(2325, -39));
    return false;
  }
  return true;
}

// Looks at the number of tools alone: a second tool is refused even if it needs no change.
bool CheckGangToolsStrict(const TMachineRec& machine, const TMachineJobRec& job) {
  if (machine.GangOffsetX != 0 && job.ToolCount > 1) {
    ShowWarning(GetText(609, 16) + "\r\n" + GetText(2325, -39));
    return false;
  }
  return true;
}

// Asks only for type 4 without tool measuring and from two changes on; answering no stops the run.
bool ConfirmToolChanges(const TMachineRec& machine, int16_t changes) {
  if (changes >= 2 && machine.Type == 4 && machine.ToolMeasuring == 0) {
    bool yes = false;
    AskYesNoTwoLines(std::to_string(changes) + " " + GetText(1683, 20),
                     GetText(2716, -39) + "\r\n" + GetText(15, -39), yes);
    return yes;
  }
  return true;
}

bool CheckJobBeforeRun(TMachineRec& machine, TMachineJobRec& job) {
  TMachineRec& m = machine;
  if (!ChecksType(m.Type)) return true;
  // Written as a negated comparison, so a length that is not a number is refused as well.
  // ToolLengthMode 3 skips the test.
  if (m.ToolLengthMode != 3 && !(m.LengthReference > StationToolLength(m, m.ToolInUse))) {
    Beep();
    std::string text = GetText(609, 16);
    for (int16_t n : {1240, 1241, 1593, 1594, 1595, 1596}) text += "\r\n" + GetText(n, -39);
    ShowWarning(text);
    return false;
  }
  if (job.ToolCount == 0) {
    ShowWarning(GetText(1243, -39));
    return false;
  }
  float depth = job.Extents.Max.Z;
  // The extents include the clearance height, which does not count below the surface when the
  // override is on. The deepest cut of any tool is used instead.
  if (m.ClearanceOverrideOn == 'J') {
    depth = 0;
    for (int t = 0; t < job.ToolCount && t < kJobToolCapacity; ++t)
      depth = std::max(depth, job.ToolRuns[size_t(t)].MaxDepth);
  }
  bool allPassed = true;
  for (int t = 0; t < job.ToolCount && t < kJobToolCapacity; ++t)
    allPassed = CheckToolLength(m, job.Tools[size_t(t)]) && allPassed;
  const TClampPosRec* clamp = MachineClamp(m, m.ClampIndex);
  const float zeroZ = clamp ? clamp->Z : 0.0f;
  // With a zero at 60 and a depth of 25 the axis would have to reach 85, too far for a TravelZ of
  // 80. Tools that are too long are reported separately below.
  if (allPassed && zeroZ + depth > m.TravelZ) {
    MachineErrorWord = 0x604;
    ReportMachineError();
    return false;
  }
  if (!allPassed) {
    SignalAttention();
    ShowHelp(7803);
    return false;
  }
  return true;
}

// Kinds 1 and 2 run the job, whole or from a chosen place; 3 and 4 do the same as a preview, and 5
// changes a tool by hand. Other kinds do nothing beyond the analysis for arrays.
void MachineJobCommand(TMachineRec& machine, TMachineJobRec& job, int16_t kind) {
  TMachineRec& m = machine;
  if (m.StepRepeat == 'J') AnalyseJobFile(job, 1, ClearanceOverride(m));
  switch (kind) {
    case 1: {
      ResetJobStart(job);
      const int16_t n = CountToolChanges(job);
      if (!CheckGangTools(m, job, n) || !CheckJobBeforeRun(m, job)) return;
      // With a tool changer the stricter rule applies on top of the first one.
      if (m.ToolChanger == 'J' && !CheckGangToolsStrict(m, job)) return;
      if (!ConfirmToolChanges(m, n)) return;
      ClearDrawingArea();
      if (m.GangOffsetX != 0) WriteStatusLine(1, GetText(2325, -39), 12, 261);
      job.EndRecord = kNoEndRecord;
      RunMachineJob(job, 1, m);
      ClearStatusLine();
      // The run gets the record to change, so it is saved after the run and not before.
      WriteSection(kMachineSection, &m, uint16_t(kMachineRecSize));
      CloseMcgDisplay(m);
      break;
    }
    case 2: {
      if (!StartFromDialog(m, job)) return;
      const int16_t n = CountToolChanges(job);
      if (!CheckGangToolsStrict(m, job) || !CheckJobBeforeRun(m, job) || !ConfirmToolChanges(m, n)) return;
      ClearDrawingArea();
      RunMachineJob(job, 1, m);
      WriteSection(kMachineSection, &m, uint16_t(kMachineRecSize));
      CloseMcgDisplay(m);
      break;
    }
    case 3: {
      const char preview = m.Preview;
      m.Preview = 'J';
      // ResetJobStart overwrites the chosen start position, so the whole job record is put back
      // after the preview.
      const TMachineJobRec saved = job;
      ResetJobStart(job);
      job.EndRecord = kNoEndRecord;
      RunMachineJob(job, 0, m);
      job = saved;
      m.Preview = preview;
      break;
    }
    case 4: {
      if (!StartFromDialog(m, job)) return;
      const char preview = m.Preview;
      // JobMove draws only while Preview is 'J', so it is forced for this run. The user's setting
      // is restored afterwards and the forced value is not written to the settings.
      m.Preview = 'J';
      RunMachineJob(job, 0, m);
      m.Preview = preview;
      break;
    }
    case 5:
      switch (m.Type) {
        case 0: case 2: case 5: case 6: case 7: ManualToolChange(job, m, true, true); break;
        case 4: ManualToolChangeVav(job, m, true); break;
        case 8: case 9: case 10: SetSpindleStation(m); break;
        // An unknown type leaves at once, without saving the machine record.
        default: return;
      }
      WriteSection(kMachineSection, &m, uint16_t(kMachineRecSize));
      break;
    default: break;
  }
}

}  // namespace zarn
