// An STL or DXF 3D-face import given up on the "New relief" form, as a user
// does it in the real program: the relief tab, the import menu's "STL" row
// (the model placed with the tick) or its "DXF-3DFace" row, then Escape,
// Cancel or the window's close box on the form that asks for the new
// relief's size. No relief was made, so nothing may ask to move it or touch
// the user's relief: its heights and its name stay byte for byte, and the
// work area and the view stay the user's, at the end and after the next
// start. The short import menu (which moved the relief's top to Z 0 after
// the form without asking) is reached through a menu file that puts it in
// the full menu's place. An import stopped after the form, once the new
// relief is made, leaves the user's relief and work area as the cancel
// does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "support/close_box_run.h"
#include "support/relief_run_files.h"
#include "support/scripted_run.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using testing::BoxStl;
using testing::Click;
using testing::ExpectReached;
using testing::Idle;
using testing::ReadWholeFile;
using testing::Settled;
using testing::Started;

constexpr int kFullImportMenu = 3308;
constexpr int kShortImportMenu = 3309;

// Every record of the menu file that runs the full import menu runs the
// short one instead, as a menu file of the user's own may have it.
void ShortMenuInPlaceOfTheFull(const fs::path& menuFile) {
  std::string bytes = ReadWholeFile(menuFile);
  int replaced = 0;
  for (size_t at = 0; at + 42 <= bytes.size(); at += 42)
    if (bytes.compare(at + 36, 4, "3308") == 0) {
      bytes.replace(at + 36, 4, "3309");
      ++replaced;
    }
  ASSERT_GT(replaced, 0);
  std::ofstream(menuFile, std::ios::binary | std::ios::trunc) << bytes;
}

// The view as before the import: the user's relief (a grey square of
// 50 mm at the origin) fills the lower left of the drawing area.
bool ReliefShownAsBefore(const platform::Surface& s) {
  int grey = 0;
  for (int32_t y = 520; y < 580; ++y)
    for (int32_t x = 50; x < 80; ++x) {
      const uint32_t p = s.At(x, y);
      const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
      grey += r == g && g == b && r > 100 && r < 200 ? 1 : 0;
    }
  return grey == 60 * 30;
}

// A file to import, the row that imports it, and what comes between the
// file's choice and the size form.
struct TImport {
  const char* Name;
  std::string Bytes;
  const char* Row;
  std::string ToTheForm;
};

// The import from the menu `code` given up on the size form by `way`.
void ExpectCancelledImportKeepsTheRelief(const char* tag, int code, const TImport& import,
                                         const std::string& way) {
  const testing::ScriptedRun run(tag);
  // A first session lays out the program folder with its menu file.
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  if (code == kShortImportMenu) ShortMenuInPlaceOfTheFull(run.home / "ZARN.TXT");
  const testing::TImportKept kept = testing::ReadyForAnImport(run, import.Name, import.Bytes);
  if (::testing::Test::HasFailure()) return;
  // The relief tab, the import menu, the file's row, the file; on to the
  // form; the form given up. What the program asks next (nothing, when all
  // is well) is left by the close.
  const std::string script = Started() + Settled("723 108") + Settled("749 173") +
                             Settled(import.Row) + "text \"" + (run.home / import.Name).string() +
                             "\"\nkey Enter\nsettle\n" + Idle(10) + import.ToTheForm +
                             "settle\n" + Idle(10) + run.Shot("form.bmp") + way + Idle(20) +
                             "settle\n" + testing::ReachedShot(run) + "close\n";
  ASSERT_EQ(run.Run(script), 0);
  ExpectReached(run, {code, ReliefShownAsBefore});
  testing::ExpectTheImportLeftReliefAndWorkArea(run, kept);
}

// The STL box, placed with the tick in the placement dialog's title bar.
TImport Stl(int code) {
  return {"BOX.STL", BoxStl(), code == kShortImportMenu ? "650 179" : "650 431",
          Click("762 96", 30)};
}

// The one face in the full menu's DXF-3DFace row.
TImport DxfFace() { return {"FACE.DXF", testing::OneFaceDxf(), "650 452", ""}; }

const std::string kEscape = "key Esc\n";
const std::string kCancel = Click("512 174", 10);

// A DXF of n x n faces over 60 x 40 mm at the origin, a gentle slope from
// 1 to 3.4 mm: at n = 150 its scan runs long enough for Escape to fall in it.
TImport DxfFaces(int n) {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  char number[32];
  const auto put = [&](int code, double v) {
    std::snprintf(number, sizeof number, "%.4f", v);
    dxf += std::to_string(code) + "\n" + number + "\n";
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x0 = i * 60.0 / n, x1 = (i + 1) * 60.0 / n;
      const double y0 = j * 40.0 / n, y1 = (j + 1) * 40.0 / n;
      const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      dxf += "0\n3DFACE\n8\n0\n";
      for (int k = 0; k < 4; ++k) {
        put(10 + k, corners[k][0]);
        put(20 + k, corners[k][1]);
        put(30 + k, 1.0 + 0.02 * corners[k][0] + 0.03 * corners[k][1]);
      }
    }
  return {"FACES.DXF", dxf + "0\nENDSEC\n0\nEOF\n", "650 452", ""};
}

