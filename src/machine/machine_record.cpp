/*
 * Moves the machine record between memory, its settings section and parameter files, and forces on
 * it the values that a machine type needs. The record is handled as raw bytes throughout:
 * stations, clamps and names are reached through bounds-checked helpers, while loading and saving
 * copy the whole packed image. The preset functions look up the record's own type in small tables,
 * so a caller has to store the new type before calling them and hand over the old one separately
 * where it matters.
 */
#include "machine/machine_record.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "foundation/folders.h"
#include "foundation/settings_file.h"
#include "foundation/texts.h"
#include "machine/drivers/vav_driver.h"

namespace zarn {

namespace {

// The warning for a parameter file of the wrong size.
constexpr int16_t kTextWrongFile = 2955;
constexpr int16_t kTextWrongFile2 = 1256;
constexpr int16_t kTextWrongFile3 = 2463;

// The first byte holds the length and the text follows without a terminator. The length is capped
// at the capacity, so a damaged length byte cannot make the read run past the field.
std::string ShortString(const uint8_t* s, size_t capacity) {
  const size_t n = std::min<size_t>(s[0], capacity);
  return std::string(reinterpret_cast<const char*>(s + 1), n);
}

// Text beyond the capacity is cut. The whole field, length byte included, is zeroed first so that
// a shorter name leaves no tail of the old one in the saved bytes.
void StoreShort(uint8_t* s, size_t capacity, const std::string& text) {
  const size_t n = std::min(capacity, text.size());
  std::memset(s, 0, capacity + 1);
  s[0] = uint8_t(n);
  std::memcpy(s + 1, text.data(), n);
}

void SetAxisLetters(TMachineRec& rec, const char* letters) {
  std::memcpy(rec.AxisLetters, letters, 4);
}

void SetAxisFactors(TMachineRec& rec, float f, bool withA) {
  for (int i = 0; i < (withA ? 4 : 3); ++i) rec.AxisFactor[i] = f;
}

}  // namespace

TStationRec* MachineStation(TMachineRec& rec, int n) {
  return n >= 1 && n <= 99 ? &rec.Stations[n - 1] : nullptr;
}

TClampPosRec* MachineClamp(TMachineRec& rec, int k) {
  return k >= 1 && k <= 20 ? &rec.Clamps[k - 1] : nullptr;
}

const TClampPosRec* MachineClamp(const TMachineRec& rec, int k) {
  return k >= 1 && k <= 20 ? &rec.Clamps[k - 1] : nullptr;
}

float StationToolLength(const TMachineRec& rec, int n) {
  if (n < 0 || n > 99) return 0.0f;
  float v;
  // The copy goes through memcpy because the packed float may lie unaligned. For n = 1 the offset
  // is 459, which is Stations at 439 plus 20 for ToolLength.
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&rec) + 435 + 24 * n, 4);
  return v;
}

void SetStationToolLength(TMachineRec& rec, int n, float length) {
  if (n < 0 || n > 99) return;
  std::memcpy(reinterpret_cast<uint8_t*>(&rec) + 435 + 24 * n, &length, 4);
}

std::string MachineFileName(const TMachineRec& rec) { return ShortString(rec.DinFile, 255); }
void SetMachineFileName(TMachineRec& rec, const std::string& name) {
  StoreShort(rec.DinFile, 255, name);
}
std::string ClampName(const TClampPosRec& clamp) { return ShortString(clamp.Name, 37); }
void SetClampName(TClampPosRec& clamp, const std::string& name) {
  StoreShort(clamp.Name, 37, name);
}

void ReadMachineRec(TMachineRec& rec) { ReadSection(kMachineSection, &rec, kMachineRecSize); }
void WriteMachineRec(const TMachineRec& rec) {
  WriteSection(kMachineSection, &rec, kMachineRecSize);
}

namespace {

// The serial block per machine type; baud 0 keeps the stored rate.
struct SerialPreset {
  uint8_t type;
  int32_t baud;
  char parity;
  uint8_t stopBits, dataBits, handshake;
};
constexpr SerialPreset kSerialPresets[] = {
    {0, 9600, 'E', 1, 7, 1},  {2, 0, 'N', 1, 8, 1},     {4, 0, 'N', 1, 8, 1},
    {5, 9600, 'O', 1, 8, 1},  {6, 115200, 'N', 1, 8, 3}, {7, 0, 'N', 1, 8, 1},
    {8, 19200, 'O', 1, 8, 1}, {9, 19200, 'E', 1, 8, 1}, {10, 9600, 'N', 1, 8, 1},
};

// What a change to one of the engraving types sets.
struct TypePreset {
  uint8_t type;
  float maxFeed, maxSpindle, minSpindle;
  float travelX, travelY, travelZ;  // 0: kept
  bool factorA;                     // the A factor is set too
  bool parkAtEnd;
  int32_t baud;
};
constexpr TypePreset kTypePresets[] = {
    {8, 3.6f, 60000, 5000, 0, 0, 0, true, false, 19200},
    {9, 6.0f, 30000, 8000, 407, 305, 42.5f, true, true, 19200},
    {10, 3.0f, 15000, 4000, 305, 205, 0, false, true, 9600},
};

}  // namespace

