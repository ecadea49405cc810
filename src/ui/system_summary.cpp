/*
 * Fills a TSystemSummary with strings that describe the computer and hands it on either as log
 * lines or as a window that stays until a key or click. Reading runs in two stages: the record is
 * emptied and filled from the newest assessment file, then fields still empty are taken from the
 * running system. An empty string therefore means "not found yet", which is why the helpers return
 * empty strings instead of reporting errors. Sources come in through TSystemSources, so the same
 * path runs on other folders.
 */
#include "ui/system_summary.h"

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "foundation/checked_files.h"
#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/platform_helpers.h"
#include "foundation/software_cursor.h"
#include "foundation/texts.h"
#include "ui/own_windows.h"
#include "ui/picture_files.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

constexpr size_t kFieldMax = 255;
constexpr size_t kNamePrefix = 23;
constexpr int kMaxAssessmentNames = 10000;
constexpr const char* kRecentSuffix = " Formal.Assessment (Recent).WinSAT.xml";
constexpr const char* kInitialSuffix = " Formal.Assessment (Initial).WinSAT.xml";

std::string Capped(std::string s) {
  if (s.size() > kFieldMax) s.resize(kFieldMax);
  return s;
}

std::string Trimmed(std::string s) {
  // The back also loses CR and LF, which a line from a CR LF file would still carry; the front
  // loses blanks and tabs.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' ||
                        s.back() == '\r'))
    s.pop_back();
  size_t start = 0;
  while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
  return s.substr(start);
}

// The value between the first opening and the first closing tag.
std::string Field(const std::string& text, const std::string& tag) {
  // The tag must match exactly, so an element written with attributes is not found.
  const size_t open = text.find("<" + tag + ">");
  const size_t close = text.find("</" + tag + ">");
  if (open == std::string::npos || close == std::string::npos) return {};
  // The 2 stands for the angle brackets. In "<Size>8 GB</Size>" the value starts at 0 + 4 + 2 = 6
  // and the closing tag is at 10, which gives 4 characters.
  const size_t start = open + tag.size() + 2;
  // A closing tag ahead of the opening one would make the unsigned length below wrap round to a
  // huge number.
  if (close < start) return {};
  return Capped(text.substr(start, close - start));
}

// The part of a value inside CDATA[ ... ]], empty without one.
std::string CData(const std::string& value) {
  const size_t open = value.find("CDATA[");
  if (open == std::string::npos) return {};
  const size_t start = open + 6;
  const size_t close = value.find("]]", start);
  if (close == std::string::npos) return {};
  return value.substr(start, close - start);
}

// The first line of a small text file, trimmed; empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  return Capped(Trimmed(line));
}

// The value of the first "key : value" line of a file of such lines.
std::string KeyedValue(const std::string& path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  int lines = 0;
  // The line limit ends the loop even on a file that never stops delivering lines.
  while (in && std::getline(in, line) && ++lines < 100000) {
    // The key is compared with the start of the line, and whatever stands between it and the colon
    // is skipped, such as the tabs /proc/cpuinfo pads with.
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t colon = line.find(':', key.size());
    if (colon == std::string::npos) continue;
    return Capped(Trimmed(line.substr(colon + 1)));
  }
  return {};
}

// "16318012 kB" as "15935 MB".
std::string Megabytes(const std::string& kb) {
  try {
    // stoll stops at the first character that is no digit, so " kB" needs no removal; 16318012 /
    // 1024 is cut down to 15935. Empty or non-numeric text throws and ends as an empty string.
    const long long value = std::stoll(kb);
    return value >= 0 ? std::to_string(value / 1024) + " MB" : std::string();
  } catch (...) {
    return {};
  }
}

