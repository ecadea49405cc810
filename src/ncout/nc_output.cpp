/*
 * Turns finished NC text into the bytes of the program file and gathers tool and extent data from
 * the path file. A line gets its block number and line end and lands in NcOutBuffer; NcOutCount is
 * the fill level that every append works on, and NcOutputFlush empties the buffer when the next
 * text would fill it. NcOutputOpen has to run before the first line and NcOutputClose after the
 * last, because closing writes the rest and gives the program its final name. ScanPathFile uses a
 * file variable of its own and does not touch the output file.
 */
#include "ncout/nc_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "foundation/work_poll.h"
#include "ncout/nc_dialects.h"
#include "ncout/nc_numbers.h"
#include "ui/element_drawing.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

// Limit for one append and for one whole line. What exceeds it is lost at the end, so an overlong
// line loses its line end first.
constexpr size_t kShortStringMax = 255;
constexpr uint8_t kEscapeKey = 27;
constexpr uint16_t kTextAbortQuestion = 29;
constexpr int16_t kAbortColour = 13;
constexpr uint32_t kScanBlock = 5000;
constexpr size_t kToolNameMax = 40;

// The name characters of an op-152/153 record: a short string in the 12
// data bytes (length byte, then at most 11 characters), of which the first
// 10 count.
std::string NameChars(const TElementRec& r) {
  uint8_t data[12];
  // Copies raw bytes starting at X, so it relies on the 12 bytes from X on belonging to the
  // record.
  std::memcpy(data, &r.X, sizeof data);
  // A length byte of 4 gives 4 characters, one of 200 gives 10, so a wrong length byte cannot read
  // past the array.
  const size_t length = std::min<size_t>({data[0], 11, 10});
  return std::string(reinterpret_cast<const char*>(data + 1), length);
}

// Name is a length byte followed by characters. A longer name is cut to 40, and bytes behind the
// new length keep their old values, so readers have to go by the length byte.
void StoreToolName(TToolRec& tool, const std::string& name) {
  const size_t length = std::min(name.size(), kToolNameMax);
  tool.Name[0] = uint8_t(length);
  std::memcpy(tool.Name + 1, name.data(), length);
}

std::string ToolNameOf(const TToolRec& tool) {
  return std::string(reinterpret_cast<const char*>(tool.Name + 1),
                     std::min<size_t>(tool.Name[0], kToolNameMax));
}

// A changer station from a header's Z: rounded (ties to even) and kept in
// the station's range.
uint16_t StationOf(float z) {
  // Casting a NaN or an out-of-range float to uint16_t is undefined, hence the test and the clamp
  // before it: -3 gives 0, 70000 gives 65535, 2.5 gives 2.
  if (!std::isfinite(z)) return 0;
  return uint16_t(std::nearbyint(std::clamp(z, 0.0f, 65535.0f)));
}

}  // namespace

namespace {

// Copies n bytes; the one- and two-byte pieces of a line (line ends,
// codes) without a call.
uint8_t* Put(uint8_t* out, const char* text, size_t n) {
  if (n <= 2) {
    if (n > 0) out[0] = uint8_t(text[0]);
    if (n > 1) out[1] = uint8_t(text[1]);
  } else {
    std::memcpy(out, text, n);
  }
  return out + n;
}

// Appends at most 255 bytes of the pieces, in their order, as one text;
// flushes first when the buffer would reach 5000 bytes. `total` is the sum
// of their lengths.
void AppendPieces(TNcWriterState& nc, const std::string_view* pieces, size_t count,
                  size_t total) {
  size_t n = std::min(total, kShortStringMax);
  // The comparison includes equality: with 4900 bytes waiting, a text of 100 already causes a
  // flush. The write position must be taken after this line, since a flush sets NcOutCount to 0.
  if (size_t(nc.NcOutCount) + n >= kNcOutBufferSize) NcOutputFlush(nc);
  uint8_t* out = nc.NcOutBuffer.data() + nc.NcOutCount;
  nc.NcOutCount = uint16_t(nc.NcOutCount + n);
  // Counts bytes when they enter the buffer, not when they reach the file.
  nc.NcBytesWritten += int32_t(n);
  for (size_t i = 0; i < count && n > 0; ++i) {
    const size_t take = std::min(pieces[i].size(), n);
    out = Put(out, pieces[i].data(), take);
    n -= take;
  }
}

std::string_view LineEndText(const TNcDialectTraits& traits) {
  switch (traits.lineEnd) {
    case NcLineEndKind::StarCrLf: return " *\r\n";
    case NcLineEndKind::SemicolonCrLf: return ";\r\n";
    case NcLineEndKind::CrLf: break;
  }
  return "\r\n";
}

}  // namespace

