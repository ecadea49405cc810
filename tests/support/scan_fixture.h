// A program folder with a scan raster: Scan0.TMP written from rows of
// bytes and the geometry set, and the file read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/scan/scan_raster.h"
#include "support/temp_program_folder.h"

namespace zarn::testing {

class ScanFolder : public TempProgramFolder {
 protected:
  // rows: one string of '#' (black) and '.' (white) per row, all as wide.
  void PutScan(const std::vector<std::string>& rows, int32_t dpi = 600) {
    TScanImage img;
    img.Resize(int32_t((rows[0].size() + 7) / 8 * 8), int32_t(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c] == '#') img.Set(int32_t(c), int32_t(r), true);
    PutImage(img, dpi);
  }
  void PutImage(const TScanImage& img, int32_t dpi = 600) {
    WriteFile("Scan0.TMP", std::string(img.bits.begin(), img.bits.end()));
    ScanWidth = img.width;
    ScanHeight = img.height;
    ScanDpi = dpi;
    SaveScanGeometry();
  }
  std::string ScanBytes() const { return ReadFile("Scan0.TMP"); }
  TScanImage Loaded() const {
    TScanImage img;
    LoadScanImage(img);
    return img;
  }
  static std::vector<std::string> Picture(const TScanImage& img, int32_t columns) {
    std::vector<std::string> rows;
    for (int32_t r = 0; r < img.height; ++r) {
      std::string s;
      for (int32_t c = 0; c < columns; ++c) s += img.Get(c, r) ? '#' : '.';
      rows.push_back(s);
    }
    return rows;
  }
};

}  // namespace zarn::testing