std::string GraphicsFromSys(const std::string& sys) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> cards;
  // With the error code a missing or unreadable folder ends the loop instead of throwing.
  for (fs::directory_iterator it(sys + "class/drm", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Names with a hyphen, such as "card0-HDMI-A-1", are the connectors of a card and not cards
    // themselves.
    if (name.rfind("card", 0) == 0 && name.find('-') == std::string::npos) cards.push_back(name);
  }
  // A directory is listed in no fixed order; sorting makes the choice of card the same on each
  // run.
  std::sort(cards.begin(), cards.end());
  for (const std::string& card : cards) {
    const std::string device = sys + "class/drm/" + card + "/device/";
    std::string driver;
    std::ifstream uevent(device + "uevent");
    std::string line;
    while (uevent && std::getline(uevent, line))
      if (line.rfind("DRIVER=", 0) == 0) driver = Trimmed(line.substr(7));
    const std::string vendor = FirstLine(device + "vendor"), id = FirstLine(device + "device");
    std::string text = driver;
    if (!vendor.empty() && !id.empty()) {
      // The ids lose their "0x": driver "i915" with vendor "0x8086" and device "0x3e92" becomes
      // "i915 (8086:3e92)".
      auto hex = [](const std::string& s) { return s.rfind("0x", 0) == 0 ? s.substr(2) : s; };
      text += (text.empty() ? "" : " ") + std::string("(") + hex(vendor) + ":" + hex(id) + ")";
    }
    // The first card with a driver name or both ids wins; a card giving neither is passed over.
    if (!text.empty()) return Capped(text);
  }
  return {};
}

void ReadAssessment(const std::string& folder, TSystemSummary& s) {
  if (folder.empty() || !DirExists(folder)) return;
  std::vector<std::string> names;
  TSearchRec rec;
  for (int32_t r = SearchFirst(folder + "*.xml", kAttrSystem | kAttrArchive, rec);
       r == 0 && int(names.size()) < kMaxAssessmentNames; r = SearchNext(rec))
    names.push_back(rec.name);
  SearchClose(rec);
  const std::string newest = NewestAssessmentName(names);
  if (newest.empty()) return;
  s.AssessmentDate = AssessmentDateOfName(newest);
  // The newest name may belong to another report of the same run, so the wanted name is rebuilt
  // from the shared time stamp: first the recent form, then the initial one.
  std::string file = folder + newest.substr(0, kNamePrefix) + kRecentSuffix;
  if (!IsFilePresent(file)) {
    file = folder + newest.substr(0, kNamePrefix) + kInitialSuffix;
    if (!IsFilePresent(file)) {
      // The date also serves as the sign that an assessment exists, so it must not stay set when
      // neither file is there.
      s.AssessmentDate.clear();
      return;
    }
  }
  TFileVar f;
  Assign(f, file);
  if (!ResetTX(f)) return;
  std::u16string wide;
  ReadLnU(f, wide);
  Close(f);
  std::string text;
  for (size_t i = 0; i < wide.size(); i += 2) text += char(wide[i] & 0xFF);
  ParseAssessment(text, s);
}

}  // namespace

TSystemSources DefaultSystemSources() {
  TSystemSources s;
  std::string windows = GetWindowsFolder();
  // The separator is added just where it is missing; an empty folder stays empty and the path
  // below becomes a relative one.
  if (!windows.empty() && windows.back() != '/') windows += '/';
  s.AssessmentFolder = windows + "Performance/WinSAT/DataStore/";
  return s;
}

std::string NewestAssessmentName(const std::vector<std::string>& names) {
  std::string best, bestKey;
  for (const std::string& name : names) {
    // The stamp runs from year down to milliseconds in fixed widths, so comparing it as text
    // compares the times. Shorter names are skipped, and of equal stamps the first in the list
    // stays.
    const std::string key = name.substr(0, kNamePrefix);
    if (key.size() < kNamePrefix) continue;
    if (best.empty() || key > bestKey) {
      best = name;
      bestKey = key;
    }
  }
  return best;
}

std::string AssessmentDateOfName(const std::string& name) {
  // The last piece taken is the minutes at positions 14 and 15, so 16 characters are enough.
  // Whether they are digits is not checked.
  if (name.size() < 16) return {};
  return name.substr(8, 2) + "." + name.substr(5, 2) + "." + name.substr(0, 4) + " " +
         name.substr(11, 2) + ":" + name.substr(14, 2) + "h";
}