void NcOutputAppend(TNcWriterState& nc, const std::string& text) {
  const std::string_view piece = text;
  AppendPieces(nc, &piece, 1, piece.size());
}

void NcOutputFlush(TNcWriterState& nc) {
  uint32_t written = 0;
  BlockWrL(nc.NcOutFile, nc.NcOutBuffer.data(), nc.NcOutCount, written);
  // The buffer is emptied after a short write too, so the lost bytes are not tried again. The flag
  // stays set until the next NcOutputOpen and makes NcOutputClose discard the program.
  if (written != nc.NcOutCount) nc.NcWriteFailed = true;
  nc.NcOutCount = 0;
}

std::string NcLineEnd(const TNcWriterState& nc) {
  return std::string(LineEndText(*nc.NcTraits));
}

namespace {

// Room for the longest block-number prefix: ":", the digits of a 64-bit
// number with its sign, "0" and a blank.
constexpr size_t kBlockPrefixRoom = 32;

// The block-number prefix due for the next line into `out`; its length
// (0 when no number is due). Advances the numbering.
size_t BlockNumberChars(TNcWriterState& nc, char* out) {
  const TNcDialectTraits& traits = *nc.NcTraits;
  const int16_t mode = nc.NcSetup.BlockNumbering;
  bool due = false;
  // Modes 1 and 3 number each line. Modes 2 and 4 number one line after their flag was set, and
  // asking uses the flag up, so this function may run only once per line. Other modes give no
  // number.
  switch (mode) {
    case 1:
    case 3:
      due = true;
      break;
    case 2:
      due = nc.NcNumberNextBlock;
      nc.NcNumberNextBlock = false;
      break;
    case 4:
      due = nc.NcNumberNextBlock2;
      nc.NcNumberNextBlock2 = false;
      break;
    default:
      break;
  }
  // A number suppressed here does not advance the counter either.
  if (due && mode == 1 && traits.blockDigits == NcBlockDigitsKind::NoneInMode1) due = false;

  size_t n = 0;
  if (due) {
    // Mode 3 counts in tens: counter 7 gives 70. The product is formed in 64 bits so that it
    // cannot overflow.
    const int64_t value = mode == 3 ? int64_t(nc.NcBlockNumber) * 10 : nc.NcBlockNumber;
    char digits[kBlockPrefixRoom];
    size_t count = 0;
    auto padded = [&](size_t width) {
      const std::string text = ZeroPadded(value, width);
      count = std::min(text.size(), sizeof digits);
      std::memcpy(digits, text.data(), count);
    };
    // Four digits apply in each numbering mode, six only in mode 1; otherwise the number has no
    // leading zeros. Counter 12 gives 0012, 000012 or 12.
    if (traits.blockDigits == NcBlockDigitsKind::Four)
      padded(4);
    else if (traits.blockDigits == NcBlockDigitsKind::SixInMode1 && mode == 1)
      padded(6);
    else
      count = size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    // The counter moves on for a due number even when the prefix kind is None and nothing is
    // printed.
    ++nc.NcBlockNumber;
    auto put = [&](std::string_view piece) {
      std::memcpy(out + n, piece.data(), piece.size());
      n += piece.size();
    };
    switch (traits.blockPrefix) {
      case NcBlockPrefixKind::None: break;
      case NcBlockPrefixKind::Bare:
        put({digits, count});
        put(" ");
        break;
      case NcBlockPrefixKind::Colon:
        put(":");
        put({digits, count});
        // Mode 3 has already multiplied by ten; the other modes append a 0 as text instead.
        // Without padding, counter 7 becomes :70 either way.
        put(mode == 3 ? " " : "0 ");
        break;
      case NcBlockPrefixKind::Letter:
        put("N");
        put({digits, count});
        put(" ");
        break;
    }
  }
  if (nc.NcBlockNumber > nc.NcBlockNumberMax) nc.NcBlockNumber = 1;
  return n;
}

}  // namespace