void ApplySerialPresets(TMachineRec& rec) {
  for (const SerialPreset& p : kSerialPresets) {
    if (p.type != rec.Type) continue;
    // Type 4 has rate 0 in its row, so the 19200 set by ApplyTypePresets, or a rate chosen later,
    // survives.
    if (p.baud != 0) rec.Baud = p.baud;
    rec.Parity = p.parity;
    rec.StopBits = p.stopBits;
    rec.DataBits = p.dataBits;
    rec.Handshake = p.handshake;
    return;
  }
}

void ApplyFixedTypeValues(TMachineRec& rec) {
  rec.LengthReference = 1.0f;
  rec.Clamps[0].Z = 0.0f;
}

void ApplyTypePresets(TMachineRec& rec, uint8_t previousType) {
  const uint8_t type = rec.Type;
  if (type == 4) {
    if (previousType == 4 || previousType == 8 || previousType == 9 || previousType == 10)
      for (int n = 1; n <= 99; ++n) SetStationToolLength(rec, n, 1.0f);
    RequestVavInit();
    ShowVavNotice();
    rec.Baud = 19200;
  }
  // This test has to follow the block for type 4, which also runs when that type is chosen again.
  // Everything below is for a real change and would otherwise overwrite edited axis letters and
  // factors.
  if (type == previousType) return;
  // The fixed values are applied on leaving type 1 or 3.
  if (previousType == 1 || previousType == 3) ApplyFixedTypeValues(rec);
  if (type == 4) {
    // The lower-case y negates the machine's Y axis. The return keeps the plain letters below from
    // replacing it.
    SetAxisLetters(rec, "XyZA");
    SetAxisFactors(rec, 0.001f, true);
    return;
  }
  SetAxisLetters(rec, "XYZA");
  for (const TypePreset& p : kTypePresets) {
    if (p.type != type) continue;
    rec.MaxFeed = p.maxFeed;
    rec.MaxSpindle = p.maxSpindle;
    rec.MinSpindle = p.minSpindle;
    if (p.travelX > 0) rec.TravelX = p.travelX;
    if (p.travelY > 0) rec.TravelY = p.travelY;
    if (p.travelZ > 0) rec.TravelZ = p.travelZ;
    // A row without factorA leaves the fourth factor alone: going from type 8 to type 10 keeps the
    // 0.01 that type 8 had set for A.
    SetAxisFactors(rec, 0.01f, p.factorA);
    if (p.parkAtEnd) rec.ParkAtEnd = 'J';
    rec.Baud = p.baud;
  }
}

bool LoadMachineParamFile(const std::string& path, TMachineRec& rec) {
  std::string bytes;
  bool good = false;
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      // One byte more than the record is enough to tell a longer file.
      bytes.resize(kMachineRecSize + 1);
      in.read(bytes.data(), std::streamsize(bytes.size()));
      // gcount trims the buffer to what was really read, so a short file ends below the record
      // size and a longer one stays one byte above it.
      bytes.resize(size_t(in.gcount()));
      good = bytes.size() == kMachineRecSize;
    }
  }
  if (good) {
    // The copy waits until the size is known, so a refused file never overwrites part of the
    // record.
    std::memcpy(&rec, bytes.data(), kMachineRecSize);
    // A loaded set-up sends the vav initialisation again.
    RequestVavInit();
  } else {
    ShowWarning(GetText(kTextWrongFile, 11) + "\r\n" + GetText(kTextWrongFile2, -39) + "\r\n" +
                GetText(kTextWrongFile3, -39));
  }
  WriteMachineRec(rec);
  return good;
}

bool SaveMachineParamFile(const std::string& path, const TMachineRec& rec) {
  return WriteFileAtomically(
      path, std::string(reinterpret_cast<const char*>(&rec), kMachineRecSize));
}

}  // namespace zarn
