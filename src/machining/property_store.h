// The machining-property store.
//
// A drawing object that carries a machining or construction attribute is an
// object with a number n from 1 to 31999. Its contours are ordinary element
// records; the move-to (op 11) of each contour carries the object in its Z as
// the tag -(1000 + n). The object's values live in EIGENSCH.TMP, a text file
// of records: a header line "#" + n as six digits, then one property line of
// a 6-letter kind keyword, a blank and the values separated by blanks.
//
// The store is text in the Windows ANSI code page (the keywords SCHRÄG and
// EINFÜG hold the single bytes C4h and DCh), lines end in CR LF and are read
// cut to 255 characters. Every change keeps the previous state in
// EIGENSCH.BAK; both files are replaced whole through a temporary file, so a
// failed write never leaves a half store behind.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/checked_files.h"
#include "foundation/element_records.h"

namespace zarn {

inline constexpr const char* kPropertyStoreName = "EIGENSCH.TMP";
inline constexpr const char* kPropertyBackupName = "EIGENSCH.BAK";
inline constexpr const char* kPropertyMergeName = "EIGENSCH.DAT";
inline constexpr const char* kObjectReliefWorkName = "ROSICH.TMR";
constexpr size_t kMaxPropertyLine = 255;
constexpr int32_t kMaxObjectNumber = 31999;

// Kind numbers of the property keywords (the relief module switches on them).
enum PropertyKind : int16_t {
  kKindNone = 0,
  kKindDrill = -999, kKindSpiralDrill = -998, kKindCountersink = -997, kKindPocket = -996,
  kKindInclinedPlane = -995, kKindMirrorSurface = -994, kKindEdgeSurface = -993,
  kKindLineProfile = -992, kKindLineBlend = -991, kKindReliefInsert = -990, kKindEllipseDome = -989,
  kKindGradient = -988, kKindContourCylinder = -987, kKindLineGradient = -986,
  kKindVaultSurface = -985, kKindLattice = -984, kKindEngravingLine = -983,
  kKindApexCurveSurface = -982, kKindBrick = -981, kKindSplineSurface = -980,
  kKindSand = -979, kKindShapePoint = -978, kKindFill = -977,
  kKindStepProfile = -976, kKindContourRelief = -975, kKindLayerInsert = -974, kKindEffect3D = -973,
  kKindPolygonRadius = -972, kKindDirectionalSurface = -971, kKindPolylineBlend = -970,
  kKindCord = -969, kKindBallSurface = -968, kKindLine3D = -967, kKindChain = -966,
  kKindPatternFill = -965, kKindWeave = -964, kKindSpiralRing = -963, kKindHammer = -962,
  kKindZoneWeave = -961, kKindPatternLine = -960, kKindGuideCurveSurface = -959,
  kKindSculpt = -958,
};

// The keyword of a kind, as the 6 bytes stored; empty for an unknown kind.
std::string PropertyKeyword(int16_t kind);

// --- Property buffer and record access ----------------------------------------------

// One record in memory: room for one property line of 255 characters.
struct TPropertyBuffer {
  std::string Line;
};
void ClearPropertyLines(TPropertyBuffer& buffer);
// Sets the line to keyword + " " + values when it is empty or begins with
// the keyword; otherwise leaves it.
void SetPropertyLine(TPropertyBuffer& buffer, const std::string& keyword, const std::string& values);
// The rest of the line after the keyword (it still begins with the blank)
// when the line begins with the keyword; otherwise empty.
void FindPropertyValues(const TPropertyBuffer& buffer, const std::string& keyword,
                        std::string& values);

std::string FormatObjectNumber(int32_t n);
std::string PropertyHeaderLine(int32_t n);
// The object number of a header line (characters 2 to 7 as an integer);
// false when the line is no header.
bool ParsePropertyHeader(const std::string& line, int32_t& n);

// What the last read of the store passed over: lines before the first header
// or where a header was expected, and headers whose number lies outside 1 to
// 31999. Such lines stay in the file; they are logged when found.
extern int32_t PropertyLinesSkipped;
extern int32_t PropertyHeadersOutOfRange;

// Empties the buffer and reads the property line of n; empty when there is
// none or the store cannot be opened (reported by the checked text reset).
void ReadPropertyRecord(int32_t n, TPropertyBuffer& buffer);
// Creates an empty store when none exists; the highest header number in
// range plus 1, 1 for an empty or unreadable store.
int32_t NextPropertyNumber();
void CreatePropertyFile();
// Replaces the property line of n in place, or appends the record.
void WritePropertyRecord(int32_t n, const TPropertyBuffer& buffer);
// Removes the header of n and its lines.
void DeletePropertyRecord(int32_t n);
// ClearPropertyLines, SetPropertyLine "RELIEF", WritePropertyRecord.
void WriteReliefPropertyLine(int32_t n, const std::string& values);
// The kind of the keyword of n's property line; 0 for none or unknown.
int16_t ReliefObjectKind(int32_t n);

// Several changes of the store with one rewrite: EIGENSCH.BAK then holds
// the state before the first change, EIGENSCH.TMP the state after the last.
class PropertyStoreEdit {
 public:
  PropertyStoreEdit();  // reads the store; a missing store is empty
  void Write(int32_t n, const TPropertyBuffer& buffer);
  void Delete(int32_t n);
  bool Has(int32_t n, bool nonEmpty) const;
  int32_t NextNumber() const;
  const std::vector<std::string>& Lines() const { return lines_; }
  // Writes EIGENSCH.BAK (the state read) and EIGENSCH.TMP; false on a
  // failed write (pending error code set, the old store kept).
  bool Commit();

