// The readers of outside relief files on damaged bytes: seeds of every
// format, mutated by byte flips, cuts and insertions. Nothing may crash or
// read out of bounds (the test build runs under the address sanitizer),
// and the unpacker's file always has the size its header gives.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "relief/model/files/grey_pictures.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_commands.h"
#include "relief/model/files/relief_exchange.h"
#include "relief/model/relief_fixture.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

std::string Mutated(const std::string& seed, std::mt19937& random) {
  std::string s = seed;
  const int edits = 1 + int(random() % 6);
  for (int i = 0; i < edits && !s.empty(); ++i) {
    const size_t at = random() % s.size();
    switch (random() % 4) {
      case 0: s[at] = char(random()); break;
      case 1: s[at] = char(s[at] ^ (1 << (random() % 8))); break;
      case 2: s.resize(at); break;
      default: s.insert(at, 1 + random() % 8, char(random())); break;
    }
  }
  return s;
}

class HostileReliefFilesTest : public testing::ReliefFixture {
 protected:
  void SetUp() override {
    ReliefFixture::SetUp();
    UseReliefFileTexts();
    ResetReliefFileRoutines();
    ReliefFileRoutines().SetViewAndRedraw = [](const std::string&, const TBoxRec&, uint8_t) {};
    ReliefFileRoutines().UpdateWindowTitle = [] {};
    SilentMode = 1;
  }
  void TearDown() override {
    SilentMode = 0;
    ResetReliefFileRoutines();
    ReliefFixture::TearDown();
  }
};

TEST_F(HostileReliefFilesTest, DamagedFilesOfEveryFormatAreReadSafely) {
  TReliefHeader h = PlateHeader();
  h.CellY = h.CellX;  // square cells: the LANG export asks nothing
  WriteRelief("plate.tmr", h, {{10, 12, 12, 12, 300}, {10, 12, 12, 12, 300}, {-40, -40, -40, -40, -40}});
  PackRelief(Path("plate.tmr"), Path("seed.zrp"));
  WriteRlfFile(Path("plate.tmr"), Path("seed.rlf"));
  WriteTiffRelief(Path("plate.tmr"), Path("seed.tif"));
  ReliefToRaw(Path("plate.tmr"), Path("seed.raw"));
  const std::vector<std::string> seeds = {ReadFile("seed.zrp"), ReadFile("seed.rlf"),
                                          ReadFile("seed.tif"), ReadFile("seed.raw")};
  std::mt19937 random(75);
  for (int round = 0; round < 400; ++round) {
    const std::string bytes = Mutated(seeds[size_t(round) % seeds.size()], random);
    WriteFile("IN.ZRP", bytes);
    DeleteFileIfExists(Path("out.tmr"));
    UnpackPackedRelief(Path("IN.ZRP"), Path("out.tmr"));
    if (Exists("out.tmr")) {
      const TReliefHeader h = HeaderOf("out.tmr");
      EXPECT_EQ(ReadFile("out.tmr").size(), 128u + 2u * h.Rows * h.Columns) << round;
    }
    OpenReliefFile(Path("IN.ZRP"));
    int16_t status = 0;
    ReadTiffRelief(Path("IN.ZRP"), Path("tiff.tmr"), "t", status);
    RawToRelief(Path("IN.ZRP"), Path("raw.tmr"), "r", true);
    ReadRlfFile(Path("IN.ZRP"), Path("rlf.tmr"));
    ReadBffFile(Path("IN.ZRP"), "b");
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
