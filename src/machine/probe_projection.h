// The probe-and-project run: a machining file is probed on the machine and
// written again with every milling block's depths following the probed
// surface, either over a probed raster under the block (grid probing) or by
// a radial profile probed along a drawn probe contour of the job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/element_records.h"
#include "machine/machine_record.h"
#include "machine/surface_scan.h"

namespace zarn {

inline constexpr const char* kProjectedJobName = "VekAR10.TMP";
constexpr int kProbeBlockCapacity = 100;
constexpr int kProbeContourPointCapacity = 10000;

// One entry of the block table; its milling half and its probe half are
// filled by separate counters.
struct TProbeBlockRec {
  int16_t ObjectNumber = 0;
  int32_t StartRecord = 0;
  int32_t EndRecord = 0;
  int16_t ProbeNumber = 0;
  int16_t FirstPoint = 0;
  int16_t EndPoint = 0;
};

// What the scan of a job found.
struct TProbeJobScan {
  std::vector<TProbeBlockRec> Blocks = std::vector<TProbeBlockRec>(kProbeBlockCapacity);
  int MillingCount = 0;
  int ProbeCount = 0;
  std::vector<TElementRec> Points;  // the probe contours' points, at most 10000
};

// The whole run. jobPath names the job and receives the projected job's
// name (its copy's name when the job held no milling block); lowest is the
// lowest probed height of the last contour-probed block.
void RunContourProbing(std::string& jobPath, int maxLength, TMachineRec& machine, float& lowest);
// Copies the job to its ".BAK" name, op-157 tags of milling blocks reduced
// to their station, and fills the tables. False when the job could not be
// read or the copy not written.
bool ScanProbeJob(const std::string& jobPath, std::string& copyName, TProbeJobScan& scan);
// The run over the milling blocks into the result file.
void ProbeAndProjectBlocks(const std::string& source, TProbeJobScan& scan, TMachineRec& machine,
                           float& lowest);
// Grid probing and projection of one block; mode -1 probes.
void ProbeGridAndProject(const std::string& source, const std::string& result, int32_t start,
                         int32_t end, int16_t mode, TMachineRec& machine);
// Projection of one block along its probe contour (points first..end-1).
void ProjectAlongProbeContour(const std::string& source, const std::string& result, int32_t start,
                              int32_t end, const TProbeJobScan& scan, int first, int endPoint,
                              TMachineRec& machine, float& lowest);

// The resampling of a probe contour at the spacing s into the list; false
// (pending error code 1) when it would need more points than the list holds.
bool ResampleProbeContour(const TElementRec* points, int count, float s, TProbePointList& list);

}  // namespace zarn