 private:
  void Copy(int32_t n, const TPropertyBuffer* buffer);
  void IndexHeaders();
  std::vector<std::string> lines_;
  std::unordered_map<int32_t, size_t> headers_;  // first header line of each number
  std::string original_;
  bool existed_ = false;
  bool changed_ = false;
};

// --- Values text ------------------------------------------------------------------------

bool IsNumberChar(char c);
// Each call consumes what it took from the front of the values text.
double TakeNumber(std::string& values, double fallback);
double TakeReal(std::string& values);
uint8_t TakeByte(std::string& values);
uint8_t TakeByteOr(std::string& values, uint8_t fallback);
int16_t TakeSmallInt(std::string& values);
void TakeText(std::string& values, std::string& text);
std::string QuoteText(const std::string& text);
// The value forms of the writers: 3 decimals without trailing zeros, and
// the fixed 8-wide form of the drilling kinds.
std::string ValueText(double value);
std::string FixedValueText(double value);

// --- Tags, markers, shapes --------------------------------------------------------------

// a = -(z + 1000): a rounded when 0 < a < 32000, otherwise -1.
int32_t ObjectNumberFromZ(float z);
void SetObjectTag(TElementRec& record, int32_t n);

enum ContourMarker : int8_t {
  kMarkerCutInside = 1, kMarkerCutOutside = 2, kMarkerNone = 3, kMarkerSupport = 4,
};
// Tags every contour of the element file with the property: untagged
// contours get new consecutive numbers, tagged ones keep theirs and their
// records are overwritten; with storeRelief each object's relief file is
// brought up to date. Esc ends it after writing back the current block.
void TagContoursWithProperty(const std::string& file, const std::string& keyword,
                             const std::string& values, bool storeRelief);

enum ContourShapeFlags : uint8_t { kShapeClosed = 1, kShapePoint = 2, kShapeOpen = 4 };
// The shapes of the file's contours or-ed together, and in `number` the
// object (or marker) of the contour found last.
uint8_t FindContourObject(const std::string& file, uint8_t mode, int32_t& number);
// 1: one contour of more than 3 records, 2: one of exactly 2, else 0.
uint8_t IsSingleContourFile(const std::string& file);
// The shape of a selection as the machining commands see it, from its first
// 5000 records: 1 for 4 to 32765 records holding exactly one op-11 record,
// 2 for exactly 2 records holding one op-11 record, else 0.
uint8_t SelectionShape(const std::string& file);
// Sets every move-to Z of the file to the marker's value, block by block.
void ApplyContourMarker(const std::string& file, uint8_t marker);
constexpr uint16_t kNoSelectionText = 82;
// A selection is active and its file holds at least one record.
bool SelectionHasRecords();
constexpr uint16_t kClosedContoursOnlyText = 1395;
// The milling-property menu's marker command on the selection: without a
// selection error 82; cut-outs (1, 2) only on closed contours (else error
// 1395); then the file is drawn, marked and the selection returned to the
// current layer.
void SetContourMarker(const std::string& file, uint8_t marker);

// --- Relief objects --------------------------------------------------------------------

std::string ObjectReliefFileName(int32_t n);
// Renames ROSICH.TMR to the object's relief file, or deletes the object's
// relief file when there is no ROSICH.TMR.
void StoreObjectRelief(int32_t n);

// --- Drawing file transfer ------------------------------------------------------------

// The old numbers of the objects of a drawing being written or read, each
// with its new number. Grows past 5000 objects, so no record is ever left
// out of a saved drawing.
struct TObjectNumberList {
  std::vector<int32_t> Old;
  std::vector<int32_t> New;
  std::unordered_set<int32_t> Listed;  // the old numbers, for the once-only test
};
extern TObjectNumberList* ObjectNumberList;
void AllocObjectNumberList();
void FreeObjectNumberList();
void CollectObjectNumber(float z);
// The new number of an old one after a merge; the old one when unlisted.
int32_t MergedObjectNumber(int32_t old);
// Gives the move-to tags of merged contours their new numbers, so a merged
// contour whose number was taken does not point at another object's record.
void RenumberObjectTags(const std::string& file);
// The property block of the listed objects: header and property line each
// with CR LF (an empty record gives its header only).
std::string ObjectPropertiesBlock();
// Takes a property block as the store (merge off) or merges its records into
// the store, giving a taken number a new one (merge on).
void ExtractObjectProperties(const std::string& block, bool merge);
// The same through the open drawing file (untyped, record size 1): appends
// the block at the file's position, or takes bytes first to last as a block.
void WriteObjectProperties(TFileVar& file);
void ExtractObjectProperties(TFileVar& file, int32_t first, int32_t last, bool merge);

}  // namespace zarn
