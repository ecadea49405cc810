/*
 * Checks the repair, extent, copy and closure routines for element files by running them on small
 * files built in a temporary program folder. A typical test builds records with Rec or RawZ, turns
 * them into 13-byte file images with Bytes13, writes them, calls the routine and compares the box,
 * the count or the file read back through Decode13. Much of the outcome lies in globals such as
 * PendingErrorCode, ElementBuffer and the key queue, so the order of steps inside a test matters.
 * A test that provokes an error and goes on has to clear PendingErrorCode before it checks the
 * code again. The fixture saves and restores the layer count and the background flags, so tests do
 * not influence each other through them.
 */
#include "drawing/element_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/element_ops.h"
#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_files.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "support/message_boxes.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using Recs = std::vector<TElementRec>;

// NaN is unequal even to itself, so tests that expect it to survive use SameBytes or std::isnan,
// not EXPECT_EQ on the float.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TElementRec Rec(uint8_t op, float x, float y, float z = 0.0f) { return TElementRec{op, x, y, z}; }
// Stores the integer's bit pattern in the Z bytes instead of converting it: 42 becomes a tiny
// denormal, not 42.0f, and -1 sets all bits, which reads as NaN.
TElementRec RawZ(uint8_t op, float x, float y, int32_t z) {
  TElementRec r = Rec(op, x, y);
  SetElementRecRawZ(r, z);
  return r;
}

// The string gets its full size first, so record i can be encoded in place at offset 13 * i; two
// records give 26 bytes.
std::string Bytes13(const Recs& records) {
  std::string out(records.size() * 13, '\0');
  for (size_t i = 0; i < records.size(); ++i)
    EncodeElementRec(records[i], reinterpret_cast<uint8_t*>(out.data()) + 13 * i);
  return out;
}

Recs Decode13(const std::string& bytes) {
  Recs out;
  // Stops before an incomplete record: 30 bytes give records at 0 and 13, and the last 4 bytes are
  // dropped. Adding 13 on the left keeps the unsigned arithmetic from wrapping for strings shorter
  // than 13.
  for (size_t at = 0; at + 13 <= bytes.size(); at += 13)
    out.push_back(DecodeElementRec(reinterpret_cast<const uint8_t*>(bytes.data()) + at));
  return out;
}

// Records compare by their bytes: NaN payloads and integer Z bytes count.
bool SameBytes(const TElementRec& a, const TElementRec& b) {
  // Comparing floats would call two equal NaNs different and 0.0 and -0.0 the same; the encoded
  // bytes settle both cases.
  uint8_t x[13], y[13];
  EncodeElementRec(a, x);
  EncodeElementRec(b, y);
  return std::memcmp(x, y, 13) == 0;
}

// Z is printed twice because an integer in its bytes shows up as 0.000000 when read as a float;
// only the raw value tells 42 from 0.
std::string Show(const TElementRec& e) {
  return "op" + std::to_string(e.Op) + "(" + std::to_string(e.X) + "," + std::to_string(e.Y) +
         "," + std::to_string(e.Z) + " raw " + std::to_string(ElementRecRawZ(e)) + ")";
}

// Gives each test its own program folder, a headless window, an open text file and an empty key
// queue. Tests may change HighestLayer and BackgroundFlags freely, since TearDown puts the saved
// values back.
class ElementUtilsTest : public zarn::testing::TempProgramFolder {
 protected:
  void SetUp() override {
    // The base comes first because the text file below is copied into the folder it prepares.
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    SilentMode = 0;
    // The shipped texts must be in place before OpenTextFile; the closure test compares a message
    // box with ErrorText(672).
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    savedHighest_ = HighestLayer;
    savedFlags_ = BackgroundFlags;
    // A key left in the queue could answer a box or an abort question that the test means to
    // answer itself.
    ClearKeyQueue();
  }
  void TearDown() override {
    // Undoes SetUp in reverse, with the base last, so files are closed before the folder is given
    // up. This also covers a test that a failed ASSERT ended halfway.
    CloseOpenElementFiles();
    // A second argument of 0 frees the record buffer and 1 allocates it.
    AllocRecordBuffer(1, 0);
    HighestLayer = savedHighest_;
    BackgroundFlags = savedFlags_;
    CloseTextFile();
    ClearKeyQueue();
    TempProgramFolder::TearDown();
  }
  // Runs f with Enter keys waiting for any box it shows; the number shown.
  template <typename F>
  uint32_t Boxes(F f) {
    return zarn::testing::CountMessageBoxes(f);
  }
  // Escape, then Yes to the abort question, waiting for the next Esc test.
  static void PressEscapeAndConfirm() {
    // The queue is emptied first so that Esc is the next key read; the 'y' must follow it, as it
    // answers the question the Esc raises.
    ClearKeyQueue();
    PushKey(27);
    PushKey('y');
  }
  // An empty box is inside out, with its minimum at the upper limit and its maximum at the lower
  // one. The first point then replaces both: x = 3 gives min(100000, 3) = 3 and max(-100000, 3) =
  // 3.
  void ExpectEmptyBox(const TBoxRec& b) {
    EXPECT_EQ(+b.Min.X, 100000.0f);
    EXPECT_EQ(+b.Min.Y, 100000.0f);
    EXPECT_EQ(+b.Max.X, -100000.0f);
    EXPECT_EQ(+b.Max.Y, -100000.0f);
  }