void ParseAssessment(const std::string& text, TSystemSummary& s) {
  std::string work = text;
  // Drops all text before the tag, so that Field, which takes the first match, finds the one in
  // this section. "Version" and "Size" are each read from two sections and depend on this. The
  // calls must follow the order of the sections in the text, since what was cut away cannot be
  // searched again; a missing section leaves the text as it was and its fields untouched.
  auto section = [&work](const char* tag) {
    const size_t at = work.find(tag);
    if (at == std::string::npos) return false;
    work = work.substr(at);
    return true;
  };
  if (section("<WinSAT>")) {
    s.AssessmentVersion = Field(work, "Version");
    const size_t build = s.AssessmentVersion.find("Build");
    // Keeps what stands before "Build", including a blank there: "2.1 Build-7" becomes "2.1 ".
    if (build != std::string::npos) s.AssessmentVersion.resize(build);
    s.CommandLine = CData(Field(work, "CmdLine"));
  }
  if (section("<WinSPR>")) {
    s.SystemScore = Field(work, "SystemScore");
    s.MemoryScore = Field(work, "MemoryScore");
    s.CpuScore = Field(work, "CpuScore");
    s.VideoEncodeScore = Field(work, "VideoEncodeScore");
    s.GraphicsScore = Field(work, "GraphicsScore");
    s.GamingScore = Field(work, "GamingScore");
    s.DiskScore = Field(work, "DiskScore");
  }
  if (section("<System>")) {
    s.Manufacturer = CData(Field(work, "Manufacturer"));
    s.ProductName = CData(Field(work, "ProductName"));
    s.SystemVersion = CData(Field(work, "Version"));
  }
  if (section("<Processor>")) s.ProcessorName = Field(work, "ProcessorName");
  if (section("<TotalPhysical>")) s.TotalMemory = Field(work, "Size");
  if (section("<AvailablePhysical>")) s.AvailableMemory = Field(work, "Size");
  if (section("<Graphics>")) s.GraphicsAdapter = Field(work, "AdapterDescription");
}

void ReadSystemSummaryFrom(const TSystemSources& sources, TSystemSummary& s) {
  // Clears values of an earlier reading, which would otherwise pass for found ones and block the
  // fallbacks below.
  s = TSystemSummary{};
  ReadAssessment(sources.AssessmentFolder, s);
  // What the assessment does not name comes from the running system.
  const std::string dmi = sources.SysFolder + "class/dmi/id/";
  // The three fields are replaced as a group, so that a maker from one source is not paired with a
  // model from the other.
  if (s.Manufacturer.empty() && s.ProductName.empty() && s.SystemVersion.empty()) {
    s.Manufacturer = FirstLine(dmi + "sys_vendor");
    s.ProductName = FirstLine(dmi + "product_name");
    s.SystemVersion = FirstLine(dmi + "product_version");
  }
  // The version is not asked here: a version alone does not name a machine, so kernel name,
  // release and architecture then stand in as the product.
  if (s.Manufacturer.empty() && s.ProductName.empty()) {
    struct utsname u {};
    if (::uname(&u) == 0)
      s.ProductName = Capped(std::string(u.sysname) + " " + u.release + " " + u.machine);
  }
  if (s.ProcessorName.empty()) {
    s.ProcessorName = KeyedValue(sources.ProcFolder + "cpuinfo", "model name");
    // Some processors have no "model name" line in cpuinfo; the "Hardware" line is the second
    // choice.
    if (s.ProcessorName.empty()) s.ProcessorName = KeyedValue(sources.ProcFolder + "cpuinfo", "Hardware");
  }
  // A size from the assessment is kept as written there; just the /proc value goes through the
  // conversion to MB.
  if (s.TotalMemory.empty())
    s.TotalMemory = Megabytes(KeyedValue(sources.ProcFolder + "meminfo", "MemTotal"));
  if (s.AvailableMemory.empty())
    s.AvailableMemory = Megabytes(KeyedValue(sources.ProcFolder + "meminfo", "MemAvailable"));
  if (s.GraphicsAdapter.empty()) s.GraphicsAdapter = GraphicsFromSys(sources.SysFolder);
}

void ReadSystemSummary(TSystemSummary& summary) {
  ReadSystemSummaryFrom(DefaultSystemSources(), summary);
}

