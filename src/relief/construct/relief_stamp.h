// Placing a stored relief file into a construction raster: shifted to an
// insertion point P (the relief's lower-left corner before the turn), scaled
// by S in X, Y and Z, turned by theta about P and resampled bilinearly; and
// the helpers around it that the relief insert tool and the textures
// share: choosing a relief file, the working copy RELAR2.TMR, its mirrors,
// its box, its preview, the placement outline and the height-contour lines
// drawn into it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "relief/model/raster/relief_raster.h"
#include "relief/model/raster/scan_fill.h"

namespace zarn {

struct TWindowRec;

inline constexpr const char* kWorkingReliefName = "RELAR2.TMR";
inline constexpr const char* kWorkingReliefBackup = "RELAR2.BAK";
// The outline: the placed rectangle, the same inset by one and by two screen
// pixels, then up to 5000 records of height-contour lines.
inline constexpr int32_t kOutlineContourRecords = 5000;
inline constexpr int32_t kOutlineCapacity = 5016;

// The working box E0 (0, 0, low Z) / E1 (width, height, high Z) of a relief.
using TReliefBox = TElementRec[2];

// The services of the higher relief layers that these routines use; the
// texture layer installs them at start-up (InstallReliefKindRoutines).
struct TReliefStampServices {
  // The contours of a relief at an absolute height (mm), traced in memory.
  std::function<std::vector<TElementRec>(const std::string& relief, float level)> TraceLevel;
  // Mirrors of a relief file into another: 1 X, 2 Y, 3 Z; MirrorAny takes
  // either cell format.
  std::function<void(const std::string&, const std::string&, uint8_t)> MirrorAny;
  std::function<void(const std::string&, const std::string&, uint8_t)> MirrorFile;
  // The relief reduced by whole factors in X and Y into a second file.
  std::function<void(int32_t, int32_t, const std::string&, const std::string&)> Reduce;
  // The relief cut by closed contours (cells outside -1), cropped to the box.
  std::function<void(const std::string& source, const std::string& target,
                     std::span<const TElementRec> contours, uint8_t moveOrigin,
                     const TPointBoxRec& box, int32_t count)>
      CutByContours;
  // A raster coarsened in memory by the factor.
  std::function<void(TReliefRaster&, float)> Resample;
};
TReliefStampServices& ReliefStampServices();
// Empties the services again (the tests that install them).
void ResetReliefStampServices();

// The outline of a placement (count set; outline resized to hold it).
void ReliefOutline(const TElementRec& P, const TElementRec& S, const TReliefBox& E,
                   bool withContours, int32_t& count, std::vector<TElementRec>& outline,
                   float theta);

// Stamps the relief file into the caller's raster (no progress bar): each
// cell at its height, count x step + Z offset, times sZ, where that is
// above 0, raised by P.Z; rowIndex is the last row used.
void StampReliefFile(TReliefRaster& raster, int32_t& rowIndex, const TElementRec& P,
                     uint8_t show, const TReliefBox& E, const std::string& reliefFile,
                     const TElementRec& S, float theta);
// The same with P the point where the relief's centre lands.
void StampReliefFileCentred(TReliefRaster& raster, int32_t& rowIndex, const TElementRec& P,
                            uint8_t show, const TReliefBox& E, const std::string& reliefFile,
                            const TElementRec& S, float theta);
// A construction raster of the current relief, the relief stamped inside
// the outline's first rectangle with a progress bar, merged with the
// combine mode. True when the merged stamp had heights cut at the limit of
// the relief's cells.
[[nodiscard]] bool StampOutline(const TElementRec& P, const TElementRec& S, uint8_t mode,
                  const std::vector<TElementRec>& outline, uint8_t show,
                  const std::string& reliefFile, float theta);

// The open dialog for relief files in the last relief folder (settings
// section 13); empty when cancelled.
void ChooseReliefFile(std::string& name);
// Makes RELAR2.TMR from the relief file (unpacked, float cells made counts
// that stamp the same heights, or copied) with its range fitted, its holes
// kept as holes and left out of the range; name
// becomes RELAR2.TMR, or empty when no working copy could be made (and no
// RELAR2.TMR is left). The file is judged as it lies: one that is not
// whole, has no finite cell size above 0 or no finite range is told here
// (text 58); a working copy that could not be written too (text 8, pending
// code 1). A missing file is empty silently.
void MakeWorkingRelief(std::string& name);
// Mirrors the file in place: bit 0 Z, bit 1 Y, bit 2 X; the range is then
// that of the set cells.
void MirrorWorkingRelief(const std::string& name, uint8_t flags);
// The working box of a 16-bit relief file (origin and Z offset taken as 0);
// its Z extent is what the counts span, 0 for a flat relief.
void ReliefFileBox(const std::string& name, TReliefBox& E);
// Sets origin X and Y of the file's header to 0 when they are not.
void ZeroReliefOrigin(const std::string& name);
// A relief file's preview in the panel, titled with the title file's name,
// with its size along the top.
void ReliefPreviewPanel(const TWindowRec& panel, const std::string& titleFile,
                        const std::string& reliefFile);
// Eight height-contour lines of the relief into VekAR2.TMP.
void ReliefContourLines(const std::string& reliefFile);
// The factor a relief of rows x columns cells is reduced by for tracing (1:
// none).
int32_t ContourReductionFactor(int64_t cells);
// The outline drawn in XOR (drawing it twice erases it).
void DrawOutlineXor(const std::vector<TElementRec>& outline, int32_t count);

}  // namespace zarn