  int16_t savedHighest_ = 0;
  uint8_t savedFlags_ = 0;
};

// --- Repair ------------------------------------------------------------------------

struct RepairCase {
  // One record before and after repair. The what text only labels a failure.
  const char* what;
  TElementRec in;
  TElementRec out;
  // Counts repaired fields, not records: a draw with NaN in X and minus infinity in Z counts 2.
  int32_t count;
};

// Shared by the single-record test and the file test, so a new case is checked both ways and
// enters the file's expected total by itself.
std::vector<RepairCase> RepairCases() {
  const float twoPi = float(2 * std::numbers::pi);
  // The op decides which fields are checked and how. Plain coordinates may reach 100000 inclusive
  // and otherwise become 0, while a layer switch accepts 50 but not 51. Angles lose whole turns
  // and keep their sign: 7.0 - 2 pi is about 0.717, -20 + 6 pi about -1.150, 725 degrees become 5
  // and -370 become -10. Fields the op does not check keep even a NaN, as Z does in the layer
  // switches.
  return {
      {"layer switch beyond 50", Rec(128, 51, 7, kNaN), Rec(128, 0, 7, kNaN), 1},
      {"layer switch -1 kept", Rec(128, -1, 0), Rec(128, -1, 0), 0},
      {"layer switch 50 kept", Rec(128, 50, 0), Rec(128, 50, 0), 0},
      {"layer switch NaN", Rec(128, kNaN, 0), Rec(128, 0, 0), 1},
      {"draw with NaN and inf", Rec(10, kNaN, 5, -kInf), Rec(10, 0, 5, 0), 2},
      {"pen-up link kept", Rec(10, 1, 2, -10000), Rec(10, 1, 2, -10000), 0},
      {"move beyond the limit", Rec(11, 100001, -100000, -1005), Rec(11, 0, -100000, -1005), 1},
      {"3D draw", Rec(12, 1, 2, 2e6f), Rec(12, 1, 2, 0), 1},
      {"arc angles beyond a turn", Rec(13, 5, 7.0f, -20.0f),
       Rec(13, 5, float(7.0L - 2 * std::numbers::pi_v<long double>),
           float(-20.0L + 6 * std::numbers::pi_v<long double>)),
       2},
      {"arc angle within a turn", Rec(13, 5, twoPi - 0.001f, -3), Rec(13, 5, twoPi - 0.001f, -3), 0},
      {"arc with NaN angle and bad radius", Rec(13, kInf, kNaN, 1), Rec(13, 0, 0, 1), 2},
      {"extents lower corner", RawZ(1, kNaN, 3, -5), RawZ(1, 0, 3, 0), 2},
      {"extents count kept", RawZ(1, 1, 3, 42), RawZ(1, 1, 3, 42), 0},
      {"header 3 layer", RawZ(7, 1, -2e5f, -1), RawZ(7, 1, 0, 0), 2},
      {"factor falls back to 1", Rec(6, kInf, 0, kNaN), Rec(6, 1, 0, 0), 2},
      {"colour bytes kept", RawZ(151, kNaN, 2, -1), RawZ(151, 0, 2, -1), 1},
      {"tool name bytes kept", RawZ(152, kNaN, kInf, -1), RawZ(152, kNaN, kInf, -1), 0},
      {"retract angle in degrees", Rec(132, 725, 2e5f, 3), Rec(132, 5, 0, 3), 2},
      {"retract angle negative", Rec(132, -370, 1, 1), Rec(132, -10, 1, 1), 1},
      {"NC parameter ranges", Rec(133, 4, 101, kNaN), Rec(133, 0, 0, 0), 3},
      {"NC parameter at its limits", Rec(133, 3, 100, -7), Rec(133, 3, 100, -7), 0},
      {"spindle record", Rec(157, -1, 1e6f, 10000), Rec(157, 0, 0, 0), 3},
      {"spindle record kept", Rec(157, 100000, 999999, 9999), Rec(157, 100000, 999999, 9999), 0},
      {"feed record", Rec(156, 1, 2e5f, 3), Rec(156, 1, 0, 3), 1},
      {"further tool record", Rec(158, kNaN, kNaN, kNaN), Rec(158, 0, 0, 0), 3},
      {"Bezier and spline points", Rec(17, -kInf, 1, 1), Rec(17, 0, 1, 1), 1},
      {"pause untouched", RawZ(255, kNaN, kNaN, -1), RawZ(255, kNaN, kNaN, -1), 0},
      {"block end untouched", Rec(9, kNaN, 1e9f, kInf), Rec(9, kNaN, 1e9f, kInf), 0},
      {"section start untouched", Rec(134, kNaN, 0, 0), Rec(134, kNaN, 0, 0), 0},
      {"denormal is no damage", Rec(10, 1e-40f, 0, 0), Rec(10, 1e-40f, 0, 0), 0},
  };
}

