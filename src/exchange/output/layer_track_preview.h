// The milling-track preview: every visible layer's contours get the path
// the layer's tool would follow (offset by its radius, pocketed, drilled)
// and that path is drawn as a band as wide as the tool. Toolpath layers are
// drawn as the track of the tools their headers name; the text lines of the
// sign are rendered and treated like a layer. Nothing is written to the
// drawing: the work files VekAR2, VekAR9, VekAR10 and VekAR11 hold scratch.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "foundation/record_defaults.h"

namespace zarn {

inline constexpr const char* kTrackContourFile = "VekAR2.TMP";
inline constexpr const char* kTrackThinnedFile = "VekAR9.TMP";
inline constexpr const char* kTrackOffsetFile = "VekAR10.TMP";
inline constexpr const char* kTrackLeadFile = "VekAR11.TMP";

// Options byte 104 of settings section 0.
enum TrackOptionBits : uint8_t {
  kTrackWidthAtDepth = 0x04,  // offset radius from the tool's width at its depth
  kTrackFullEngine = 0x08,    // offsets by the contour-offset engine
  kTrackFillArea = 0x10,      // the area inside the path filled too
};

// What the preview draws and asks, with the real routines as defaults
// (tests record the calls and look at the work files as they stand then).
#define ZARN_TRACK_ROUTINES(X)                                           \
  X(DrawFileWide, void(const std::string&, int16_t, bool, float))        \
  X(DrawToolTrack, void(const std::string&, bool, int16_t, const TToolRec&)) \
  X(DrawElementFile, void(const std::string&, int32_t, int16_t, uint8_t)) \
  X(FillContoursPreview, void(const std::string&, int16_t))              \
  X(MarkFailedContour, void(const std::string&))                         \
  X(CheckEscAbort, bool())                                               \
  X(ShowEngineError, void())

struct TTrackRoutines {
#define ZARN_TRACK_MEMBER(name, signature) std::function<signature> name;
  ZARN_TRACK_ROUTINES(ZARN_TRACK_MEMBER)
#undef ZARN_TRACK_MEMBER
};
TTrackRoutines& TrackRoutines();
void ResetTrackRoutines();

// The state of one preview run: the tool table copy, the options and the
// contour being collected.
struct TTrackRun {
  std::vector<TToolRec> Tools;
  // Offset radius per tool, worked out once (kept beside the tools so the
  // copies handed to the cycle writers stay whole).
  std::vector<float> Radius;
  std::vector<uint8_t> RadiusKnown;
  uint8_t Options = 0;
  // The contour: its records (the first is its move-to) and its box.
  std::vector<TElementRec> Contour;
  TBoxRec Box{};
};

// Command 1306: the preview of the selection, or of every visible layer and
// the text lines. Leaves the pending error code 1 after Esc, or an engine
// code.
void ComputeLayerToolpaths();

// The steps, for the command and for tests. `run` must come from
// StartTrackRun.
void StartTrackRun(TTrackRun& run);
float LayerOffsetRadius(TTrackRun& run, int16_t layer);
void TrackLayerDrawing(TTrackRun& run, int16_t layer, const std::string& file, int16_t colour);
void TrackLayerToolpath(TTrackRun& run, int16_t layer, const std::string& file, int16_t colour);
void TrackTextLines(TTrackRun& run);
// The contours of the file, each finished by TrackContour.
void TrackContours(TTrackRun& run, const std::string& file, TToolRec& tool, int16_t colour,
                   float r);
void TrackContour(TTrackRun& run, TToolRec& tool, int16_t colour, float r);
// The offset of VekAR2.TMP at the signed distance into VekAR10.TMP; true
// when it holds at least 2 records and no error is pending.
bool OffsetForTrack(bool engine, float d);
void TrackCycle(TTrackRun& run, TToolRec& tool, int16_t colour, float r);
void TrackPocket(TTrackRun& run, TToolRec& tool, int16_t colour, float r);
void DrawTipTrack(const TToolRec& tool, float r, int16_t layerColour);

// The real drawing steps behind the routine table.
void FillContoursPreview(const std::string& file, int16_t colour);
void MarkFailedContour(const std::string& file);
// The records drawn as the track of the tool: with tipOnly the tip radius
// throughout, else the width the tool cuts at each record's depth.
void DrawToolTrack(const std::string& file, bool tipOnly, int16_t colour, const TToolRec& tool);

}  // namespace zarn
