/*
 * Moves a relief header and whole rows of 16-bit cells between memory and a file at computed byte
 * offsets, so rows can be taken in whatever order. One file stays bound to the object from Open or
 * Create until Close. Reads and writes succeed when the full byte count moved, and LastIOResult is
 * cleared each time, so the bool result alone tells of a failure.
 */
#include "relief/texture/relief_row_files.h"

namespace zarn {

namespace {

// Widened to 64 bits before multiplying, so large offsets do not overflow; with 1000 columns, row
// 3 starts 6000 bytes behind the header.
int64_t RowByte(int64_t row, int32_t columns) {
  return kReliefHeaderBytes + row * int64_t(columns) * 2;
}

}  // namespace

bool TReliefRowFile::Open(const std::string& name, bool writable) {
  Close();
  Assign(file_, name);
  // FileMode is global, so it is changed for this one Reset and then put back for later opens.
  const uint8_t mode = FileMode;
  FileMode = writable ? 2 : 0;
  unchecked::Reset(file_, 1);
  FileMode = mode;
  LastIOResult = 0;
  return file_.IsOpen();
}

bool TReliefRowFile::Create(const std::string& name) {
  Close();
  Assign(file_, name);
  unchecked::Rewrite(file_, 1);
  LastIOResult = 0;
  return file_.IsOpen();
}

void TReliefRowFile::Close() {
  if (file_.IsOpen()) unchecked::Close(file_);
  LastIOResult = 0;
}

bool TReliefRowFile::ReadHeader(TReliefHeader& h) {
  const bool whole = file_.IsOpen() && unchecked::BlockReadAt(file_, 0, &h, sizeof h) == sizeof h;
  LastIOResult = 0;
  return whole;
}

bool TReliefRowFile::WriteHeader(const TReliefHeader& h) {
  const bool whole =
      file_.IsOpen() && unchecked::BlockWriteAt(file_, 0, &h, sizeof h) == sizeof h;
  LastIOResult = 0;
  return whole;
}

bool TReliefRowFile::ReadRows(int64_t row, int32_t count, int32_t columns, int16_t* cells) {
  const uint32_t bytes = uint32_t(count) * uint32_t(columns) * 2;
  const bool whole = file_.IsOpen() &&
                     unchecked::BlockReadAt(file_, RowByte(row, columns), cells, bytes) == bytes;
  LastIOResult = 0;
  return whole;
}

bool TReliefRowFile::WriteRows(int64_t row, int32_t count, int32_t columns,
                               const int16_t* cells) {
  const uint32_t bytes = uint32_t(count) * uint32_t(columns) * 2;
  const bool whole = file_.IsOpen() &&
                     unchecked::BlockWriteAt(file_, RowByte(row, columns), cells, bytes) == bytes;
  LastIOResult = 0;
  return whole;
}

}  // namespace zarn