TEST_F(ElementUtilsTest, RepairOfOneRecordByItsOp) {
  for (const RepairCase& c : RepairCases()) {
    // The repair changes its argument in place, so it gets a copy and the table entry stays intact
    // for the message.
    TElementRec r = c.in;
    EXPECT_EQ(RepairElementRec(r), c.count) << c.what;
    EXPECT_TRUE(SameBytes(r, c.out)) << c.what << ": " << Show(r) << " wanted " << Show(c.out);
  }
}

// Near 5e7 neighbouring floats lie 4 apart, so no exact angle can be expected, only the range.
// Taking off one turn at a time would not even change -3e38, so the reduction has to work by
// remainder.
TEST_F(ElementUtilsTest, HugeArcAnglesEndWithinATurn) {
  TElementRec r = Rec(13, 1, 5e7f, -3e38f);
  EXPECT_EQ(RepairElementRec(r), 2);
  const float twoPi = float(2 * std::numbers::pi);
  EXPECT_LE(std::fabs(r.Y), twoPi);
  EXPECT_LE(std::fabs(r.Z), twoPi);
  EXPECT_TRUE(std::isfinite(r.Y) && std::isfinite(r.Z));
  EXPECT_EQ(+r.X, 1.0f);
}

// Puts all table cases into one file; its count must be the sum of the single counts.
TEST_F(ElementUtilsTest, RepairElementFileRepairsInPlaceAndCounts) {
  Recs in, out;
  int32_t expected = 0;
  for (const RepairCase& c : RepairCases()) {
    in.push_back(c.in);
    out.push_back(c.out);
    expected += c.count;
  }
  // A torn record at the end is left as it is.
  WriteFile("DAMAGED.TMP", Bytes13(in) + "torn");
  // Starts at a value no run should return, which shows that the routine sets the count rather
  // than adding to it or leaving it alone.
  int32_t count = -7;
  RepairElementFile("DAMAGED.TMP", count);
  EXPECT_EQ(count, expected);
  EXPECT_EQ(ReadFile("DAMAGED.TMP"), Bytes13(out) + "torn");
  EXPECT_EQ(PendingErrorCode, 0);

  // A second run finds nothing.
  RepairElementFile("DAMAGED.TMP", count);
  EXPECT_EQ(count, 0);

  // Missing, empty and tiny files.
  RepairElementFile("NONE.TMP", count);
  EXPECT_EQ(count, 0);
  // A missing file counts as 0 repairs, so only the error code tells it from an undamaged one. It
  // is cleared next because the last check of this test expects 0.
  EXPECT_EQ(PendingErrorCode, kErrReset);
  PendingErrorCode = 0;
  WriteFile("TINY.TMP", "abc");
  RepairElementFile("TINY.TMP", count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadFile("TINY.TMP"), "abc");
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ElementUtilsTest, RepairWorksBlockByBlock) {
  // Damage in the first and the third block only.
  Recs recs(12000, Rec(10, 1, 1, -1));
  recs[10] = Rec(128, 51, 0);
  recs[11000] = Rec(10, kNaN, kNaN, 0);
  WriteFile("BIG.TMP", Bytes13(recs));
  int32_t count = 0;
  RepairElementFile("BIG.TMP", count);
  // One for layer 51 in record 10 and two for the NaN in X and Y of record 11000.
  EXPECT_EQ(count, 3);
  const Recs after = Decode13(ReadFile("BIG.TMP"));
  ASSERT_EQ(after.size(), recs.size());
  EXPECT_EQ(+after[10].X, 0.0f);
  EXPECT_EQ(+after[11000].X, 0.0f);
  EXPECT_EQ(+after[11000].Y, 0.0f);
  // Record 5000 belongs to the undamaged middle and must come back byte for byte, as must the last
  // record of the file.
  EXPECT_TRUE(SameBytes(after[5000], recs[5000]));
  EXPECT_TRUE(SameBytes(after[11999], recs[11999]));

  // Esc confirmed after the first block: that block stays repaired, the
  // rest is left and the count is -1.
  WriteFile("BIG.TMP", Bytes13(recs));
  // The keys wait before the call starts, so the first Esc test inside the repair finds them.
  PressEscapeAndConfirm();
  RepairElementFile("BIG.TMP", count);
  EXPECT_EQ(count, -1);
  // A confirmed abort shows in two places, -1 in the count and 1 in PendingErrorCode.
  EXPECT_EQ(PendingErrorCode, 1);
  const Recs cancelled = Decode13(ReadFile("BIG.TMP"));
  EXPECT_EQ(+cancelled[10].X, 0.0f);
  EXPECT_TRUE(std::isnan(cancelled[11000].X));
}