std::vector<std::string> SystemSummaryLogLines(const TSystemSummary& s) {
  std::vector<std::string> lines;
  lines.push_back(s.Manufacturer + " " + s.ProductName + " " + s.SystemVersion);
  lines.push_back(s.ProcessorName + "  RAM: " + s.AvailableMemory + " / " + s.TotalMemory +
                  "  Grafik: " + s.GraphicsAdapter);
  if (!s.AssessmentDate.empty()) {
    lines.push_back("Windows Leistungsindex: " + s.AssessmentVersion);
    lines.push_back("System: " + s.SystemScore + "  Memory: " + s.MemoryScore + "  CPU: " +
                    s.CpuScore + "  Grafik: " + s.GraphicsScore + "  Disk: " + s.DiskScore);
  } else {
    lines.push_back("Kein Windows Leistungsindex");
  }
  return lines;
}

void LogSystemSummary() {
  TSystemSummary s;
  ReadSystemSummary(s);
  for (const std::string& line : SystemSummaryLogLines(s)) AppendLogLine(1090, line);
}

void ShowSystemSummary() {
  TSystemSummary s;
  ReadSystemSummary(s);
  TWindowRec w;
  // Centres the 464 pixel wide window and rounds its left edge down to a multiple of 8. With a
  // last column of 1023 this is 511 - 232 = 279, hence 272, and the right edge is 736. On a narrow
  // screen the result may be negative and is set to 0.
  w.X1 = int16_t(((ScreenLastColumn / 2 - 232) / 8) * 8);
  if (w.X1 < 0) w.X1 = 0;
  w.X2 = int16_t(w.X1 + 464);
  w.Y1 = int16_t(ScreenTop + 16);
  w.Y2 = int16_t(w.Y1 + 287);
  w.Rows = 18;
  HideCursor();
  OpenWindow(w);
  const std::string index = GetText(9921, -39);
  DrawCaptionPanel(w.X1, w.Y1, w.X2, w.Y2, index + "  " + s.AssessmentDate);
  // The picture is the background and has to be drawn before the texts, which would otherwise be
  // covered.
  ShowArchivePictureInRect(kPictureArchive, "WindowsLeistungsindex.gif", int16_t(w.X1 + 3),
                           int16_t(w.Y1 + 27), 458, 259);
  WaitMouseRelease();
  const int32_t x0 = w.X1 + 16;
  SetTransparentText(true);
  // Both helpers set the colour on each call, so no line depends on the colour the one before it
  // left.
  auto ui = [](int32_t x, int32_t y, const std::string& t, uint32_t rgb) {
    SetColorRGB(rgb);
    OutTextArial(x, y, t);
  };
  auto fixed = [](int32_t x, int32_t y, const std::string& t, uint32_t rgb) {
    SetColorRGB(rgb);
    OutTextXY(x, y, t);
  };
  constexpr uint32_t kBlack = 0x000000, kBlue = 0x800000;
  ui(x0, w.Y1 + 40, s.Manufacturer + " " + s.ProductName + " " + s.SystemVersion, kBlack);
  // The labels are blank-padded so that the values line up in the fixed font.
  fixed(x0, w.Y1 + 56, GetText(9922, 11) + s.ProcessorName, kBlack);
  fixed(x0, w.Y1 + 72, GetText(9923, 11) + s.AvailableMemory + " / " + s.TotalMemory, kBlack);
  fixed(x0, w.Y1 + 88, GetText(9924, 11) + s.GraphicsAdapter, kBlack);
  ui(x0, w.Y1 + 120, index + ": " + s.AssessmentVersion, kBlue);
  // The text numbers do not follow the order of the rows, so each is paired with its value. The
  // pointers refer to the local summary, which outlives the table.
  const std::pair<int16_t, const std::string*> scores[] = {
      {9926, &s.SystemScore}, {9925, &s.MemoryScore},   {9927, &s.CpuScore},
      {9928, &s.VideoEncodeScore}, {9929, &s.GraphicsScore}, {9930, &s.GamingScore},
      {9931, &s.DiskScore}};
  // Seven rows of 16 pixels run from 136 to 232 below the window's top, clear of the closing line
  // at 264.
  int32_t y = w.Y1 + 136;
  for (const auto& [label, value] : scores) {
    fixed(x0 + 24, y, GetText(label, 12) + *value, kBlue);
    y += 16;
  }
  ui(x0, w.Y1 + 264, GetText(9932, -39), kBlack);
  // Ends the transparent writing set above before the window waits, so that later drawing does not
  // inherit it.
  ResetWriteMode();
  WaitKeyOrClick();
  CloseWindow(w);
  WaitMouseRelease();
}

}  // namespace zarn
