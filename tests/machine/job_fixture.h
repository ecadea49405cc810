// The frame of the job-run tests: job files made of tool blocks, the texts
// the run, the tool change and the jog window show, and a reading of the
// program file the DIN/ISO machine driver writes, as the moves it holds.
#pragma once

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "foundation/record_defaults.h"
#include "machine/job_prepare.h"
#include "machine/job_run.h"
#include "machine/machine_job.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/paced_input.h"

namespace zarn::testing {

struct JobToolValues {
  float plunge = 1;
  uint16_t station = 1;
  float spindle = 12000;
};

inline TToolRec JobToolRec(const JobToolValues& v) {
  TToolRec t{};
  InitToolRec(t, 0);
  t.PlungeDepth = v.plunge;
  t.Station = v.station;
  t.SpindleSpeed = v.spindle;
  t.TipRadius = 0.1f;
  t.FeedXY = 1.2f;
  t.PlungeFeed = 0.6f;
  t.ClearanceHeight = 1;
  return t;
}

// A tool block: the 12 header records, the path, the closing op 9.
inline Records ToolBlock(const TToolRec& tool, const Records& path) {
  TElementFileHeader h{};
  BuildElementFileHeader(0, tool, h, 0);
  Records out(h.Records, h.Records + 12);
  out.insert(out.end(), path.begin(), path.end());
  out.push_back(h.Records[12]);
  return out;
}

inline Records Join(std::initializer_list<Records> parts) {
  Records out;
  for (const Records& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A move of an NC program in machine coordinates (Z positive downwards).
struct NcMove {
  bool feed;
  float x, y, z;
};

// The G0 and G1 lines of a DIN/ISO program of variant 0 with the modal
// position they reach.
inline std::vector<NcMove> ProgramMoves(const std::string& text) {
  std::vector<NcMove> out;
  std::istringstream in(text);
  std::string line;
  float x = 0, y = 0, z = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string w;
    bool g0 = false, g1 = false;
    while (words >> w) {
      if (w == "G0") g0 = true;
      else if (w == "G1") g1 = true;
      else if (w.size() > 1 && (w[0] == 'X' || w[0] == 'Y' || w[0] == 'Z')) {
        const float v = std::strtof(w.c_str() + 1, nullptr);
        if (w[0] == 'X') x = v;
        else if (w[0] == 'Y') y = v;
        else z = -v;
      }
    }
    if (g0 || g1) out.push_back({g1, x, y, z});
  }
  return out;
}

inline std::vector<NcMove> FeedsOf(const std::vector<NcMove>& moves) {
  std::vector<NcMove> out;
  for (const NcMove& m : moves)
    if (m.feed) out.push_back(m);
  return out;
}

class JobRunTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    WriteJobTexts();
    rec_.ClampIndex = 1;
    TClampPosRec& clamp = *MachineClamp(rec_, 1);
    clamp.X = clamp.Y = clamp.Z = 0;
    clamp.CentreX = clamp.CentreY = 'N';
    rec_.ClearanceOverrideOn = 'J';
    rec_.ClearanceOverride = 1;
    rec_.ToolMeasuring = 0;
    rec_.StationInSpindle = 1;
    rec_.SpindleControl = 'J';
    rec_.ParkAtEnd = 'N';
  }
  // The texts of the run and its windows, in a text file of their own.
    void WriteJobTexts() {
    CloseTextFile();
    WriteFile(kTextFileName, MakeTextFile({{15, "Go on?"},
                                           {29, "Stop?"},
                                           {42, "No data!"},
                                           {58, "Invalid values or data!"},
                                           {759, "Waiting for the machine"},
                                           {821, "Change the tool by hand:"},
                                           {822, "insert the tool of station "},
                                           {823, "and confirm."},
                                           {824, "Tool of station"},
                                           {825, ": jog down"},
                                           {835, "Serial link fault no."},
                                           {836, "The job leaves the travel:"},
                                           {855, "Take them as they were?"},
                                           {877, "travel"},
                                           {1104, "Start the next run?"},
                                           {1209, "Park now?"},
                                           {1784, "Tool change"},
                                           {5400, "No station for the tool:"},
                                           {5401, "The job file stays as it was."}},
                                          6000));
    OpenTextFile();
  }
  void TearDown() override {
    FreeJobTables(job_);
    DriverTest::TearDown();
  }
  // The records as the job file, analysed as the machine window does.
  void PrepareJob(const Records& records) {
    PutRecords("JOB.VEK", records);
    job_.JobFile = "JOB.VEK";
    AnalyseJobFile(job_, 0, ClearanceOverride(rec_));
  }
  // The DIN/ISO machine driver writing variant 0 into JOB.NC.
  void UseDinMachine() {
    rec_.Type = 3;
    rec_.DinVariant = 0;
    SetMachineFileName(rec_, "JOB.NC");
    rec_.ParkX = rec_.ParkY = 0;
    rec_.ParkZ = 4;
  }
  TMachineJobRec job_;
};

}  // namespace zarn::testing