TEST_F(ElementUtilsTest, GarbageFilesAreReadAndRepairedWithoutHarm) {
  // Deterministic garbage of an odd size: every op and bit pattern may come.
  std::string junk(13 * 3000 + 7, '\0');
  // A fixed seed gives the same garbage on each run, so a failure can be repeated. Unsigned
  // overflow wraps modulo 2^32 by definition.
  uint32_t state = 12345;
  for (char& c : junk) {
    state = state * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after short periods.
    c = char(state >> 24);
  }
  WriteFile("JUNK.TMP", junk);
  TBoxRec box;
  // These three read the garbage before the repair changes it. Their results are not compared:
  // they must return and leave PendingErrorCode at 0, which the end of the test checks.
  ScanFileBox("JUNK.TMP", box);
  GetFileBox("JUNK.TMP", true, box);
  CheckFileClosed("JUNK.TMP", false);

  int32_t count = 0;
  RepairElementFile("JUNK.TMP", count);
  EXPECT_GT(count, 0);
  const std::string repaired = ReadFile("JUNK.TMP");
  ASSERT_EQ(repaired.size(), junk.size());
  EXPECT_EQ(repaired.substr(13 * 3000), junk.substr(13 * 3000));  // the torn tail
  // Every record now passes the check: a second run finds nothing, and the
  // point records hold finite values within the limit.
  RepairElementFile("JUNK.TMP", count);
  EXPECT_EQ(count, 0);
  for (const TElementRec& r : Decode13(repaired)) {
    // Other ops may hold angles, counts or name bytes in these fields, so the coordinate limit
    // does not apply to them.
    if (!IsPositionOp(r.Op)) continue;
    EXPECT_TRUE(std::isfinite(r.X) && std::fabs(r.X) <= 100000.0f) << Show(r);
    EXPECT_TRUE(std::isfinite(r.Z) && std::fabs(r.Z) <= 100000.0f) << Show(r);
  }
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ElementUtilsTest, RepairAllLayersSumsAndStopsAtACancel) {
  // Limits the run to layers 0 to 2, the three files written below.
  HighestLayer = 2;
  std::string name;
  // Only the file name part of the result is used, since WriteFile places the file in the test
  // folder.
  LayerFileName(0, name);
  WriteFile(fs::path(name).filename().string(), Bytes13({Rec(128, 99, 0), Rec(11, 0, 0)}));
  LayerFileName(1, name);
  WriteFile(fs::path(name).filename().string(), Bytes13({Rec(11, 0, 0), Rec(10, 1, 1)}));
  LayerFileName(2, name);
  WriteFile(fs::path(name).filename().string(), Bytes13({Rec(10, kNaN, kInf, 0)}));
  int32_t count = 0;
  RepairAllLayers(count);
  // Layer 0 gives 1 for the switch to 99, layer 1 gives 0, and layer 2 gives 2 for NaN and
  // infinity.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ReadFile("Layer2.TMP"), Bytes13({Rec(10, 0, 0, 0)}));

  // A cancel in layer 1 keeps the sum so far and leaves layer 2.
  WriteFile("Layer0.TMP", Bytes13({Rec(128, 99, 0)}));
  // Undamaged but longer than one block, so an Esc test comes up inside this layer while records
  // are still left.
  WriteFile("Layer1.TMP", Bytes13(Recs(5001, Rec(10, 1, 1, 0))));
  WriteFile("Layer2.TMP", Bytes13({Rec(10, kNaN, kInf, 0)}));
  PressEscapeAndConfirm();
  RepairAllLayers(count);
  // Only layer 0's repair is in the sum. The -1 that RepairElementFile gives for a cancelled file
  // is not added, which would make it 0.
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(std::isnan(Decode13(ReadFile("Layer2.TMP"))[0].X));
}

