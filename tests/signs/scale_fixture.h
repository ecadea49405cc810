// The ground of the scale tests: a sign folder with the texts the scale
// commands show, a scale text image, a plain parameter record (every level
// off, line ticks standing above the base line, numbers horizontal) and
// the ticks read back as the contours appended to layer 0.
#pragma once

#include <string>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/texts.h"
#include "signs/scale/scale_files.h"
#include "signs/scale/scale_geometry.h"
#include "support/element_file_io.h"
#include "support/sign_fixture.h"
#include "support/text_file.h"

namespace zarn::testing {

class ScaleFolder : public SignFolder {
 protected:
  void SetUp() override {
    SignFolder::SetUp();
    WriteFile(kTextFileName, MakeTextFile({{78, "No text lines"},
                                           {2042, "The file cannot be opened!"},
                                           {5650, "Number out of range"},
                                           {5651, "No field"},
                                           {4003, "No tabs"},
                                           {4010, "Rows do not fit"}},
                                          6000));
    OpenTextFile();
    ScaleImage = std::make_unique<TScaleTextImage>();
    ResetScaleTextImage();
    ScaleKind = 1;
    ScaleParams = PlainScale();
  }
  void TearDown() override {
    ScaleImage.reset();
    CloseTextFile();
    SignFolder::TearDown();
  }

  static TScaleParamsRec PlainScale() {
    TScaleParamsRec s{};
    s.Length = 100;
    s.TickPosition = 'O';
    s.Radius = 50;
    s.StartAngle = 180;
    s.RingPosition = 'A';
    for (TScaleLevelRec& l : s.Levels) l = TScaleLevelRec{0, 3.5f, 0, 1, 'N'};
    s.TextOffset = 10;
    s.TextDirection = 'N';
    s.TextOrientation = 'H';
    s.NumberStart = 1;
    s.NumberStep = 1;
    return s;
  }
  static void Level(int n, float interval, float length, char number = 'N') {
    ScaleParams.Levels[n - 1] = TScaleLevelRec{interval, length, 0, 1, number};
  }

  // The ticks written into the current layer, one contour each.
  static std::vector<Records> WrittenTicks() {
    std::string name;
    CurrentLayerFileName(name);
    return SplitContours(GetRecords(name));
  }
  static int16_t NumberLines() { return ScaleImage->Header.LineCount; }
};

}  // namespace zarn::testing
