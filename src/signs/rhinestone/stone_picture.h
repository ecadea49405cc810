// Command 804: rhinestones from a picture. The picture becomes a relief,
// the relief is resampled to one cell per stone, and each cell's grey level
// puts a stone point into one of up to 16 level layers; the levels then get
// their own stone diameters, become circles or drilling cycles, and the
// sheet gets four corner holes for registration. A step menu leads through
// it; the user's own relief is kept aside and put back at the end.
#pragma once

#include <cstdint>
#include <string>

#include "signs/rhinestone/rhinestone_params.h"

namespace zarn {

inline constexpr const char* kStoneCountList = "DatLayerPkt.txt";

// The wizard's state for one run.
struct TStonePictureState {
  float SizeX = 0;
  float SizeY = 0;
  float Distance = 2.0f;
  int16_t Levels = 0;
  int16_t Step = 0;  // 0, 1 size, 2 relief, 3 layers, 5 diameters, 6 circles, 7 drills, 8 done
};

// The first level layer: HighestLayer halved.
int16_t FirstStoneLayer();

// Makes room for n level layers (HighestLayer raised to 2n after warning
// 4029 / 1514 when below 2n - 1); true when the layers are empty, else
// warning 4028 and false.
bool ReserveStoneLayers(int16_t n);

// The level of a height: (h - min) / range x (n - 1) rounded, within
// 0..n - 1; level 0 when the range is not positive.
int16_t StoneLevelOf(int32_t height, int32_t minHeight, int32_t range, int16_t n);

// A stone point per cell of the current relief (the last column gives
// none) into layer f + its level.
void GreyLevelsToStoneLayers(int16_t n, int16_t f);

// The list of stone counts per level and their total.
void WriteStoneCountList(int16_t levels, int16_t f, const std::string& name);

// The largest diameter a level may have: the distance less 0.1, at least 0.1.
float LevelDiameterMax(float distance);

// The corner holes of step 8; false when the dialog was cancelled.
bool EditCornerHoleParams(TRhinestoneParamRec& p);

// The steps; each returns with the state's step updated.
void EditPictureSize(TStonePictureState& s);
void EditPictureStoneParams(TStonePictureState& s, const std::string& picture,
                            const std::string& preview);
void CreateStoneLayers(TStonePictureState& s);
void ListStoneCounts(const TStonePictureState& s);
void EditLevelDiameters(TStonePictureState& s);
void LevelStonesToCircles(TStonePictureState& s);
void LevelStonesToDrillCycles(TStonePictureState& s);
void AddCornerHoles(TStonePictureState& s);

void RhinestonePictureWizard(const std::string& picture, const std::string& preview);
void RhinestoneFromPicture();

}  // namespace zarn