// --- Extents ------------------------------------------------------------------------

TEST_F(ElementUtilsTest, HeaderPairWithAndWithoutForce) {
  WriteFile("PAIR.TMP", Bytes13({Rec(1, -5, -6, -1), Rec(5, 7, 8, 2)}));
  TBoxRec box;
  // With false the stored pair is taken as the box, though no point lies behind it.
  GetFileBox("PAIR.TMP", false, box);
  EXPECT_EQ(box.Min.Op, 1);
  EXPECT_EQ(+box.Min.X, -5.0f);
  EXPECT_EQ(+box.Min.Y, -6.0f);
  EXPECT_EQ(box.Max.Op, 5);
  EXPECT_EQ(+box.Max.X, 7.0f);
  EXPECT_EQ(+box.Max.Y, 8.0f);
  // With true the pair is ignored and the points are scanned; there are none, so the box stays
  // empty.
  GetFileBox("PAIR.TMP", true, box);
  ExpectEmptyBox(box);
  EXPECT_EQ(ElementBuffer, nullptr);  // freed again

  // With points behind the pair: stored pair, or the scan from record 2.
  WriteFile("PTS.TMP", Bytes13({Rec(1, -5, -6, -1), Rec(5, 7, 8, 2), Rec(11, 1, 2),
                                Rec(12, 3, -4, -2.5f), Rec(17, -1, 0), Rec(18, 0, 9),
                                Rec(27, 50, 50, 50), Rec(1, -99, -99, 0)}));
  TBox3DRec b3;
  GetFileBox3D("PTS.TMP", false, b3);
  EXPECT_EQ(+b3.Min.X, -5.0f);
  EXPECT_EQ(+b3.Min.Z, -1.0f);
  EXPECT_EQ(+b3.Max.Z, 2.0f);
  // Ops 11, 12, 17 and 18 count here: X runs over 1, 3, -1, 0 and Y over 2, -4, 0, 9. The op 27 at
  // 50 and the late op 1 at -99 leave no trace. Z starts from 0, so with -2.5 as the only depth
  // its maximum stays 0.
  GetFileBox3D("PTS.TMP", true, b3);
  EXPECT_EQ(b3.Min.Op, 1);
  EXPECT_EQ(+b3.Min.X, -1.0f);
  EXPECT_EQ(+b3.Min.Y, -4.0f);
  EXPECT_EQ(+b3.Max.X, 3.0f);
  EXPECT_EQ(+b3.Max.Y, 9.0f);
  EXPECT_EQ(+b3.Min.Z, -2.5f);
  EXPECT_EQ(+b3.Max.Z, 0.0f);

  // The plain scan ignores the pair and takes op 27 but not 17 and 18.
  ScanFileBox("PTS.TMP", box);
  EXPECT_EQ(+box.Min.X, 1.0f);
  EXPECT_EQ(+box.Min.Y, -4.0f);
  EXPECT_EQ(+box.Max.X, 50.0f);
  EXPECT_EQ(+box.Max.Y, 50.0f);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ElementUtilsTest, DepthFromTheToolRecordsAndOddFiles) {
  // The only depth record: an op 156 with Y = 3.
  WriteFile("TOOL.TMP", Bytes13({Rec(11, 0, 0), Rec(10, 4, 2, 0), Rec(156, 100, 3, 5)}));
  TBox3DRec b3;
  // Without a header pair the records are scanned even when force is false. The Y of op 156 goes
  // into the depth, while its X of 100 is no coordinate and leaves the maximum X at 4.
  GetFileBox3D("TOOL.TMP", false, b3);
  EXPECT_EQ(+b3.Max.Z, 3.0f);
  EXPECT_EQ(+b3.Min.Z, 0.0f);
  EXPECT_EQ(+b3.Max.X, 4.0f);

  // No record: 26 zero bytes.
  WriteFile("EMPTY.TMP", "");
  // A leftover value shows that the call itself writes the zeros. A file without a whole record
  // gives this all-zero box, not the inside-out one of a file that cannot be opened.
  b3.Min.X = 9;
  GetFileBox3D("EMPTY.TMP", false, b3);
  const TBox3DRec zero{};
  EXPECT_EQ(std::memcmp(&b3, &zero, sizeof zero), 0);
  // One record, and a torn one behind it.
  WriteFile("ONE.TMP", Bytes13({Rec(11, 3, 4)}) + "12345");
  GetFileBox3D("ONE.TMP", false, b3);
  EXPECT_EQ(+b3.Min.X, 3.0f);
  EXPECT_EQ(+b3.Max.Y, 4.0f);
  // Not even one whole record.
  WriteFile("TORN.TMP", "1234567");
  GetFileBox3D("TORN.TMP", false, b3);
  EXPECT_EQ(std::memcmp(&b3, &zero, sizeof zero), 0);
  EXPECT_EQ(PendingErrorCode, 0);

  // A file that cannot be opened: the handle layer reports, the box stays empty.
  TBoxRec box;
  EXPECT_EQ(Boxes([&] { GetFileBox("NONE.TMP", false, box); }), 1u);
  ExpectEmptyBox(box);
  // Cleared so that the code checked at the end can only come from ScanFileBox, which shows no box
  // but still records the failure.
  PendingErrorCode = 0;
  EXPECT_EQ(Boxes([&] { ScanFileBox("NONE.TMP", box); }), 0u);
  ExpectEmptyBox(box);
  EXPECT_EQ(PendingErrorCode, kErrReset);
}

