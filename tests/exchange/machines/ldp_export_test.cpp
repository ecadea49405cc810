#include "exchange/machines/ldp_export.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "machining/toolpath_header.h"
#include "support/element_file_io.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Draw;
using testing::Draw3D;
using testing::Move;
using testing::PutRecords;
using testing::Records;

int32_t I32(const std::string& b, size_t at) {
  return int32_t(LoadUInt32LE(reinterpret_cast<const uint8_t*>(b.data()) + at));
}
int16_t I16(const std::string& b, size_t at) {
  return int16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
float F32(const std::string& b, size_t at) {
  return LoadFloatLE(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// The 12 header records of a tool block and its closing op-9 record.
Records Header(uint16_t station) {
  TToolRec tool{};
  InitToolRec(tool, 0);
  tool.Station = station;
  tool.ShaftRadius = 3;
  tool.TipRadius = 0.1f;
  tool.FlankAngle = 30;
  tool.FeedXY = 2;
  tool.PlungeDepth = 0.5f;
  tool.ClearanceHeight = 2;
  tool.SpindleSpeed = 24000;
  tool.PlungeFeed = 0.5f;
  tool.Name[0] = 6;
  std::memcpy(tool.Name + 1, "Cutter", 6);
  TElementFileHeader h;
  BuildElementFileHeader(station, tool, h, KindBits(7.0f));
  return Records(h.Records, h.Records + 13);
}

class LdpExportTest : public testing::SilentProgramFolder {
 protected:
  void SetUp() override {
    SilentProgramFolder::SetUp();
    saved_ = WorkArea;
    WorkArea = TBoxRec{{1, 0, 0}, {5, 100, 50}};
  }
  void TearDown() override {
    WorkArea = saved_;
    SilentProgramFolder::TearDown();
  }
  TBoxRec saved_{};
};

TEST_F(LdpExportTest, TwoToolBlocksGiveTwoEntriesPointingAtTheirRecords) {
  Records job{Move(0, 0)};  // before any tool header: in the block, in no entry
  for (auto [station, path] : {std::pair<uint16_t, Records>{3, {Move(1, 1), Draw(4, 5)}},
                               {4, {Move(0, 0), Draw3D(0, 2, 1), Draw(0, 3)}}}) {
    const Records h = Header(station);
    job.insert(job.end(), h.begin(), h.end() - 1);
    job.insert(job.end(), path.begin(), path.end());
    job.push_back(h.back());
  }
  PutRecords("job.TMP", job);
  ASSERT_TRUE(WriteLdpProject("job.TMP", Path("p.LDP")));
  const std::string b = ReadFile("p.LDP");
  ASSERT_EQ(b.size(), 58u + 13 * 6 + 32 + 128 * 2 + 2 * 3);
  EXPECT_EQ(b.substr(0, 22), std::string("\x15") + "LDRIVER-Projekt-Datei");
  EXPECT_EQ(b.substr(22, 10), std::string(10, '\0'));
  EXPECT_EQ((std::vector<int16_t>{I16(b, 32), I16(b, 34), I16(b, 36), I16(b, 38)}),
            (std::vector<int16_t>{1, 1, 2, 2}));
  EXPECT_EQ(b.substr(40, 14), std::string("\x07") + "job.TMP" + std::string(6, ' '));
  EXPECT_EQ(I32(b, 54), 6);
  // The record block: every move and draw in file order.
  EXPECT_EQ(uint8_t(b[58]), kOpMove);
  EXPECT_EQ(uint8_t(b[58 + 13 * 4]), kOpDraw3D);
  EXPECT_EQ(F32(b, 58 + 13 * 5 + 5), 3.0f);  // Y of the last draw
  const size_t program = 58 + 13 * 6;
  EXPECT_EQ(b.substr(program, 32),
            std::string(13, '\0') + "\x04" "ZARN" + std::string(14, '\0'));
  const size_t e0 = program + 32, e1 = e0 + 128;
  // First-record indices and counts; the lone move before the first header
  // belongs to no entry.
  EXPECT_EQ((std::vector<int32_t>{I32(b, e0 + 48), I32(b, e0 + 52), I32(b, e1 + 48), I32(b, e1 + 52)}),
            (std::vector<int32_t>{1, 2, 3, 3}));
  // Path lengths: 5 (a 3-4-5 step), then 2 + 1.
  EXPECT_FLOAT_EQ(F32(b, e0 + 94), 5.0f);
  EXPECT_FLOAT_EQ(F32(b, e1 + 94), 3.0f);
  // Tool values.
  EXPECT_EQ((std::vector<float>{F32(b, e0), F32(b, e0 + 4), F32(b, e0 + 12), F32(b, e0 + 16),
                                F32(b, e0 + 20), F32(b, e0 + 28)}),
            (std::vector<float>{3, 0.1f, 2, 0.5f, 2, 24000}));
  EXPECT_EQ((std::vector<int16_t>{I16(b, e0 + 40), I16(b, e0 + 42), I16(b, e1 + 42), I16(b, e0 + 124)}),
            (std::vector<int16_t>{30, 3, 4, 500}));
  // The name pieces "Cutter    " and ten blanks: the first loses its trailing
  // blanks before the second is appended.
  EXPECT_EQ(b.substr(e0 + 72, 22), std::string("\x10") + "Cutter" + std::string(15, ' '));
  // The work area, twice.
  for (size_t at : {e0 + 56, e0 + 107})
    EXPECT_EQ((std::vector<float>{F32(b, at), F32(b, at + 4), F32(b, at + 8), F32(b, at + 12)}),
              (std::vector<float>{0, 0, 100, 50}));
  // The number list: 0 to the count of block ends.
  EXPECT_EQ((std::vector<int16_t>{I16(b, e1 + 128), I16(b, e1 + 130), I16(b, e1 + 132)}),
            (std::vector<int16_t>{0, 1, 2}));
}

TEST_F(LdpExportTest, NoToolHeadersAndTooManyOfThem) {
  PutRecords("plain.TMP", {Move(0, 0), Draw(1, 0), {kOpLayer, 2, 0, 0}, Draw(1, 1)});
  ASSERT_TRUE(WriteLdpProject("plain.TMP", Path("plain.LDP")));
  const std::string b = ReadFile("plain.LDP");
  ASSERT_EQ(b.size(), 58u + 13 * 3 + 32 + 2);
  EXPECT_EQ(I16(b, 36), 0);
  EXPECT_EQ(I32(b, 54), 3);
  EXPECT_EQ(I16(b, b.size() - 2), 0);

  Records many;
  for (int i = 0; i < 101; ++i) many.push_back({150, 1, 0, 0});
  PutRecords("many.TMP", many);
  EXPECT_FALSE(WriteLdpProject("many.TMP", Path("many.LDP")));
  EXPECT_FALSE(Exists("many.LDP"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
