// The output channel of the plotter and laser outputs: either a file, written
// through a 5000-byte buffer into "<name>.part" and renamed to its name when
// closed, or the serial link, byte by byte behind its handshake wait.
#pragma once

#include <cstdint>
#include <string>

#include <functional>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

inline constexpr uint16_t kPlotBufferSize = 5000;

class TPlotChannel {
 public:
  TPlotChannel() = default;
  TPlotChannel(const TPlotChannel&) = delete;
  TPlotChannel& operator=(const TPlotChannel&) = delete;
  ~TPlotChannel();

  // Creates the temporary file of the name; false when it cannot be made
  // (the checked wrappers have reported why).
  bool OpenFile(const std::string& name);
  // Every text goes to the serial link, which the caller opened.
  void UseSerial() { serial_ = true; }
  bool IsSerial() const { return serial_; }
  bool IsOpen() const { return serial_ || file_.IsOpen(); }

  // The text unchanged. Over the link each byte goes out while the link
  // state is 0; the rest is dropped once it is not.
  void Text(const std::string& text);
  // The text followed by CR LF.
  void Line(const std::string& text) { Text(text + "\r\n"); }
  // Writes the buffer out; a short write sets WriteFailed.
  void Flush();
  // File: flushes, closes and renames the temporary file to its name (what
  // was written stays, also after a stop by the user). After a short write
  // the temporary file is deleted, the older file of the name stays, and the
  // pending code is 102 unless a file wrapper left its own. Serial: nothing.
  // False when any write, the close or the rename failed.
  bool Close();

  bool WriteFailed = false;

 private:
  bool serial_ = false;
  std::string name_;
  TFileVar file_;
  std::string buffer_;
};

// Reads the element file in blocks of 5000 records through the shared
// buffer, with the progress bar over its record count. Nothing happens when
// it holds no more than minRecords records. `record` is called for every
// record and stops the walk by returning true; `afterBlock` is asked after
// every block and stops it the same way. False when the walk did not run.
bool WalkElementFile(const std::string& name, int64_t minRecords,
                     const std::function<bool(const TElementRec&)>& record,
                     const std::function<bool()>& afterBlock);

// Value rounded to the nearest integer (halves to the even neighbour) as
// decimal text; values beyond the 32-bit range are held to it.
std::string RoundedIntText(double value);

}  // namespace zarn
