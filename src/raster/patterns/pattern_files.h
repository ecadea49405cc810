// Element files of the pattern chain: read whole or block by block and
// written through a buffer, all on the quiet file layer (failures land in
// ReliefState), and the one guard every stage puts before a loop that steps
// by a spacing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

// The work files of the chain, in the working folder.
inline constexpr const char* kFlatPatternFile = "VekAR1.TMP";
inline constexpr const char* kModulatedPatternFile = "VekAR2.TMP";
inline constexpr const char* kDepthBandFile = "VekAR3.TMP";

// Below this a spacing, wavelength, cell size or band depth would let a
// loop run (almost) forever.
inline constexpr float kLeastPatternStep = 0.001f;
// "Spacing too small: nothing computed".
inline constexpr uint16_t kTextStepTooSmall = 5750;

// True (and the message shown) when the value is below kLeastPatternStep or
// not a number; callers then generate nothing.
bool RefuseTinyStep(float value);

// The outcome of a stage's copy or append: one that did not arrive whole
// shows the write error and sets ReliefState to 1011, so that no later
// stage works on a file that lost its end. Returns `whole`.
bool CheckPatternWrite(bool whole);

// The whole file; a missing file gives no records (and the state the quiet
// layer sets). A trailing part record is ignored.
std::vector<TElementRec> ReadPatternRecords(const std::string& name);
// Creates the file anew (or appends) and writes the records.
void WritePatternRecords(const std::string& name, const std::vector<TElementRec>& records,
                         bool append);

// A buffered writer of 13-byte records: flushed every kWriterBlock records
// and on Close (also by the destructor).
class TRecordWriter {
 public:
  static constexpr size_t kWriterBlock = 2000;
  TRecordWriter() = default;
  ~TRecordWriter() { Close(); }
  TRecordWriter(const TRecordWriter&) = delete;
  TRecordWriter& operator=(const TRecordWriter&) = delete;
  // False when the file could not be created or opened.
  bool Open(const std::string& name, bool append);
  void Put(const TElementRec& r);
  void Put(uint8_t op, float x, float y, float z) { Put(TElementRec{op, x, y, z}); }
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  int64_t Written() const { return written_; }

 private:
  void Flush();
  TFileVar file_;
  std::vector<TElementRec> buffer_;
  int64_t written_ = 0;
};

// Reads a file block by block.
class TRecordReader {
 public:
  bool Open(const std::string& name);
  // The next block (at most n records); empty at the end.
  const std::vector<TElementRec>& Next(size_t n);
  void Close();

 private:
  TFileVar file_;
  std::vector<TElementRec> block_;
};

}  // namespace zarn
