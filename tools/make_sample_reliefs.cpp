// Makes the sample reliefs the relief wizard offers for import, with the
// program's own dome construction, packed as the program packs a relief:
//
//   zarn_make_sample_reliefs FOLDER
//
// writes into FOLDER (created when missing):
//   KUPPEL.ZRP   a single dome, 50 x 50 mm
//   ROSETTE.ZRP  a centre dome ringed by eight petals, 60 x 60 mm
//   NOPPEN.ZRP   a texture tile of 4 x 4 knobs that repeats seamlessly,
//                40 x 40 mm
// Every sample has cells of 0.5 mm, a height step of 0.01 mm and a ground
// at height 0.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/folders.h"
#include "relief/construct/ellipsoid_dome.h"
#include "relief/model/files/packed_relief.h"
#include "relief/model/files/relief_files.h"
#include "relief/model/raster/relief_raster.h"

namespace {

constexpr float kCell = 0.5f;
constexpr float kStep = 0.01f;

// A dome of height h (mm) cut from a sphere of radius r around (x, y).
struct Dome {
  float X, Y, H, R;
};

struct Sample {
  const char* File;
  const char* Name;
  int Cells;  // square: cells per side
  std::vector<Dome> Domes;
};

std::vector<Sample> Samples() {
  std::vector<Sample> out;
  out.push_back({"KUPPEL.ZRP", "Kuppel", 100, {{25, 25, 8, 30}}});
  Sample rosette{"ROSETTE.ZRP", "Rosette", 120, {{30, 30, 6, 12}}};
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    rosette.Domes.push_back({float(30 + 18 * std::cos(a)), float(30 + 18 * std::sin(a)), 4, 8});
  }
  out.push_back(rosette);
  // Knobs every 10 mm from 5 mm on: the tile of 80 cells (40 mm) repeats
  // with the same spacing across its edges.
  Sample knobs{"NOPPEN.ZRP", "Noppen", 80, {}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) knobs.Domes.push_back({5.0f + 10 * i, 5.0f + 10 * j, 2, 6});
  out.push_back(knobs);
  return out;
}

bool MakeSample(const Sample& s, const std::string& folder) {
  using namespace zarn;
  TReliefRaster raster;
  FillReliefHeader(raster.Header, uint16_t(s.Cells), s.Cells, 0, 0, kCell, kCell, kStep, 0, 0, 0,
                   s.Name);
  if (!AllocRasterRows(raster)) return false;
  FillRaster(raster, 0);
  int32_t row = 0;
  // The dome construction holds a raised cap's height negated.
  for (const Dome& d : s.Domes) DomeFill(raster, row, 0, d.X, d.Y, -d.H, d.R, d.R, 0);
  int16_t highest = 0;
  for (int32_t r = 0; r < raster.RowCount(); ++r)
    for (int32_t c = 0; c < s.Cells; ++c) highest = std::max(highest, raster.Rows[size_t(r)][size_t(c)]);
  FillReliefHeader(raster.Header, uint16_t(s.Cells), s.Cells, 0, highest, kCell, kCell, kStep, 0,
                   0, 0, s.Name);
  const std::string unpacked = folder + "sample.ZRL";
  // The construction raster holds its bottom row first, the file its top row.
  SaveRasterFile(raster, unpacked, true);
  FreeRaster(raster);
  const bool packed = PendingErrorCode == 0 && PackReliefComplete(unpacked, folder + s.File);
  std::error_code ec;
  std::filesystem::remove(unpacked, ec);
  return packed && PendingErrorCode == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zarn_make_sample_reliefs FOLDER\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.back() != '/') folder += '/';
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // A failed write logs into the program folder: here, the output folder's
  // parent would be a stranger's, so the log goes beside the samples.
  zarn::ProgramFolder = zarn::WorkFolder = folder;
  for (const Sample& s : Samples()) {
    if (!MakeSample(s, folder)) {
      std::fprintf(stderr, "zarn_make_sample_reliefs: cannot write %s%s\n", folder.c_str(), s.File);
      return 1;
    }
  }
  return 0;
}