std::string NcBlockNumber(TNcWriterState& nc) {
  char prefix[kBlockPrefixRoom];
  return std::string(prefix, BlockNumberChars(nc, prefix));
}

std::string BlockNumber4Digits(TNcWriterState& nc) {
  // Takes the counter directly, without looking at the numbering mode or its flags. The wrap at
  // the maximum is left to the next BlockNumberChars call.
  return ZeroPadded(nc.NcBlockNumber++, 4);
}

void NcLineWrite(TNcWriterState& nc, std::string_view text) { NcLineWriteParts(nc, &text, 1); }

void NcLineWriteParts(TNcWriterState& nc, const std::string_view* parts, size_t count) {
  // One leading blank of the joined text goes.
  size_t total = 0;
  size_t skip = 0;
  for (size_t i = 0; i < count; ++i) {
    // As long as total is 0, no part with text has come yet, so only the first such part can lose
    // a blank. The parts "", " G1" and " X5" give "G1 X5".
    if (total == 0 && !parts[i].empty() && parts[i][0] == ' ') skip = 1;
    total += parts[i].size();
  }
  total -= skip;
  // Must come before BlockNumberChars, otherwise an empty text or a single blank would use up a
  // number or a waiting flag.
  if (total == 0) return;
  char prefix[kBlockPrefixRoom];
  const size_t prefixSize = BlockNumberChars(nc, prefix);
  const std::string_view end = LineEndText(*nc.NcTraits);
  // Block number, text and line end: at most 255 bytes of them.
  size_t n = std::min(prefixSize + total + end.size(), kShortStringMax);
  // Makes room for the whole line at once, so a line is not split between two portions.
  if (size_t(nc.NcOutCount) + n >= kNcOutBufferSize) NcOutputFlush(nc);
  uint8_t* out = nc.NcOutBuffer.data() + nc.NcOutCount;
  nc.NcOutCount = uint16_t(nc.NcOutCount + n);
  nc.NcBytesWritten += int32_t(n);
  auto put = [&](const char* text, size_t size) {
    // n is what is left of the line's allowance; once it reaches 0, the remaining pieces add
    // nothing.
    const size_t take = std::min(size, n);
    out = Put(out, text, take);
    n -= take;
  };
  put(prefix, prefixSize);
  for (size_t i = 0; i < count; ++i) {
    if (parts[i].empty()) continue;
    put(parts[i].data() + skip, parts[i].size() - skip);
    skip = 0;
  }
  put(end.data(), end.size());
}

bool CoordinatesWritable(const TElementRec& r) {
  // A comparison with NaN is false and infinity exceeds the limit, so both count as not writable
  // without a test of their own.
  auto fits = [](float v) { return std::fabs(double(v)) <= kNcLargestCoordinate; };
  switch (r.Op) {
    case 10: case 11: case 28: case 134:
      return fits(r.X) && fits(r.Y);
    case 12: case 27:
      return fits(r.X) && fits(r.Y) && fits(r.Z);
    case 156:  // the plunge depth and the clearance go out as Z values
      return fits(r.Y) && fits(r.Z);
    default:
      return true;
  }
}

