/*
 * Checks how a system summary is filled from assessment XML files or, when there are none, from
 * proc and sys files, and how it is turned into log lines. A fixture makes the three source
 * folders inside a temporary program folder, the tests write their input there, and
 * ReadSystemSummaryFrom fills a TSystemSummary that SystemSummaryLogLines then formats. The last
 * test calls the name and date helpers directly and needs no files.
 */
#include "ui/system_summary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// UTF-16 little-endian bytes of an ASCII text.
std::string Wide(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    // Low byte first: "<W" becomes 3C 00 57 00. No byte order mark is put in front.
    out += '\0';
  }
  return out;
}

// Version and Size each occur twice, so a field has to be found by its surroundings: 8192 and 4096
// differ only in the enclosing tag. Some values stand in CDATA and others are bare because they
// are expected to read differently.
constexpr const char* kAssessment =
    "<WinSAT><Version>2.1 Build 7600</Version><CmdLine><![CDATA[winsat formal]]></CmdLine>"
    "<WinSPR><SystemScore>5.9</SystemScore><MemoryScore>7.1</MemoryScore><CpuScore>7.2</CpuScore>"
    "<VideoEncodeScore></VideoEncodeScore><GraphicsScore>5.9</GraphicsScore>"
    "<GamingScore>6.0</GamingScore><DiskScore>5.9</DiskScore></WinSPR>"
    "<System><Manufacturer>Plain Maker</Manufacturer><ProductName><![CDATA[Box 7]]></ProductName>"
    "<Version><![CDATA[1.0]]></Version></System><Processor><ProcessorName>Fast CPU</ProcessorName>"
    "</Processor><TotalPhysical><Size>8192</Size></TotalPhysical><AvailablePhysical><Size>4096"
    "</Size></AvailablePhysical><Graphics><AdapterDescription>Card</AdapterDescription></Graphics>"
    "</WinSAT>";

class SystemSummaryTest : public testing::TempProgramFolder {
 protected:
  TSystemSources Sources() {
    std::filesystem::create_directories(Path("store"));
    std::filesystem::create_directories(Path("proc"));
    std::filesystem::create_directories(Path("sys/class/dmi/id"));
    TSystemSources s;
    s.AssessmentFolder = Path("store") + "/";
    s.ProcFolder = Path("proc") + "/";
    s.SysFolder = Path("sys") + "/";
    return s;
  }
};

TEST_F(SystemSummaryTest, TheNewestAssessmentIsReadAndItsFieldsTaken) {
  const TSystemSources sources = Sources();
  // The older file is the one marked Recent, so the date at the front of the name has to decide; a
  // choice by that word would give version "old".
  WriteFile("store/2011-03-01 10.00.00.000 Formal.Assessment (Recent).WinSAT.xml",
            Wide("<WinSAT><Version>old</Version></WinSAT>"));
  WriteFile("store/2012-01-05 08.15.30.123 Formal.Assessment (Initial).WinSAT.xml",
            Wide(kAssessment));
  TSystemSummary s;
  ReadSystemSummaryFrom(sources, s);
  EXPECT_EQ(s.AssessmentDate, "05.01.2012 08:15h");
  // Of "2.1 Build 7600" only the part before "Build" is left, with its blank.
  EXPECT_EQ(s.AssessmentVersion, "2.1 ");
  EXPECT_EQ(s.CommandLine, "winsat formal");
  EXPECT_EQ(s.SystemScore, "5.9");
  EXPECT_EQ(s.VideoEncodeScore, "");   // an empty pair
  EXPECT_EQ(s.Manufacturer, "");       // no CDATA part
  EXPECT_EQ(s.ProductName, "Box 7");
  EXPECT_EQ(s.ProcessorName, "Fast CPU");
  EXPECT_EQ(s.AvailableMemory, "4096");
  EXPECT_EQ(s.GraphicsAdapter, "Card");
  const std::vector<std::string> log = SystemSummaryLogLines(s);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "Fast CPU  RAM: 4096 / 8192  Grafik: Card");
  EXPECT_EQ(log[3], "System: 5.9  Memory: 7.1  CPU: 7.2  Grafik: 5.9  Disk: 5.9");
}

TEST_F(SystemSummaryTest, WithoutAssessmentTheSystemsOwnDataAreUsed) {
  const TSystemSources sources = Sources();
  WriteFile("sys/class/dmi/id/sys_vendor", "Maker Ltd\n");
  WriteFile("sys/class/dmi/id/product_name", "Workstation\n");
  WriteFile("proc/cpuinfo", "processor\t: 0\nmodel name\t: Some CPU @ 3GHz\n");
  WriteFile("proc/meminfo", "MemTotal:       16318012 kB\nMemAvailable:    8159006 kB\n");
  TSystemSummary s;
  ReadSystemSummaryFrom(sources, s);
  EXPECT_EQ(s.AssessmentDate, "");
  EXPECT_EQ(s.Manufacturer, "Maker Ltd");
  EXPECT_EQ(s.ProductName, "Workstation");
  EXPECT_EQ(s.ProcessorName, "Some CPU @ 3GHz");
  // Kilobytes are divided by 1024 and cut, not rounded: 16318012 / 1024 is about 15935.6 and gives
  // 15935.
  EXPECT_EQ(s.TotalMemory, "15935 MB");
  EXPECT_EQ(s.AvailableMemory, "7967 MB");
  const std::vector<std::string> log = SystemSummaryLogLines(s);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "Maker Ltd Workstation ");
  EXPECT_EQ(log[2], "Kein Windows Leistungsindex");
}

TEST(SystemSummary, NamesAndDates) {
  // "short.xml" sorts behind both dated names, so a plain text maximum would pick it; names too
  // short for a date must be passed over.
  EXPECT_EQ(NewestAssessmentName({"2011-03-01 10.00.00.000 a.xml", "2012-01-05 08.15.30.123 b.xml",
                                  "short.xml"}),
            "2012-01-05 08.15.30.123 b.xml");
  EXPECT_EQ(NewestAssessmentName({"x.xml"}), "");
  EXPECT_EQ(AssessmentDateOfName("2012-01-05 08.15.30.123"), "05.01.2012 08:15h");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