TEST_F(ElementUtilsTest, ScanFromRecordZeroAndBoxesOfArrays) {
  WriteFile("PAIR.TMP", Bytes13({Rec(1, -5, -6), Rec(5, 7, 8), Rec(10, 1, 1, -3)}));
  // The two calls below work in a buffer the caller holds, so the test allocates it before them
  // and frees it afterwards.
  AllocRecordBuffer(1, 1);
  TBox3DRec b3;
  ComputeFileBox3DScan("PAIR.TMP", b3);
  // The scan starts at record 0, but ops 1 and 5 are no points: the minimum is 1 from the draw,
  // not -5 from the pair.
  EXPECT_EQ(+b3.Min.X, 1.0f);
  EXPECT_EQ(+b3.Max.Y, 1.0f);
  EXPECT_EQ(+b3.Min.Z, 0.0f);  // op-10 depths do not count
  TBoxRec box;
  GetFileBoxInBuffer("PAIR.TMP", false, box);
  EXPECT_EQ(+box.Min.X, -5.0f);
  EXPECT_NE(ElementBuffer, nullptr);  // the caller still holds it
  AllocRecordBuffer(1, 0);

  TElementArray a;
  AllocElementArrayN(a, 3);
  a.Records[0] = Rec(11, 2, -1);
  a.Records[1] = Rec(12, 6, 3, -4);
  a.Records[2] = Rec(156, 0, 2.5f, 0);
  // X and Y come from the first two records only. The op 156 adds its Y of 2.5 as a depth, so Z
  // runs from -4 to 2.5, and its X of 0 does not lower the minimum of 2.
  ArrayBox3D(a, b3);
  EXPECT_EQ(+b3.Min.X, 2.0f);
  EXPECT_EQ(+b3.Min.Y, -1.0f);
  EXPECT_EQ(+b3.Max.X, 6.0f);
  EXPECT_EQ(+b3.Max.Y, 3.0f);
  EXPECT_EQ(+b3.Min.Z, -4.0f);
  EXPECT_EQ(+b3.Max.Z, 2.5f);
  ArrayBox(a, box);
  EXPECT_EQ(box.Max.Op, 5);
  EXPECT_EQ(+box.Max.X, 6.0f);
  FreeElementArray(a);
  // A freed array can still be passed and counts as having no points.
  ArrayBox(a, box);
  ExpectEmptyBox(box);
}

TEST_F(ElementUtilsTest, UnionsOfBoxes) {
  TBoxRec empty;
  // An empty box changes nothing in a union: min(100000, -1) is -1 and max(-100000, 3) is 3, so
  // b's corners come out.
  ResetBox(empty);
  const TBoxRec b{{1, -1, 4}, {5, 3, 9}};
  TBoxRec out{{0, 0, 0}, {5, 0, 0}};
  UnionBox(empty, b, out);
  EXPECT_EQ(+out.Min.X, -1.0f);
  EXPECT_EQ(+out.Min.Y, 4.0f);
  EXPECT_EQ(+out.Max.X, 3.0f);
  EXPECT_EQ(+out.Max.Y, 9.0f);

  TBoxRec a{{9, 0, 0}, {5, 1, 1}};
  // A marker value, to show that the union writes the coordinates of the upper corner but not its
  // op.
  out.Max.Op = 42;
  UnionBox(a, b, out);
  EXPECT_EQ(out.Min.Op, 9);   // a's op
  EXPECT_EQ(out.Max.Op, 42);  // left as it was
  // The result may be one of the inputs. Here min(0, -1) gives -1 and max(1, 9) gives 9 in a
  // itself.
  UnionBox(a, b, a);
  EXPECT_EQ(+a.Max.Y, 9.0f);
  EXPECT_EQ(+a.Min.X, -1.0f);

  TBox3DRec e3;
  ResetBox3D(e3);
  const TBox3DRec c3{{1, 2, 3, -4}, {5, 6, 7, 8}};
  UnionBox3D(e3, c3, e3);
  EXPECT_EQ(+e3.Min.X, 2.0f);
  EXPECT_EQ(+e3.Min.Z, -4.0f);  // the empty box's Z is 0, so max Z is 8
  EXPECT_EQ(+e3.Max.Z, 8.0f);
  EXPECT_EQ(+e3.Max.Y, 7.0f);
}

