// A packed relief of many rows opened in the real program and stopped with
// Escape while it unpacks, the abort confirmed: the half-read relief is not
// opened. The user's relief stays the current relief byte for byte, at the
// end and after the next start, and no scratch copy is left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::ExpectReached;
using testing::Idle;
using testing::ReadWholeFile;
using testing::Settled;
using testing::Started;

constexpr int kOpenRelief = 1751;

// A packed relief of `rows` rows of `columns` cells of 0.5 mm, every row
// stored raw, each cell 7 steps of 0.01 mm: the tagged header (format,
// rows, columns, lowest and highest count, the cell sizes, the height step,
// the origin, the Z offset and the name), its end mark, the rows.
std::string PackedRelief(int rows, int columns) {
  std::string b;
  auto i16 = [&](int tag, int16_t v) {
    b += char(tag);
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
  };
  auto f32 = [&](int tag, float v) {
    char bytes[4];
    std::memcpy(bytes, &v, 4);
    b += char(tag);
    b.append(bytes, 4);
  };
  i16(1, 2);
  i16(3, int16_t(rows));
  i16(4, int16_t(columns));
  i16(5, 7);
  i16(6, 7);
  f32(7, 0.5f);
  f32(8, 0.5f);
  f32(9, 0.01f);
  f32(10, 0);
  f32(11, 0);
  f32(12, 0);
  b += "\x0E\x04Tall";
  b += char(60);
  for (int r = 0; r < rows; ++r) {
    b += char(10);
    for (int c = 0; c < columns; ++c) b += std::string("\x07\x00", 2);
  }
  return b;
}

TEST(PackedOpenRun, EscapeDuringTheUnpackKeepsTheCurrentRelief) {
  const testing::ScriptedRun run("packed-open-esc");
  const fs::path user = testing::WriteUserRelief(run);
  fs::copy_file(user, run.home / "RELAR0.TMR");
  std::ofstream(run.home / "TALL.ZRP", std::ios::binary) << PackedRelief(3000, 40);
  // The relief tab, "Open relief" (the second icon of the relief files),
  // the file typed, its preview left to finish, Enter; Escape some rows
  // into the unpack (each row looks for it once), "yes" to the abort
  // question.
  const std::string script = Started() + Settled("723 108") + Settled("671 173") + "text \"" +
                             (run.home / "TALL.ZRP").string() + "\"\n" + Idle(30) +
                             "settle\nkey Enter\n" + Idle(50) + "key Esc\n" + Idle(10) +
                             testing::ReachedShot(run) + "key J\n" + Idle(20) + "settle\nclose\n";
  ASSERT_EQ(run.Run(script), 0);
  // The question stands over the main screen, the file dialog gone.
  ExpectReached(run, {kOpenRelief, [](const platform::Surface& s) {
                        return testing::TitleBarIn(s, 300, 246, 500, 256) &&
                               !testing::TitleBarIn(s, 100, 70, 600, 80);
                      }});
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "at the end";
  EXPECT_FALSE(fs::exists(run.home / "RELNEU.TMP"));
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  EXPECT_EQ(ReadWholeFile(run.home / "RELAR0.TMR"), ReadWholeFile(user)) << "after a restart";
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