void ScanPathFile(TNcWriterState& nc) {
  for (int i = 0; i < kNcToolListSize; ++i) {
    nc.NcToolList[size_t(i)] = TToolRec{};
    InitToolRec(nc.NcToolList[size_t(i)], uint16_t(LayerColour(int16_t(i))));
  }
  nc.NcToolCount = 0;
  // The box starts inverted, so the first point between -10000 and 10000 sets all four sides. A
  // path without points leaves it inverted.
  nc.NcPathBox.Min = TElementRec{kOpBoxMin, 10000.0f, 10000.0f, 0};
  nc.NcPathBox.Max = TElementRec{kOpBoxMax, -10000.0f, -10000.0f, 0};
  nc.NcZBase = 0;
  nc.NcFirstClearance = 0;
  // Spindle and tool number start from the current state and keep these values when the file has
  // no op 157.
  nc.NcFirstSpindle = nc.NcSpindleOut;
  nc.NcFirstToolNumber = int16_t(uint16_t(nc.NcToolCallNumber));
  nc.NcHasOp131 = false;
  nc.NcBadRecord = 0;
  int32_t number = 0;
  float deepest = 0;
  bool moveFound = false;
  bool firstToolDone = false;
  std::string name;

  TFileVar f;
  Assign(f, nc.NcPathFileName);
  Reset(f, sizeof(TElementRec), 0);
  std::vector<TElementRec> block(kScanBlock);
  uint32_t count = 0;
  do {
    count = 0;
    // An unopened file leaves count at 0, which ends the loop with the start values in place.
    if (!f.IsOpen()) break;
    BlockRdL(f, block.data(), kScanBlock, count);
    for (uint32_t i = 0; i < count; ++i) {
      const TElementRec r = block[i];
      const float x = r.X, y = r.Y;
      // Counted from 1, so that 0 in NcBadRecord can mean that no bad record was found.
      ++number;
      if (nc.NcBadRecord == 0 && !CoordinatesWritable(r)) nc.NcBadRecord = number;
      // The entry being filled: records 150 to 156 write into it, and 157 completes it and moves
      // on to the next.
      TToolRec& tool = nc.NcToolList[size_t(nc.NcToolCount)];
      switch (r.Op) {
        case 10: case 11: case 12: case 27: case 28:
          if (std::isfinite(x) && std::isfinite(y)) {
            // Packed fields: compare copies, never references.
            if (x < nc.NcPathBox.Min.X) nc.NcPathBox.Min.X = x;
            if (y < nc.NcPathBox.Min.Y) nc.NcPathBox.Min.Y = y;
            if (x > nc.NcPathBox.Max.X) nc.NcPathBox.Max.X = x;
            if (y > nc.NcPathBox.Max.Y) nc.NcPathBox.Max.Y = y;
          }
          if (r.Z > deepest) deepest = r.Z;
          // Ops 10 and 12 do not count as a first move; the first record of op 11, 27 or 28 is
          // taken.
          if (!moveFound && r.Op != 10 && r.Op != 12) {
            nc.NcFirstMove = r;
            moveFound = true;
          }
          break;
        case 131:
          nc.NcHasOp131 = true;
          break;
        case 150:
          tool.ShaftRadius = r.X;
          tool.TipRadius = r.Y;
          tool.FlankAngle = r.Z;
          break;
        case 151:
          tool.BallRadius = r.X;
          break;
        case 152:
          name = NameChars(r);
          StoreToolName(tool, name);
          break;
        case 153:
          // Continues the name begun by op 152, so that record has to come first. Each 153 adds up
          // to 10 characters until 40 are reached.
          name = ToolNameOf(tool) + NameChars(r);
          StoreToolName(tool, name);
          break;
        case 155:
          tool.PlungeFeed = r.Z;
          break;
        case 156:
          tool.FeedXY = r.X;
          tool.PlungeDepth = r.Y;
          tool.ClearanceHeight = r.Z;
          if (r.Y > deepest) deepest = r.Y;
          // Until the first 157 arrives, a later 156 replaces these values, so the last one before
          // it counts.
          if (!firstToolDone) {
            nc.NcZBase = r.Y;
            nc.NcFirstClearance = r.Z;
          }
          break;
        case 157:
          tool.SpindleSpeed = r.X;
          tool.ToolLife = r.Y;
          tool.Station = StationOf(r.Z);
          if (!firstToolDone) {
            nc.NcFirstSpindle = r.X;
            nc.NcFirstToolNumber = int16_t(tool.Station);
            // The name is complete here only because its 152 and 153 records precede the 157.
            nc.NcToolName = ToolNameOf(tool);
            firstToolDone = true;
          }
          // Headers beyond the last entry all go into it.
          if (nc.NcToolCount < kNcToolListSize - 1) ++nc.NcToolCount;
          break;
        case 158:
          nc.NcOp158Z = r.Z;
          break;
        default:
          break;
      }
    }
  } while (count == kScanBlock);
  if (f.IsOpen()) Close(f);

  if (!moveFound) nc.NcFirstMove.X = nc.NcFirstMove.Y = nc.NcFirstMove.Z = 0;
  if (nc.NcZBase > deepest) deepest = nc.NcZBase;
  // Path records hold depth as a positive number, the box holds height: a deepest value of 3.5
  // gives a lower side of -3.5 and a top of 0.
  nc.NcPathBox.Min.Z = -deepest;
  nc.NcPathBox.Max.Z = 0;
}