// --- Copies -------------------------------------------------------------------------

TEST_F(ElementUtilsTest, RawCopiesAndRecordRanges) {
  Recs recs;
  // X holds the record's index, so any copied record tells where it came from. Every third record
  // has op 11, starting with 0.
  for (int i = 0; i < 12000; ++i) recs.push_back(Rec(uint8_t(i % 3 ? 10 : 11), float(i), 0, 0));
  WriteFile("SRC.TMP", Bytes13(recs));
  // The target starts out longer than the source, 260000 bytes against 156000, so an old tail left
  // behind would show.
  WriteFile("DST.TMP", std::string(13 * 20000, 'x'));
  EXPECT_TRUE(CopyElementFileRaw("SRC.TMP", "DST.TMP"));
  EXPECT_EQ(ReadFile("DST.TMP"), ReadFile("SRC.TMP"));
  EXPECT_EQ(ElementBuffer, nullptr);
  // The names differ only in case and mean the same file; opening it as a target for writing would
  // empty it before it was read.
  EXPECT_TRUE(CopyElementFileRaw("SRC.TMP", "src.tmp"));  // onto itself: nothing lost
  EXPECT_EQ(ReadFile("SRC.TMP"), Bytes13(recs));
  EXPECT_EQ(PendingErrorCode, 0);

  TFileVar in, out;
  Assign(in, "SRC.TMP");
  // A record size of 13 makes positions count in records instead of bytes.
  Reset(in, 13, 0);
  Assign(out, "RANGE.TMP");
  Rewrite(out, 13);
  // The range includes both ends, and a nonzero op replaces that of the first record copied.
  CopyRecordRange(in, out, 100, 11, 5200);   // crosses a block
  CopyRecordRange(in, out, 11990, 0, 20000);  // runs past the end
  CopyRecordRange(in, out, 50, 11, 49);       // empty range
  // Closed before the file is read back, so that everything written has reached it.
  Close(out);
  Close(in);
  const Recs got = Decode13(ReadFile("RANGE.TMP"));
  // 100 to 5200 are 5101 records, 11990 to the end at 11999 are 10, and the range from 50 to 49
  // adds none.
  ASSERT_EQ(got.size(), 5101u + 10u);
  // Record 100 had op 10, as 100 % 3 is 1, so the 11 comes from the argument.
  EXPECT_EQ(got[0].Op, 11);
  EXPECT_EQ(+got[0].X, 100.0f);
  EXPECT_TRUE(SameBytes(got[1], recs[101]));
  EXPECT_TRUE(SameBytes(got[5000], recs[5100]));
  EXPECT_TRUE(SameBytes(got[5100], recs[5200]));
  EXPECT_TRUE(SameBytes(got[5101], recs[11990]));  // op 0 keeps the op
  EXPECT_EQ(+got.back().X, 11999.0f);
}

TEST_F(ElementUtilsTest, ByteCopiesThroughTheCheckedLayer) {
  std::string data(70000, '\0');
  // The pattern repeats only every 256 bytes, so a lost or shifted piece shows unless its length
  // is a multiple of 256.
  for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 13);
  WriteFile("A.BIN", data);
  EXPECT_TRUE(CopyFileBytes("A.BIN", "B.BIN", false));
  EXPECT_EQ(ReadFile("B.BIN"), data);
  // With true the source is appended to the target, which then holds the data twice.
  EXPECT_TRUE(CopyFileBytes("A.BIN", "B.BIN", true));
  EXPECT_EQ(ReadFile("B.BIN"), data + data);
  // The file grows while it is being read, so copying until the end of file would never finish;
  // the length has to be fixed beforehand.
  EXPECT_TRUE(CopyFileBytes("A.BIN", "A.BIN", true));  // ends after one copy
  EXPECT_EQ(ReadFile("A.BIN"), data + data);
  EXPECT_EQ(PendingErrorCode, 0);

  EXPECT_FALSE(CopyFileBytes("NONE.BIN", "B.BIN", false));
  EXPECT_EQ(PendingErrorCode, kErrReset);
  // The source is opened before the target is touched, so a missing source leaves the old target
  // whole.
  EXPECT_EQ(ReadFile("B.BIN"), data + data);
  EXPECT_NE(Log().find("Reset"), std::string::npos);
}

