// The arc-step settings (resolution, least and most steps per radian) set
// for one test and given back as they were when it ends, so that the
// number of points an arc expands to is known.
#pragma once

#include <cstdint>

#include "foundation/settings_file.h"

namespace zarn::testing {

class ArcStepsFor {
 public:
  ArcStepsFor(int16_t resolution, float least, float most)
      : resolution_(ArcResolution), least_(ArcStepMin), most_(ArcStepMax) {
    ArcResolution = resolution;
    ArcStepMin = least;
    ArcStepMax = most;
  }
  ~ArcStepsFor() {
    ArcResolution = resolution_;
    ArcStepMin = least_;
    ArcStepMax = most_;
  }
  ArcStepsFor(const ArcStepsFor&) = delete;
  ArcStepsFor& operator=(const ArcStepsFor&) = delete;

 private:
  int16_t resolution_;
  float least_, most_;
};

}  // namespace zarn::testing
