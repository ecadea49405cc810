// A headless screen with a preview box for the preview tests: the viewport
// is set to the box as the file dialog sets it, so previews draw at (0, 0)
// of the box; pixels are counted inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/temp_program_folder.h"
#include "ui/buttons.h"

namespace zarn::testing {

class PreviewBoxTest : public TempProgramFolder {
 protected:
  static constexpr int kX = 100, kY = 100, kW = 200, kH = 150;
  static constexpr uint32_t kWhite = 0x00FFFFFF;

  void SetUp() override {
    TempProgramFolder::SetUp();
    EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    ClearScreen();
  }
  void TearDown() override {
    RecordDrawing(nullptr);
    SetFullViewPort();
    TempProgramFolder::TearDown();
  }
  void ClearScreen() {
    SetFullViewPort();
    platform::Framebuffer().Fill(kWhite);
    SetViewPort(kX, kY, kX + kW, kY + kH);
  }
  static TButtonRec Box(int16_t w = kW, int16_t h = kH) {
    TButtonRec b;
    b.X2 = w;
    b.Y2 = h;
    return b;
  }
  // A pixel of the box (box coordinates).
  static uint32_t At(int x, int y) {
    return platform::Framebuffer().At(kX + x, kY + y) & platform::kPixelMask;
  }
  // Pixels of the box that are not white (or that are of one colour).
  static int NotWhite() { return CountWhere([](uint32_t p) { return p != kWhite; }); }
  static int CountOf(uint32_t colour) {
    return CountWhere([colour](uint32_t p) { return p == colour; });
  }
  template <typename F>
  static int CountWhere(F f) {
    int n = 0;
    for (int y = 0; y <= kH; ++y)
      for (int x = 0; x <= kW; ++x)
        if (f(At(x, y))) ++n;
    return n;
  }
  // Pixels outside the box that are not white: previews stay inside it.
  static int OutsideBox() {
    int n = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        if (x >= kX && x <= kX + kW && y >= kY && y <= kY + kH) continue;
        if ((platform::Framebuffer().At(x, y) & platform::kPixelMask) != kWhite) ++n;
      }
    return n;
  }
  // The rightmost and lowest non-white columns and rows of the box (-1: none).
  static int LastColumn() {
    for (int x = kW; x >= 0; --x)
      for (int y = 0; y <= kH; ++y)
        if (At(x, y) != kWhite) return x;
    return -1;
  }
  static int LastRow() {
    for (int y = kH; y >= 0; --y)
      for (int x = 0; x <= kW; ++x)
        if (At(x, y) != kWhite) return y;
    return -1;
  }
};

}  // namespace zarn::testing