// An STL box cut into 2 x n x n facets on its top (each side a single pair
// of facets), in STL's binary form: more facets than the rasteriser reads in
// one block, so that it looks for Escape while it rasterises.
TImport StlTiles(int n) {
  std::string bytes(80, '\0');
  std::vector<std::array<float, 9>> facets;
  const auto quad = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                        std::array<float, 3> d) {
    facets.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
    facets.push_back({a[0], a[1], a[2], c[0], c[1], c[2], d[0], d[1], d[2]});
  };
  const float w = 10.0f, h = 8.0f, top = 2.0f;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x0 = w * i / n, x1 = w * (i + 1) / n, y0 = h * j / n, y1 = h * (j + 1) / n;
      quad({x0, y0, top}, {x1, y0, top}, {x1, y1, top}, {x0, y1, top});
    }
  quad({0, 0, 0}, {0, h, 0}, {w, h, 0}, {w, 0, 0});
  quad({0, 0, 0}, {w, 0, 0}, {w, 0, top}, {0, 0, top});
  quad({0, h, 0}, {0, h, top}, {w, h, top}, {w, h, 0});
  quad({0, 0, 0}, {0, 0, top}, {0, h, top}, {0, h, 0});
  quad({w, 0, 0}, {w, h, 0}, {w, h, top}, {w, 0, top});
  const uint32_t count = uint32_t(facets.size());
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (const auto& f : facets) {
    const float normal[3] = {0, 0, 0};
    bytes.append(reinterpret_cast<const char*>(normal), sizeof normal);
    bytes.append(reinterpret_cast<const char*>(f.data()), sizeof(float) * 9);
    bytes.append(2, '\0');
  }
  return {"TILES.STL", bytes, "650 431", Click("762 96", 30)};
}

// The import from the full menu up to its size form, where `atTheForm`
// ends it; the session closed. Then and after a second start the relief is
// the user's, byte for byte, and the work area ZARN.PAR keeps is as before.
// `stopped`: the import was stopped by Escape and "Yes", which the session
// log shows.
void ExpectEndedImportKeepsTheReliefAndTheWorkArea(const char* tag, const TImport& import,
                                                   const std::string& atTheForm, bool stopped) {
  const testing::ScriptedRun run(tag);
  ASSERT_EQ(run.Run(Started() + "close\n"), 0);
  const testing::TImportKept kept = testing::ReadyForAnImport(run, import.Name, import.Bytes);
  if (::testing::Test::HasFailure()) return;
  const std::string script = Started() + Settled("723 108") + Settled("749 173") +
                             Settled(import.Row) + "text \"" + (run.home / import.Name).string() +
                             "\"\nsettle\n" + Idle(10) + "key Enter\nsettle\n" + Idle(10) +
                             import.ToTheForm + "settle\n" + Idle(10) + run.Shot("form.bmp") +
                             atTheForm;
  ASSERT_EQ(run.Run(script), 0);
  if (stopped)
    EXPECT_NE(ReadWholeFile(run.home / "MENUREC.TXT").find("Abbruch mit Esc"), std::string::npos);
  testing::ExpectTheImportLeftReliefAndWorkArea(run, kept);
}

// The window's close box while the form is up: the session ends there, as
// a cancel of the form.
const std::string kCloseBox = "close\n";
// The form's OK (the tick in its title bar), then Escape and "Yes" at the
// question: the key is read where the import first looks for Escape after
// the form, in its scan of the faces (every 256 faces) or its rasterising
// of the facets (after each block of 9999), the new relief made and not yet
// merged into.
const std::string kOkThenStop = Click("490 175", 0) + "key Esc\n" + Idle(10) + "key J\n" +
                                Idle(10) + "settle\n" + Idle(10) + "close\n";

TEST(StlCancelRun, EscapeOnTheFormOfTheFullMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-full-esc", kFullImportMenu, Stl(kFullImportMenu), kEscape);
}

TEST(StlCancelRun, CancelOnTheFormOfTheFullMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-full-button", kFullImportMenu, Stl(kFullImportMenu), kCancel);
}

TEST(StlCancelRun, EscapeOnTheFormOfTheShortMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-short-esc", kShortImportMenu, Stl(kShortImportMenu), kEscape);
}

TEST(StlCancelRun, CancelOnTheFormOfTheShortMenuKeepsTheRelief) {
  ExpectCancelledImportKeepsTheRelief("stl-cancel-short-button", kShortImportMenu, Stl(kShortImportMenu), kCancel);
}

TEST(StlCancelRun, EscapeOnTheFormOfADxfFaceImportKeepsTheReliefAndTheWorkArea) {
  ExpectCancelledImportKeepsTheRelief("dxf-cancel-esc", kFullImportMenu, DxfFace(), kEscape);
}

TEST(StlCancelRun, TheCloseBoxOnTheFormOfADxfFaceImportKeepsTheWorkArea) {
  ExpectEndedImportKeepsTheReliefAndTheWorkArea("dxf-close-form", DxfFace(), kCloseBox, false);
}

TEST(StlCancelRun, TheCloseBoxOnTheFormOfAnStlImportKeepsTheWorkArea) {
  ExpectEndedImportKeepsTheReliefAndTheWorkArea("stl-close-form", Stl(kFullImportMenu), kCloseBox,
                                                false);
}

TEST(StlCancelRun, ADxfFaceImportStoppedInItsScanKeepsTheRelief) {
  ExpectEndedImportKeepsTheReliefAndTheWorkArea("dxf-stop-scan", DxfFaces(150), kOkThenStop, true);
}

TEST(StlCancelRun, AnStlImportStoppedInItsRasterisingKeepsTheRelief) {
  ExpectEndedImportKeepsTheReliefAndTheWorkArea("stl-stop-raster", StlTiles(80), kOkThenStop,
                                                true);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
