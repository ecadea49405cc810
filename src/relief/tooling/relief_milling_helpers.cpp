/*
 * Turns contour files into depth paths and keeps the small shared state of relief milling.
 * WriteDepthPath streams element records from one file to another and draws each record as it is
 * buffered, so the picture and the path come from the same pass. The path mark lives in a settings
 * section that is read whole, changed in memory and written back. The remaining routines are short
 * helpers for menus, messages and sizes and hold no state of their own.
 */
#include "relief/tooling/relief_milling_helpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machining/tool_table.h"
#include "platform/canvas.h"
#include "relief/model/files/relief_files.h"
#include "shell/path_layers.h"
#include "ui/picture_menus.h"
#include "ui/relief_bridge.h"

namespace zarn {

namespace {

constexpr uint32_t kRecordBytes = sizeof(TElementRec);
constexpr uint32_t kReadBlock = 5000;
constexpr size_t kWriteBlock = 500;
constexpr int16_t kKindTitle = 1737, kExactText = 1741, kTipText = 1728;
constexpr int16_t kMenuTextWidth = -20;

}  // namespace

void WriteDepthPath(const std::string& contourFile, const std::string& pathFile, bool newFile,
                    float depth, int16_t colour) {
  if (!FileExists(contourFile)) return;
  TFileVar in;
  Assign(in, contourFile);
  unchecked::Reset(in, kRecordBytes);
  if (!in.IsOpen()) {
    // The failed open must not stay behind in the shared result, since an unreadable contour file
    // counts as nothing to do.
    LastIOResult = 0;
    return;
  }
  TFileVar out;
  Assign(out, pathFile);
  if (newFile) {
    Rewrite(out, kRecordBytes);
  } else {
    Reset(out, kRecordBytes, 2);
    // Opened at its start, so appending needs the seek; position and size both count in element
    // records.
    if (out.IsOpen()) Seek64(out, FileSize64(out));
  }
  std::vector<TElementRec> buffer;
  buffer.reserve(kWriteBlock);
  // The buffer is emptied even when the output is not open, so drawing goes on without a file and
  // memory stays bounded.
  auto flush = [&] {
    if (buffer.empty()) return;
    uint32_t written = 0;
    if (out.IsOpen()) BlockWrL(out, buffer.data(), uint32_t(buffer.size()), written);
    buffer.clear();
  };
  ReliefSetColor(platform::kRop2CopyPen, colour);
  auto emit = [&](uint8_t op, float x, float y, float z) {
    // Flushing before the push keeps the buffer within its reserved 500 records.
    if (buffer.size() >= kWriteBlock) flush();
    buffer.push_back({op, x, y, z});
    if (op == 11)
      ReliefMoveTo(x, y);
    else
      ReliefLineTo(x, y);
  };
  bool movePending = false;
  float moveX = 0, moveY = 0;
  std::vector<TElementRec> block(kReadBlock);
  for (;;) {
    const uint32_t n = unchecked::BlockRead(in, block.data(), kReadBlock);
    for (uint32_t i = 0; i < n; ++i) {
      const TElementRec& r = block[i];
      if (r.Op == 11) {
        // A move is only remembered; of several moves in a row the last one counts.
        moveX = r.X;
        moveY = r.Y;
        movePending = true;
      } else if (r.Op == 10 || r.Op == 12) {
        if (movePending) {
          // With depth -2, a move to (0,0) and a draw to (10,0) give 11 (0,0,0), 12 (0,0,-2), 12
          // (10,0,-2).
          emit(11, moveX, moveY, 0.0f);
          emit(12, moveX, moveY, depth);
          movePending = false;
        }
        emit(12, r.X, r.Y, depth);
      }
    }
    // A block shorter than asked for is the last one.
    if (n < kReadBlock) break;
  }
  LastIOResult = 0;
  flush();
  unchecked::Close(in);
  if (out.IsOpen()) Close(out);
}

void BeginReliefPathLayer(int32_t layer, int16_t tool) {
  TToolRec t{};
  GetToolRec(t, tool);
  NewElementFileWithHeader(t, tool, PathLayerFileName(layer));
}

void ChooseToolCorrectionKind(int16_t column, int16_t& kind) {
  TMenuRec menu;
  InitMenu(menu);
  menu.X = int16_t(column * 8);
  menu.Y = 0;
  menu.Title = GetText(kKindTitle, kMenuTextWidth);
  menu.Items[1] = GetText(kExactText, kMenuTextWidth);
  menu.Icons[1] = "RelFrKExakt";
  menu.Items[2] = GetText(kTipText, kMenuTextWidth);
  menu.Icons[2] = "RelFrSpitz";
  menu.Selected = 1;
  RunMenu(menu);
  // Any other selection leaves kind as the caller set it.
  if (menu.Selected == 1) kind = kExactToolCorrection;
  if (menu.Selected == 2) kind = kTipToolCorrection;
}

void ShowReliefResultMessage(int32_t result) {
  if (result == 1)
    ShowCurrentReliefUnreadable();
  else if (result == 2 || result == 3)
    ShowError(58);
}

float PercentOfSum(float a, float b, float p) { return float((a + b) * p / 100.0f); }

void GrowByCellSize(float& a, float& b, int32_t kind, float cellY, float cellX) {
  // Kind 1 with cells of 0.1 and 0.2 adds 2 x 0.2 = 0.4 to both values.
  const float d = float(kind == 0 || kind == 1 ? 2 : 1) * std::max(cellY, cellX);
  a += d;
  b += d;
}

void MarkReliefPathDone(float value) {
  std::vector<uint8_t> section(kReliefSettingsBytes);
  // The section is read first so that its other bytes survive the write.
  ReadSection(kReliefSettingsSection, section.data(), kReliefSettingsBytes);
  section[kReliefPathMarkByte] = 1;
  // Copied bytewise because offset 13 is not aligned for a float.
  std::memcpy(section.data() + kReliefPathValueByte, &value, sizeof value);
  WriteSection(kReliefSettingsSection, section.data(), kReliefSettingsBytes);
}

void ClearReliefPathMark() {
  std::vector<uint8_t> section(kReliefSettingsBytes);
  ReadSection(kReliefSettingsSection, section.data(), kReliefSettingsBytes);
  // Without a mark there is nothing to write; the value at byte 13 stays either way.
  if (section[kReliefPathMarkByte] == 0) return;
  section[kReliefPathMarkByte] = 0;
  WriteSection(kReliefSettingsSection, section.data(), kReliefSettingsBytes);
}

}  // namespace zarn