// --- Checks -------------------------------------------------------------------------

TEST_F(ElementUtilsTest, ClosedFilesCompareOnlyPositions) {
  // Op and Z differ here and are ignored. An offset of 0.0005 is within the tolerance of 0.001,
  // and 0.002 is not.
  EXPECT_TRUE(SameVertex(Rec(11, 1, 1), Rec(5, 1.0005f, 1, 9)));
  EXPECT_FALSE(SameVertex(Rec(11, 1, 1), Rec(11, 1, 1.002f)));

  // Ends with a move-to onto its first point: only positions count.
  WriteFile("C1.TMP", Bytes13({Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 5, 5), Rec(11, 0, 0)}));
  EXPECT_EQ(Boxes([&] { EXPECT_TRUE(CheckFileClosed("C1.TMP", true)); }), 0u);
  // A torn record behind the last whole one is not the last record.
  WriteFile("C2.TMP", Bytes13({Rec(11, 0, 0), Rec(10, 5, 0), Rec(10, 0, 0)}) + "abcdef");
  EXPECT_TRUE(CheckFileClosed("C2.TMP", false));

  WriteFile("OPEN.TMP", Bytes13({Rec(11, 0, 0), Rec(10, 5, 0)}));
  EXPECT_EQ(Boxes([&] { EXPECT_FALSE(CheckFileClosed("OPEN.TMP", false)); }), 0u);
  // The second argument only decides whether a box is shown; the result is the same.
  EXPECT_EQ(Boxes([&] { EXPECT_FALSE(CheckFileClosed("OPEN.TMP", true)); }), 1u);
  EXPECT_EQ(LastMessageBox().text, ErrorText(672));
  EXPECT_EQ(ErrorText(672), "The contour is not closed!");

  // A single record coincides with itself, yet does not make a closed contour.
  WriteFile("ONE.TMP", Bytes13({Rec(11, 0, 0)}));
  EXPECT_FALSE(CheckFileClosed("ONE.TMP", false));
  // Comparisons with NaN are false, so equal NaN coordinates do not count as the same position.
  WriteFile("NAN.TMP", Bytes13({Rec(11, kNaN, 0), Rec(10, kNaN, 0)}));
  EXPECT_FALSE(CheckFileClosed("NAN.TMP", false));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(ElementUtilsTest, FrameFileNameNeedsTheOptionAndFourRecords) {
  // A nonempty start value shows that the name is cleared when there is no frame.
  std::string name = "x";
  BackgroundFlags = 0;
  WriteFile("RAHMEN.TMP", Bytes13(Recs(4, Rec(10, 1, 1))));
  FrameFileName(name);
  EXPECT_EQ(name, "");
  // Bit 0x40 switches the frame on; the same file gave an empty name without it.
  BackgroundFlags = 0x40;
  FrameFileName(name);
  EXPECT_EQ(name, "RAHMEN.TMP");
  // The size is 3 * 13 + 4 = 43 bytes. Only whole records count, so this is 3 and one too few.
  WriteFile("RAHMEN.TMP", Bytes13(Recs(3, Rec(10, 1, 1))) + "torn");
  FrameFileName(name);
  EXPECT_EQ(name, "");
  // A missing frame file is a normal case here: the name is empty and PendingErrorCode stays 0.
  fs::remove(Path("RAHMEN.TMP"));
  FrameFileName(name);
  EXPECT_EQ(name, "");
  EXPECT_EQ(PendingErrorCode, 0);
}

// Needs neither files nor the fixture's globals, hence a plain TEST.
TEST(DistanceTextTest, OffsetsDistanceAndAngleWithFourDecimals) {
  struct Case {
    TProfilePointRec a, b;
    const char* text;
  };
  // Offsets are b minus a, so X from 1 to -2 gives -3. The angle is in degrees with the sign of
  // dy: offsets 30 and 40 give 53.1301, straight down gives -90 and straight left 180. Coinciding
  // points have no direction and give 0.
  const Case cases[] = {
      {{0, 0, 0}, {0, 30, 40}, "dx=30.0000 dy=40.0000 R=50.0000 Wi=53.1301"},
      {{0, 1, 1}, {0, -2, 1}, "dx=-3.0000 dy=0.0000 R=3.0000 Wi=180.0000"},
      {{0, 0, 0}, {0, 0, -2.5f}, "dx=0.0000 dy=-2.5000 R=2.5000 Wi=-90.0000"},
      {{0, 5, 5}, {0, 5, 5}, "dx=0.0000 dy=0.0000 R=0.0000 Wi=0.0000"},
  };
  for (const Case& c : cases) {
    std::string text;
    DistanceText(c.a, c.b, text);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