bool CheckUserAbort(TNcWriterState&) {
  // ReadKey is reached only when a key is waiting, so polling does not stop the output.
  if (!KeyPressedDuringWork()) return false;
  if (ReadKey() != kEscapeKey) return false;
  ShowError(kTextAbortQuestion);
  const bool stop = AskYesNoKey();
  // Drawing mode and colour are set after either answer, before control returns to the caller.
  SetColorMode(platform::kRop2CopyPen, kAbortColour);
  return stop;
}

bool NcOutputOpen(TNcWriterState& nc) {
  nc.NcOutTempName = nc.NcOutputFileName + ".part";
  Assign(nc.NcOutFile, nc.NcOutTempName);
  Rewrite(nc.NcOutFile, 1);
  // Clears what an earlier program left behind. The byte count and the block counter are not reset
  // here.
  nc.NcOutCount = 0;
  nc.NcWriteFailed = false;
  return nc.NcOutFile.IsOpen();
}

bool NcOutputClose(TNcWriterState& nc, bool complete) {
  if (!nc.NcOutFile.IsOpen()) return false;
  // After a failed write the rest is not written, since the file will be discarded anyway.
  if (complete && !nc.NcWriteFailed && nc.NcOutCount > 0) NcOutputFlush(nc);
  nc.NcOutCount = 0;
  // The code is set aside so that an error from closing or renaming can be told from an earlier
  // one.
  const int32_t codeBefore = PendingErrorCode;
  PendingErrorCode = 0;
  Close(nc.NcOutFile);
  bool done = complete && !nc.NcWriteFailed && PendingErrorCode == 0;
  if (done) {
    // Renaming comes after the close and its error test, so an incomplete program does not take
    // the target's name.
    ReNameFile(nc.NcOutTempName, nc.NcOutputFileName);
    done = PendingErrorCode == 0;
  }
  if (!done) {
    // A failed erase is not reported: the unchecked form is used and its result is cleared.
    unchecked::Erase(nc.NcOutFile);
    LastIOResult = 0;
  }
  // A new error from closing or renaming takes precedence; otherwise the earlier code comes back.
  if (PendingErrorCode == 0) PendingErrorCode = codeBefore;
  return done;
}

}  // namespace zarn
