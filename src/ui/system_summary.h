// A short description of the computer: maker and model, processor, memory,
// graphics adapter and, when a performance assessment file of the Windows
// kind is kept in its data-store folder, its scores. On this system the
// machine's own data come from /sys, /proc and uname where the assessment
// file names none. Shown by command 1090 and written into the session log
// at every start.
#pragma once

#include <string>
#include <vector>

namespace zarn {

struct TSystemSummary {
  std::string AssessmentDate, AssessmentVersion, CommandLine;
  std::string SystemScore, MemoryScore, CpuScore, VideoEncodeScore, GraphicsScore, GamingScore,
      DiskScore;
  std::string Manufacturer, ProductName, SystemVersion;
  std::string ProcessorName, TotalMemory, AvailableMemory, GraphicsAdapter;
};

// Where the summary is read from (tests point them at fixtures).
struct TSystemSources {
  std::string AssessmentFolder;  // with its trailing separator
  std::string ProcFolder = "/proc/";
  std::string SysFolder = "/sys/";
};
TSystemSources DefaultSystemSources();

// The newest assessment file name of a list (the greatest first 23
// characters); empty when there is none.
std::string NewestAssessmentName(const std::vector<std::string>& names);
// "05.01.2012 08:15h" from a name beginning "2012-01-05 08.15.30.123".
std::string AssessmentDateOfName(const std::string& name);
// Takes the fields of the assessment text (the low bytes of its UTF-16).
void ParseAssessment(const std::string& text, TSystemSummary& summary);

void ReadSystemSummaryFrom(const TSystemSources& sources, TSystemSummary& summary);
void ReadSystemSummary(TSystemSummary& summary);
// The session-log lines of a summary (number 1090 each).
std::vector<std::string> SystemSummaryLogLines(const TSystemSummary& summary);
void LogSystemSummary();
void ShowSystemSummary();

}  // namespace zarn
