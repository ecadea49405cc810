// Raster previews of relief files and pictures for the file dialog's preview
// pane and the library browser's tiles. Each scales its raster down (never
// up) to the box and samples it by nearest neighbour; heights become relief
// palette colours or grey levels. STL and TIFF files are converted first
// into a relief of the preview's own.
//
// Every preview is silent and reads only: a missing, short or damaged file
// draws nothing (a too large STL file shows "*too big*"), and the user's
// work files (the current relief, its backups, VekAR2.TMP) are never
// written; the scratch files below are the previews' own and are deleted
// again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/element_records.h"
#include "ui/buttons.h"

namespace zarn {

inline constexpr const char* kPackedPreviewFile = "PrevZrp.TMR";
inline constexpr const char* kTiffPreviewFile = "PrevTif.TMR";
inline constexpr const char* kStlFacetPreviewFile = "PrevFacet.TMP";
inline constexpr const char* kStlReliefPreviewFile = "PrevStl.TMR";
// STL files of this size or more are not converted for a preview.
inline constexpr int64_t kStlPreviewLimit = 50'000'000;

// Builds a relief from a facet file into the target relief file; set at
// start-up by the relief construction. Empty: STL files preview as nothing.
using TFacetToReliefHook = std::function<void(const TBox3DRec& extents,
                                              const std::string& facetFile,
                                              const std::string& target)>;
extern TFacetToReliefHook FacetToReliefHook;

// The path's extension (with its dot, any case) is one of the three.
bool ExtensionIsOneOf(const std::string& path, const std::string& a, const std::string& b,
                      const std::string& c);

// The scale of a raster of the columns and rows in a box w x h: fits both,
// at most 1; 0 when nothing can be drawn.
double PreviewRasterScale(int32_t columns, int32_t rows, int32_t w, int32_t h);

// A 16-bit relief file (.ZRL, .BAK, .TMR) in the relief palette's colours.
void DrawReliefPreview(const std::string& path, const TButtonRec& box);
void FramedReliefPreview(const std::string& path, const TButtonRec& box);
// A float relief file (.ZRS, .BAK, .TMR) in grey; frames itself.
void PreviewFloatRelief(const std::string& path, const TButtonRec& box);
// A foreign relief file (.RLF, .BAK or no extension) in grey; frames itself
// and names the relief in the status line.
void DrawRlfReliefPreview(const std::string& path, const TButtonRec& box);
// By extension: .ZRP unpacked first, .ZRL, .ZRS and .RLF.
void DrawReliefFilePreview(const std::string& path, const TButtonRec& box);
// A grey TIFF picture through a grey relief.
void DrawTiffPreview(const std::string& path, const TButtonRec& box);
// An STL model through a relief built from its facets, with the flag its
// size label; "*too big*" for files of kStlPreviewLimit bytes or more.
void DrawStlPreview(const std::string& path, const TButtonRec& box, int16_t fillColour,
                    bool sizeLabel);
void FramedStlPreview(const std::string& path, const TButtonRec& box);
// A single-plane PCX picture of 1, 4 or 8 bits per pixel in grey.
void DrawPcxPreview(const std::string& path, const TButtonRec& box);
void FramedPcxPreview(const std::string& path, const TButtonRec& box);
// A BMP (kind 0), GIF (1) or JPEG (2) picture in grey.
void DrawPicturePreview(const std::string& path, uint8_t kind, const TButtonRec& box);
void FramedPicturePreview(const std::string& path, uint8_t kind, const TButtonRec& box);

}  // namespace zarn
