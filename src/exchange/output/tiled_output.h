// Machining a drawing larger than the machine's table piece by piece: the
// machining file of the chosen layers is built once, the user lays a grid
// of overlapping tiles over the work area, and each tile's part, moved to
// the origin, goes to the machining output's destination after a question.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exchange/exchange_settings.h"
#include "foundation/element_records.h"
#include "toolpaths/machining_file.h"

namespace zarn {

// The tile settings of settings section 21 (bytes 8 to 24).
struct TTileSettings {
  float Width = 300.0f;
  float Height = 300.0f;
  float OverlapX = 10.0f;
  float OverlapY = 10.0f;
  uint8_t Corner = 1;  // 1 top left, 2 top right, 3 bottom left, 4 bottom right
};
// Read and held to the dialog's limits (10 to 9999.999 for the sizes, 0 to
// half the size for the overlaps), so that every walk ends.
TTileSettings ReadTileSettings();
void WriteTileSettings(const TTileSettings& tiles);

// The first tile's lower-left corner and the step signs from the start
// corner (any corner other than 2 to 4 acts as 1).
void TileCornerSteps(uint8_t corner, const TBoxRec& area, float width, float height, float& x,
                     float& y, int& stepX, int& stepY);
// The lower-left corners of all tiles in walking order (numbered from 1).
std::vector<TProfilePointRec> WalkTiles(const TTileSettings& tiles, const TBoxRec& area);

// True when one of the first 5000 records of the file is a draw (op 10 or 12).
bool TileHasDraws(const std::string& fileName);

// The routines the tiled output calls, with the real ones as defaults.
#define ZARN_TILE_ROUTINES(X)                                                  \
  X(RunLayerPanel, bool(TOutputLayers&))                                       \
  X(BuildMachiningFile, void(const std::string&, const std::string&,           \
                             const uint8_t(&)[kLayerOrderSize], bool, bool))   \
  X(TileOutputDialog, bool())                                                  \
  X(AskSendTile, bool(int32_t))                                                \
  X(AskAbort, bool())                                                          \
  X(ExportMenu, void(const std::string&))                                      \
  X(DispatchImportExport, bool(const std::string&, bool))

struct TTileRoutines {
#define ZARN_TILE_MEMBER(name, signature) std::function<signature> name;
  ZARN_TILE_ROUTINES(ZARN_TILE_MEMBER)
#undef ZARN_TILE_MEMBER
};
TTileRoutines& TileRoutines();
void ResetTileRoutines();

// Code 3197.
void OutputMachiningTiles();
// The tile dialog at the right screen edge; writes the settings however it
// is left; true only for "OK".
bool TileOutputDialog();
// The tiles over the machining file in the drawing area.
void DrawTilePreview();

}  // namespace zarn
