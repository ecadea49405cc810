// The 2D job of a sign as the real program writes it, byte for byte: "Hallo"
// engraved, a rectangle cut out and one pocketed, exported as a DIN/ISO
// program. The reference was written by the program before the mends of
// its write paths for a full disk, which must not change a byte of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/build_paths.h"
#include "support/element_file_io.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Click;
using testing::Idle;

// A closed rectangle whose first record carries the machining tag in Z.
testing::Records Tagged(float x0, float y0, float x1, float y1, float tag) {
  testing::Records r = testing::Square(x0, y0, x1, y1);
  r[0].Z = tag;
  return r;
}

// The line of the export's date and time made the same in every program.
std::string WithoutExportTime(std::string nc) {
  const size_t at = nc.find("(Export ");
  if (at == std::string::npos) return nc;
  return nc.replace(at, nc.find('\n', at) - at, "(Export)");
}

TEST(SignJobOutputRun, EngravedPocketedAndCutOutWritesTheProgramOfBefore) {
  const testing::ScriptedRun run("signjobnc");
  // Layer 4 (the end mill 2 mm): a rectangle cut out outside (tag -2) and
  // one tagged with property 2, the pocket.
  testing::PutRecords((run.home / "Layer4.TMP").string(),
                      testing::Joined({Tagged(20, 20, 60, 50, -2), Tagged(65, 20, 95, 45, -1002)}));
  std::ofstream(run.home / "EIGENSCH.TMP", std::ios::binary) << "#000002\r\nTASCHE \r\n";

  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // Text menu, "Text": the sign editor, "Hallo" typed, the editor left.
      Click("139 10", 5) + Click("172 28", 30) + "text \"Hallo\"\n" + Idle(20) + "key Esc\n" +
      Idle(10) + "key B\n" + Idle(30) +
      // Output menu, "Machining output" (the job is built first), the
      // layer panel's Export, DIN/ISO, OK for the dialect, the name JOB.
      Click("310 10", 5) + Click("368 96", 0) + "settle 100\n" + Click("590 25", 0) +
      "settle 50\n" + Click("720 104", 0) + "settle 50\n" + Click("625 335", 40) +
      "text \"JOB\"\n" + Idle(20) + "key Enter\n" + "settle 100\n" + "key Esc\n" + Idle(30) +
      "close\n";
  EXPECT_EQ(run.Run(script), 0);

  const std::string nc = testing::ReadWholeFile(run.home / "JOB.TXT");
  const std::string before = testing::ReadWholeFile(
      fs::path(testing::kFixturesFolder) / "nc" / "sign_job_din_iso.txt");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(WithoutExportTime(nc), WithoutExportTime(before));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
