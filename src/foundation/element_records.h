// The point records of the element files and the boxes built from them.
//
// Element files are plain runs of these records with no file header. The
// records are packed little-endian structs; the shared block buffers are
// read and written in place, which is only right on a little-endian host,
// so the build refuses any other. Code that puts single records into byte
// streams of its own (clipboard data, undo stores, headers inside other
// files) uses the Encode/Decode helpers, which spell out the byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zarn {

static_assert(std::endian::native == std::endian::little,
              "element records are little-endian on disk and read in place");
static_assert(sizeof(float) == 4 && std::numeric_limits<float>::is_iec559,
              "element records hold IEEE single-precision values");

// Ops that the file utilities treat specially.
enum ElementOp : uint8_t {
  kOpEmpty = 0,
  kOpBoxMin = 1,       // lower-left corner of the extents; in a toolpath block Z = record count
  kOpBoxMax = 5,       // upper-right corner of the extents
  kOpHeader6 = 6,
  kOpHeader7 = 7,
  kOpBlockEnd = 9,     // end of a toolpath block
  kOpDraw = 10,        // draw to the point, Z the depth
  kOpMove = 11,        // move there with the tool up; starts a contour
  kOpDraw3D = 12,      // draw with a 3D depth
  kOpCurvePoint = 18,  // point of an imported curve definition
  kOpMove3D = 27,
  kOpLayer = 128,      // layer switch, X the layer number
  kOpToolFirst = 150,  // 150 to 157: tool fields of a toolpath block header
  kOpToolLast = 157,
  kOpPause = 255,
};

#pragma pack(push, 1)

// The 13-byte record of every vector file.
struct TElementRec {
  uint8_t Op;
  float X;
  float Y;
  float Z;
};

// The 9-byte record of polyline and point-drawing files.
struct TProfilePointRec {
  uint8_t Op;
  float X;
  float Y;
};

// A box of two corner points: op 1 lower-left, op 5 upper-right.
struct TBoxRec {
  TProfilePointRec Min;
  TProfilePointRec Max;
};

// The same with depths; the form in which element files keep their extents
// in records 0 and 1.
struct TBox3DRec {
  TElementRec Min;
  TElementRec Max;
};

// The header of a toolpath block: ops 1, 5, 6, 7 and 150 to 157 open the
// block, the 13th record (op 9) is written after the path to close it.
// Op 1 Z (the record count) and op 7 Z (the path number) hold raw 32-bit
// integers, not floats; use ElementRecRawZ and SetElementRecRawZ for them.
struct TElementFileHeader {
  TElementRec Records[13];
};

#pragma pack(pop)

static_assert(sizeof(TElementRec) == 13);
static_assert(sizeof(TProfilePointRec) == 9);
static_assert(sizeof(TBoxRec) == 18);
static_assert(sizeof(TBox3DRec) == 26);
static_assert(sizeof(TElementFileHeader) == 169);
static_assert(offsetof(TElementRec, X) == 1 && offsetof(TElementRec, Z) == 9);
static_assert(offsetof(TBoxRec, Max) == 9 && offsetof(TBox3DRec, Max) == 13);

constexpr size_t kElementRecSize = sizeof(TElementRec);
constexpr size_t kProfilePointRecSize = sizeof(TProfilePointRec);

// The empty box: the first point compared against it becomes both corners.
constexpr float kEmptyBoxLow = 100000.0f;
constexpr float kEmptyBoxHigh = -100000.0f;

// --- Explicit little-endian byte helpers -------------------------------------

inline void StoreUInt32LE(uint8_t* out, uint32_t v) {
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v >> 16);
  out[3] = uint8_t(v >> 24);
}
inline uint32_t LoadUInt32LE(const uint8_t* in) {
  return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}
inline void StoreFloatLE(uint8_t* out, float v) { StoreUInt32LE(out, std::bit_cast<uint32_t>(v)); }
inline float LoadFloatLE(const uint8_t* in) { return std::bit_cast<float>(LoadUInt32LE(in)); }

// 13 bytes: op, X, Y, Z.
inline void EncodeElementRec(const TElementRec& r, uint8_t* out) {
  out[0] = r.Op;
  StoreFloatLE(out + 1, r.X);
  StoreFloatLE(out + 5, r.Y);
  StoreFloatLE(out + 9, r.Z);
}
inline TElementRec DecodeElementRec(const uint8_t* in) {
  return TElementRec{in[0], LoadFloatLE(in + 1), LoadFloatLE(in + 5), LoadFloatLE(in + 9)};
}

// 9 bytes: op, X, Y.
inline void EncodeProfilePointRec(const TProfilePointRec& r, uint8_t* out) {
  out[0] = r.Op;
  StoreFloatLE(out + 1, r.X);
  StoreFloatLE(out + 5, r.Y);
}
inline TProfilePointRec DecodeProfilePointRec(const uint8_t* in) {
  return TProfilePointRec{in[0], LoadFloatLE(in + 1), LoadFloatLE(in + 5)};
}

// The Z field read or written as a raw 32-bit integer (record counts, path
// numbers and RGB colours in toolpath headers). The four bytes are copied,
// never loaded as a float, so every bit pattern comes back unchanged.
inline int32_t ElementRecRawZ(const TElementRec& r) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offsetof(TElementRec, Z), sizeof v);
  return v;
}
inline void SetElementRecRawZ(TElementRec& r, int32_t v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&r) + offsetof(TElementRec, Z), &v, sizeof v);
}

inline TElementRec MakeElementRec(uint8_t op, float x, float y, float z) {
  return TElementRec{op, x, y, z};
}
inline TProfilePointRec MakeProfilePointRec(uint8_t op, float x, float y) {
  return TProfilePointRec{op, x, y};
}

}  // namespace zarn
