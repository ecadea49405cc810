#include "exchange/dxf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "fonts/text_lists.h"
#include "fonts/text_records.h"
#include "foundation/element_records.h"
#include "foundation/texts.h"
#include "geometry/arc_point_count.h"
#include "geometry/arc_points.h"
#include "platform/backends.h"
#include "platform/files.h"
#include "ui/info_panel.h"
#include "ui/progress_bar.h"
#include "ui/text_cells.h"

namespace zarn {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr size_t kMaxLine = 255;   // longer code and value lines are cut
constexpr size_t kNameLength = 31;  // table and block names
constexpr int kMaxDashes = 12;
constexpr int kMaxLineTypes = 255;  // index 255 means "by layer"
constexpr int32_t kUnknownLayer = 1 << 30;
constexpr uint32_t kPollEvery = 4096;  // pairs between two looks at the Esc key
constexpr size_t kMaxNesting = 256;    // insertions within insertions, deeper ones are cut

constexpr int16_t kVersionTexts[] = {3154, 3155, 3156, 3157, 2486, 2487};
constexpr int16_t kTextPaperSpace = 10077;     // the entities left out for lying in paper space
constexpr int16_t kTextVersionShort = 10078;  // "Ver." in the version warning
constexpr int16_t kTextNotFinite = 4467;  // behind the kind in the summary of skipped entities

// Entity kinds while reading; 9 is the compact polyline, split into
// segments (kind 7) when it completes.
enum Kind : uint8_t {
  kNone = 0, kPoint = 1, kLine = 2, kCircle = 3, kArc = 4, kInsert = 5, kText = 6,
  kSegment = 7, kSolid = 8, kLwPolyline = 9,
};

struct LwVertex {
  float X = 0, Y = 0, Bulge = 0;
};

struct Entity {
  uint8_t Kind = kNone;
  int32_t LayerIndex = 0;
  std::string LayerName;
  uint8_t LineType = 255;
  float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0, Z1 = 0, Z2 = 0;
  float ScaleX = 1, ScaleY = 1, ScaleZ = 1;
  float Angle1 = 0, Angle2 = 0;
  int32_t Ref = -1;  // INSERT: block index once resolved; TEXT: text index
  uint8_t LwFlags = 0;
  uint8_t Source = kNone;  // the kind as read, for the summary of skipped entities
  std::string BlockName;   // INSERT: the block's name as read
  std::vector<LwVertex> Lw;
};

struct LineType {
  std::string Name;
  uint8_t ItemCount = 0;
  float PatternLength = 0;
  int NumDashes = 0;
  float Dashes[kMaxDashes] = {};
};

struct Layer {
  std::string Name;
  uint8_t LineType = 255;
};

struct Block {
  std::string Name;
  std::vector<Entity> Entities;  // insertions of other blocks among them
  float BaseX = 0, BaseY = 0, BaseZ = 0;
  // Records one insertion writes (capped) by the scale it is placed at;
  // a circle or arc counts the points it expands to.
  std::map<double, int64_t> Counts;
  bool Visiting = false;  // on the way of the current count or expansion
};

struct Placement {
  double bx = 0, by = 0, sx = 1, sy = 1, r = 0, ix = 0, iy = 0;
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A real number of the whole text; anything that is not one reads 0.
double ParseReal(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return 0;
  return v;
}

bool ParseInt(std::string_view s, int32_t& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// The whole value as a float, held to the float range.
float ToFloat(double v) {
  constexpr double kMax = 3.0e38;
  return float(std::clamp(v, -kMax, kMax));
}

// A computed value as a float: beyond the float range it becomes infinite
// (never a clamped stand-in), so that the entity is found damaged.
float Narrow(double v) {
  constexpr double kLargest = 3.4028234663852886e38;
  if (std::isnan(v)) return NAN;
  if (v > kLargest) return INFINITY;
  if (v < -kLargest) return -INFINITY;
  return float(v);
}

bool AllFinite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// The DXF name of an entity kind as read.
const char* KindName(uint8_t kind) {
  switch (kind) {
    case kPoint: return "POINT";
    case kLine: return "LINE";
    case kCircle: return "CIRCLE";
    case kArc: return "ARC";
    case kText: return "TEXT";
    case kSolid: return "SOLID";
    case kLwPolyline: return "LWPOLYLINE";
    case kSegment: return "POLYLINE";
    default: return "ENTITY";
  }
}

int32_t RoundInt(double v) {
  if (!(std::fabs(v) < 2.0e9)) return 0;
  return int32_t(std::nearbyint(v));
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

// Lines of a text that end in CR LF, LF or CR alone, the kind taken from the
// first 255 bytes as the file's own: a LF there means LF ends (a CR before it
// is dropped), else a CR means CR ends.
class LineSource {
 public:
  explicit LineSource(std::string_view text) : text_(text) {
    const std::string_view head = text.substr(0, 255);
    if (head.find('\n') == std::string_view::npos && head.find('\r') != std::string_view::npos) end_ = '\r';
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const char* begin = text_.data() + pos_;
    const size_t rest = text_.size() - pos_;
    const void* hit = std::memchr(begin, end_, rest);
    size_t n = hit ? size_t(static_cast<const char*>(hit) - begin) : rest;
    pos_ += hit ? n + 1 : n;
    if (end_ == '\n' && n > 0 && begin[n - 1] == '\r') --n;
    line = std::string_view(begin, std::min(n, kMaxLine));
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  char end_ = '\n';
};

// A DXF file is found under its name in any case: the file dialog hands on
// the extension in capitals, the drawing programs write it in small letters.
std::string ExistingDxfName(const std::string& name) {
  const std::string found = platform::FindFileCaseInsensitive(name);
  return found.empty() ? name : found;
}

bool ReadWholeFile(const std::string& name, std::string& data) {
  std::ifstream in(ExistingDxfName(name), std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  data.resize(size_t(size));
  if (size > 0 && !in.read(data.data(), size)) return false;
  return true;
}

// The short string of up to 10 characters and a closing zero character in
// the 12 bytes of X, Y and Z; its length counts the zero character.
TElementRec NameRecord(uint8_t op, std::string_view piece) {
  uint8_t bytes[12] = {};
  const size_t n = std::min<size_t>(piece.size(), 10);
  bytes[0] = uint8_t(n + 1);
  if (n > 0) std::memcpy(bytes + 1, piece.data(), n);
  bytes[1 + n] = 0;
  TElementRec r{op, 0, 0, 0};
  std::memcpy(&r.X, bytes, 12);
  return r;
}

void CountSkipped(DxfSkippedKinds& skipped, std::string_view kind) {
  for (auto& [name, count] : skipped)
    if (name == kind) {
      ++count;
      return;
    }
  skipped.emplace_back(std::string(kind), 1);
}

class Reader {
 public:
  Reader(uint8_t& warnings, uint8_t& result, DxfSkippedKinds& skipped)
      : warnings_(warnings), result_(result), skipped_(skipped) {}

  bool OpenOutputs(const std::string& elementFile, const std::string& textFile) {
    elements_ = std::fopen(elementFile.c_str(), "wb");
    texts_ = std::fopen(textFile.c_str(), "wb");
    return elements_ && texts_;
  }

  void Run(std::string_view data);
  void Finish(const std::string& lineTypeFile);
  ~Reader() {
    if (elements_) std::fclose(elements_);
    if (texts_) std::fclose(texts_);
  }

 private:
  void GroupZero(std::string_view keyword);
  void Group(int32_t code, std::string_view value, double real);
  void EntityGroup(int32_t code, std::string_view value, double real);
  Entity* NewEntity(uint8_t kind);
  void Complete();
  void CompleteEntity(Entity& e);
  void CompleteLwPolyline(const Entity& e);
  void Place(Entity& e, const Placement& p) const;
  void BulgeToArc(Entity& e) const;
  void Write(Entity e, const Placement& p);
  void ResolveBlocks();
  int32_t BlockOfInsert(const Entity& insert);
  int64_t ExpansionCount(int32_t block, size_t depth, double scale);
  void InsertTopLevel(const Entity& insert);
  void ExpandBlock(int32_t block, std::vector<Placement>& chain, uint8_t lineType);
  Placement PlacementOf(const Entity& insert) const;
  bool Geometry(const Entity& e, TElementRec* out, int& n) const;
  void WriteEntity(const Entity& e);
  void WriteText(const Entity& e);
  void Emit(const TElementRec& r);
  void FlushElements();
  int32_t LineTypeIndex(std::string_view name);
  Layer* LayerAt(int32_t index) { return index >= 0 && size_t(index) < layers_.size() ? &layers_[size_t(index)] : nullptr; }
  std::string ConvertText(std::string_view text) const;
  bool Polling();

  uint8_t& warnings_;
  uint8_t& result_;
  DxfSkippedKinds& skipped_;
  std::FILE* elements_ = nullptr;
  std::FILE* texts_ = nullptr;

  std::vector<Layer> layers_;
  std::vector<LineType> lineTypes_;
  std::vector<std::string> styles_;
  std::vector<Block> blocks_;
  std::unordered_map<std::string, int32_t> layerByName_, lineTypeByName_, styleByName_, blockByName_;
  std::vector<std::string> textStrings_;

  int state_ = 0;
  bool inEntities_ = false;
  std::string section_;
  bool sectionPending_ = false;
  bool versionPending_ = false;
  int32_t version_ = 0;
  int32_t currentBlock_ = -1;
  Entity scratch_;
  Entity* current_ = nullptr;  // nullptr: groups are ignored until the next group 0
  bool closed_ = false, vertexSeen_ = false;
  float baseX_ = 0, baseY_ = 0, baseZ_ = 0;
  float firstX_ = 0, firstY_ = 0, lastX_ = 0, lastY_ = 0, savedBulge_ = 0;
  int codePage_ = 0;
  float ltScale_ = 1.0f;
  float extMin_[3] = {}, extMax_[3] = {};
  bool sawEof_ = false;
  int64_t expanded_ = 0;
  bool blocksChanged_ = false;  // a block name or insertion since the last resolution
  Entity lastSegment_;
  std::string cachedLayerName_;  // the last layer looked up by name
  int32_t cachedLayerIndex_ = -1;

  // Last written layer and line type (-1 none) and the remembered record.
  int32_t lastLayer_ = -1;
  int32_t lastLineType_ = -1;
  bool haveLast_ = false;
  TElementRec last_{};
  std::vector<TElementRec> buffer_;
};

bool Reader::Polling() {
  SpinProgress();
  if (CheckEscAbort()) {
    result_ = kDxfStopped;
    return false;
  }
  return true;
}

void Reader::Run(std::string_view data) {
  buffer_.reserve(1000);
  LineSource lines(data);
  std::string_view codeLine, valueLine;
  uint32_t pairs = 0;
  while (result_ == kDxfDone && !sawEof_) {
    if (!lines.Next(codeLine)) break;
    codeLine = Trim(codeLine);
    if (codeLine.empty() && lines.AtEnd()) break;  // a closing blank line
    int32_t code = 0;
    if (!ParseInt(codeLine, code)) {
      result_ = kDxfBadGroupCode;
      break;
    }
    if (!lines.Next(valueLine)) break;  // cut between code and value
    valueLine = Trim(valueLine);
    double real = 0;
    if (code >= 10 && code <= 999 && code != 310) real = ParseReal(valueLine);
    if (code == 0)
      GroupZero(valueLine);
    else
      Group(code, valueLine, real);
    if (++pairs % kPollEvery == 0 && !Polling()) break;
  }
  if (result_ == kDxfDone && !sawEof_) {
    Complete();  // the entity under way when the file ends short
    warnings_ |= kDxfNoEndOfFile;
  }
}

Entity* Reader::NewEntity(uint8_t kind) {
  // The entity is built in the scratch record and goes into the open block
  // only once complete, so a record that never completes leaves no trace.
  state_ = 6;
  if (!inEntities_ && currentBlock_ < 0) {
    current_ = nullptr;
    return nullptr;
  }
  scratch_ = Entity();
  current_ = &scratch_;
  current_->Kind = kind;
  current_->Source = kind;
  if (kind == kText) current_->ScaleX = current_->ScaleY = current_->ScaleZ = 0;
  return current_;
}

void Reader::GroupZero(std::string_view k) {
  Complete();
  if (k == "SECTION") {
    state_ = 0;
    sectionPending_ = true;
    return;
  }
  if (k == "ENDTAB" || k == "ATTDEF" || k == "ATTRIB" || k == "ENDBLK") {
    state_ = 0;
    if (k == "ENDBLK") currentBlock_ = -1;
    return;
  }
  if (k == "BLOCK") {
    blocks_.emplace_back();
    currentBlock_ = int32_t(blocks_.size() - 1);
    state_ = 1;
    return;
  }
  if (k == "STYLE") { state_ = 2; return; }
  if (k == "LAYER") { state_ = 3; return; }
  if (k == "LTYPE") { state_ = 4; return; }
  if (k == "LINE") { NewEntity(kLine); return; }
  if (k == "3DLINE") {
    warnings_ |= kDxf3DEntities;
    NewEntity(kLine);
    return;
  }
  if (k == "SOLID" || k == "TRACE") {
    warnings_ |= kDxf3DEntities;
    NewEntity(kSolid);
    return;
  }
  if (k == "CIRCLE") { NewEntity(kCircle); return; }
  if (k == "ARC") { NewEntity(kArc); return; }
  if (k == "POINT") { NewEntity(kPoint); return; }
  if (k == "INSERT") { NewEntity(kInsert); return; }
  if (k == "TEXT") { NewEntity(kText); return; }
  if (k == "LWPOLYLINE") { NewEntity(kLwPolyline); return; }
  if (k == "POLYLINE") {
    state_ = 10;
    current_ = nullptr;
    vertexSeen_ = false;
    return;
  }
  if (k == "VERTEX") {
    if (state_ == 10) {
      NewEntity(kSegment);
      savedBulge_ = 0;
      vertexSeen_ = false;
      return;
    }
    if (vertexSeen_) {
      Entity* e = NewEntity(kSegment);
      if (e) {
        e->X1 = lastX_;
        e->Y1 = lastY_;
        e->Angle1 = savedBulge_;
      }
      savedBulge_ = 0;
    } else if (current_) {
      firstX_ = current_->X1;
      firstY_ = current_->Y1;
      lastX_ = current_->X1;
      lastY_ = current_->Y1;
    }
    vertexSeen_ = true;
    return;
  }
  if (k == "SEQEND") {
    if (closed_ && vertexSeen_) {
      Entity seg;
      seg.Kind = kSegment;
      seg.Source = kSegment;
      seg.LayerIndex = lastSegment_.LayerIndex;
      seg.LayerName = lastSegment_.LayerName;
      seg.LineType = lastSegment_.LineType;
      seg.X1 = lastX_;
      seg.Y1 = lastY_;
      seg.X2 = firstX_;
      seg.Y2 = firstY_;
      seg.Angle1 = savedBulge_;
      CompleteEntity(seg);
    }
    closed_ = vertexSeen_ = false;
    baseX_ = baseY_ = baseZ_ = 0;
    savedBulge_ = 0;
    state_ = 0;
    return;
  }
  if (k == "EOF") {
    sawEof_ = true;
    return;
  }
  if (k == "ENDSEC") {
    // Every block is known once its section is read: insertions of blocks
    // defined later in the section find them now.
    if (section_ == "BLOCKS") ResolveBlocks();
    section_.clear();
  }
  current_ = nullptr;
  // Entities that are not read are counted, never dropped silently.
  const bool entityPlace = section_ == "ENTITIES" || (section_ == "BLOCKS" && currentBlock_ >= 0);
  if (entityPlace && !k.empty()) CountSkipped(skipped_, k);
}

int32_t Reader::LineTypeIndex(std::string_view name) {
  if (name == "BYBLOCK") return 0;
  const auto it = lineTypeByName_.find(std::string(name.substr(0, kNameLength)));
  if (it == lineTypeByName_.end()) {
    warnings_ |= kDxfUnknownLineType;
    return 0;
  }
  return it->second;
}

void Reader::Group(int32_t code, std::string_view value, double real) {
  if (code == 2) {
    if (sectionPending_) {
      sectionPending_ = false;
      section_ = std::string(value);
    }
    if (state_ == 1 && currentBlock_ >= 0) {
      Block& b = blocks_[size_t(currentBlock_)];
      b.Name = std::string(value.substr(0, kNameLength));
      blockByName_.emplace(b.Name, currentBlock_);
      blocksChanged_ = true;
      return;
    }
    if (state_ == 0 && value == "ENTITIES") {
      inEntities_ = true;
      if (extMin_[0] != extMax_[0] && extMin_[1] != extMax_[1]) {
        Emit({kOpBoxMin, extMin_[0], extMin_[1], extMin_[2]});
        Emit({kOpBoxMax, extMax_[0], extMax_[1], extMax_[2]});
      }
      return;
    }
    const std::string name(value.substr(0, kNameLength));
    if (state_ == 2) {
      styleByName_.emplace(name, int32_t(styles_.size()));
      styles_.push_back(name);
      return;
    }
    if (state_ == 3) {
      layerByName_.emplace(name, int32_t(layers_.size()));
      cachedLayerIndex_ = -1;
      layers_.push_back({name, 255});
      return;
    }
    if (state_ == 4) {
      if (lineTypes_.size() < size_t(kMaxLineTypes)) {
        lineTypeByName_.emplace(name, int32_t(lineTypes_.size()));
        lineTypes_.emplace_back();
        lineTypes_.back().Name = name;
      }
      return;
    }
  }
  if (code == 9) {
    versionPending_ = value == "$ACADVER";
    if (value == "$EXTMIN") state_ = 8;
    else if (value == "$EXTMAX") state_ = 9;
    else if (value == "$LTSCALE") state_ = 7;
    else if (value == "$DWGCODEPAGE") state_ = 5;
    else state_ = 0;
    return;
  }
  if (code == 1 && versionPending_) {
    versionPending_ = false;
    version_ = DxfVersionOfText(std::string("$ACADVER\n1\n") + std::string(value));
  }
  switch (state_) {
    case 1:
      if (currentBlock_ < 0) return;
      if (code == 10) blocks_[size_t(currentBlock_)].BaseX = ToFloat(real);
      if (code == 20) blocks_[size_t(currentBlock_)].BaseY = ToFloat(real);
      if (code == 30) blocks_[size_t(currentBlock_)].BaseZ = ToFloat(real);
      return;
    case 8:
    case 9: {
      float* ext = state_ == 8 ? extMin_ : extMax_;
      if (code == 10) ext[0] = ToFloat(real);
      if (code == 20) ext[1] = ToFloat(real);
      if (code == 30) ext[2] = ToFloat(real);
      return;
    }
    case 7:
      if (code == 40) ltScale_ = ToFloat(real);
      return;
    case 5: {
      const std::string u = Upper(value);
      if (u == "UNDEFINED") codePage_ = 0;
      else if (u.find("DOS4") != std::string::npos) codePage_ = 0;
      else if (u.find("DOS8") != std::string::npos) codePage_ = 1;
      else codePage_ = 2;
      return;
    }
    case 4:
      if (lineTypes_.empty()) return;
      if (code == 40) lineTypes_.back().PatternLength = ToFloat(real);
      if (code == 49 && lineTypes_.back().NumDashes < kMaxDashes)
        lineTypes_.back().Dashes[lineTypes_.back().NumDashes++] = ToFloat(real);
      if (code == 73) lineTypes_.back().ItemCount = uint8_t(std::clamp(RoundInt(real), 0, 255));
      return;
    case 3:
      if (code == 6 && !layers_.empty()) layers_.back().LineType = uint8_t(LineTypeIndex(value));
      return;
    case 10:
      if (code == 10) baseX_ = ToFloat(real);
      if (code == 20) baseY_ = ToFloat(real);
      if (code == 30) baseZ_ = ToFloat(real);
      if (code == 70) {
        const int32_t flags = RoundInt(real);
        if (flags & 1) closed_ = true;
        if (flags != 0) baseX_ = baseY_ = baseZ_ = 0;
      }
      return;
    case 6:
      if (current_) EntityGroup(code, value, real);
      return;
    default:
      return;
  }
}

void Reader::EntityGroup(int32_t code, std::string_view value, double real) {
  Entity& e = *current_;
  const float v = ToFloat(real);
  if (code == 8) {
    const std::string_view name = value.substr(0, kNameLength);
    if (cachedLayerIndex_ < 0 || name != cachedLayerName_) {
      const auto it = layerByName_.find(std::string(name));
      cachedLayerName_ = name;
      cachedLayerIndex_ = it == layerByName_.end() ? kUnknownLayer : it->second;
    }
    if (cachedLayerIndex_ == kUnknownLayer) {
      warnings_ |= kDxfUnknownLayer;
      e.LayerIndex = 0;
    } else {
      e.LayerIndex = cachedLayerIndex_;
    }
    e.LayerName = name;
    return;
  }
  if (code == 6) {
    e.LineType = uint8_t(LineTypeIndex(value));
    return;
  }
  if (code == 67) {
    if (inEntities_ && e.Kind != kNone) {
      if (e.Kind != kSegment) CountSkipped(skipped_, GetText(kTextPaperSpace, -40));
      e.Kind = kNone;
    }
    return;
  }
  if (e.Kind == kLwPolyline) {
    // The compact polyline: vertices of groups 10 and 20, each with its bulge.
    if (code == 10) e.Lw.push_back({v, 0, 0});
    else if (code == 20 && !e.Lw.empty()) e.Lw.back().Y = v;
    else if (code == 42 && !e.Lw.empty()) e.Lw.back().Bulge = v;
    else if (code == 70) e.LwFlags = uint8_t(RoundInt(real) & 0xFF);
    return;
  }
  const bool text = e.Kind == kText;
  const bool segment = e.Kind == kSegment;
  switch (code) {
    case 1:
      if (text) {
        e.Ref = int32_t(textStrings_.size());
        textStrings_.emplace_back(value);
      }
      break;
    case 7:
      if (text) {
        const auto it = styleByName_.find(std::string(value.substr(0, kNameLength)));
        if (it == styleByName_.end()) {
          warnings_ |= kDxfUnknownStyle;
          e.Y2 = 0;
        } else {
          e.Y2 = float(it->second);
        }
      }
      break;
    case 10:
      if (vertexSeen_) {
        e.X2 = v + baseX_;
        lastX_ = e.X2;
      } else {
        e.X1 = v + baseX_;
      }
      break;
    case 20:
      if (vertexSeen_) {
        e.Y2 = v + baseY_;
        lastY_ = e.Y2;
      } else {
        e.Y1 = v + baseY_;
      }
      break;
    case 11: (text ? e.ScaleY : e.X2) = v; break;
    case 21: (text ? e.ScaleZ : e.Y2) = v; break;
    case 12: e.ScaleX = v; break;
    case 22: e.ScaleY = v; break;
    case 13: e.Angle1 = v; break;
    case 23: e.Angle2 = v; break;
    case 30: e.Z1 = v + baseZ_; break;
    case 31: if (!text) e.Z2 = v; break;
    case 38:
    case 39: e.Z1 = e.Z2 = v; break;
    case 40: if (!segment) e.X2 = v; break;
    case 41: e.ScaleX = v; break;
    case 42:
      if (!segment) e.ScaleY = v;
      else if (vertexSeen_) savedBulge_ = v;
      else e.Angle1 = v;
      break;
    case 43: e.ScaleZ = v; break;
    case 50: e.Angle1 = Narrow(real * kPi / 180.0); break;
    case 51: e.Angle2 = Narrow(real * kPi / 180.0); break;
    case 72: {
      const int32_t n = RoundInt(real);
      if (n == 0) e.Z1 = 0;
      else if (n == 1 || n == 4) e.Z1 = 1;
      else if (n == 2 || n == 5) e.Z1 = 2;
      else if (n == 3) e.Z1 = 3;
      break;
    }
    case 73: {
      const int32_t n = RoundInt(real);
      if (n == 0 || n == 1) e.Z2 = 0;
      else if (n == 2) e.Z2 = 1;
      else if (n == 3) e.Z2 = 2;
      break;
    }
    case 2:
      // The name is looked up once every block is read (ResolveBlocks).
      if (e.Kind == kInsert) e.BlockName = std::string(value.substr(0, kNameLength));
      break;
    default:
      break;
  }
}

void Reader::Complete() {
  if (!current_) return;
  Entity* e = current_;
  current_ = nullptr;
  if (e->Kind == kNone || (e->Kind == kSegment && !vertexSeen_)) {
    if (e->Kind == kSegment) current_ = e;  // the first vertex stays open for its segment
    return;
  }
  if (e->Kind == kSegment) lastSegment_ = *e;
  CompleteEntity(*e);
}

// Inside ENTITIES the entity is written; in a block definition it is kept
// in the block (an insertion copies the inserted block's entities, placed).
void Reader::CompleteEntity(Entity& e) {
  if (e.Kind == kLwPolyline) {
    CompleteLwPolyline(e);
    return;
  }
  if (inEntities_) {
    if (e.Kind == kInsert) {
      InsertTopLevel(e);
      return;
    }
    Write(std::move(e), Placement{});
    return;
  }
  if (currentBlock_ < 0) return;
  Block& target = blocks_[size_t(currentBlock_)];
  if (target.Entities.size() >= size_t(kDxfMaxBlockEntities)) {
    warnings_ |= kDxfExpansionCut;
    return;
  }
  // An insertion stays an insertion in the block; it is expanded only where
  // the block is placed in the drawing.
  if (e.Kind == kInsert) blocksChanged_ = true;
  else Place(e, Placement{});
  target.Entities.push_back(std::move(e));
}

void Reader::ResolveBlocks() {
  blocksChanged_ = false;
  for (Block& b : blocks_) {
    b.Counts.clear();
    for (Entity& e : b.Entities)
      if (e.Kind == kInsert) e.Ref = BlockOfInsert(e);
  }
}

int32_t Reader::BlockOfInsert(const Entity& insert) {
  const auto it = blockByName_.find(insert.BlockName);
  if (it != blockByName_.end()) return it->second;
  warnings_ |= kDxfUnknownBlock;
  return -1;
}

Placement Reader::PlacementOf(const Entity& insert) const {
  const Block& b = blocks_[size_t(insert.Ref)];
  return Placement{b.BaseX, b.BaseY, insert.ScaleX, insert.ScaleY, insert.Angle1, insert.X1, insert.Y1};
}

// The larger of an insertion's two scales: what it does at most to a radius.
double InsertScale(const Entity& insert) {
  return std::max(std::fabs(double(insert.ScaleX)), std::fabs(double(insert.ScaleY)));
}

// What a placed entity becomes in the drawing: a circle or an arc its move
// and the points it expands to at the given scale of its radii, anything
// else one record.
int64_t RecordWeight(const Entity& e, double scale) {
  if (e.Kind != kCircle && e.Kind != kArc) return 1;
  double sweep = kTwoPi;
  if (e.Kind == kArc) {
    sweep = double(e.Angle2) - e.Angle1;
    if (sweep < 0) sweep += kTwoPi;
  }
  const double rx = std::fabs(double(e.X2)) * scale;
  const double ry = std::fabs(double(e.Y2 != 0 ? e.Y2 : e.X2)) * scale;
  return 1 + ArcPointCount(Narrow(rx), Narrow(ry), float(sweep));
}

// What one insertion of the block at the scale would write, counted before
// anything is copied; an insertion of a block already on the way (a block
// inserting itself, directly or through others) counts nothing and is left
// out.
int64_t Reader::ExpansionCount(int32_t block, size_t depth, double scale) {
  Block& b = blocks_[size_t(block)];
  if (const auto it = b.Counts.find(scale); it != b.Counts.end()) return it->second;
  constexpr int64_t kOver = kDxfMaxExpandedEntities + 1;
  b.Visiting = true;
  int64_t n = 0;
  for (const Entity& e : b.Entities) {
    if (e.Kind != kInsert) {
      n += RecordWeight(e, scale);
    } else if (e.Ref >= 0 && depth < kMaxNesting) {
      if (blocks_[size_t(e.Ref)].Visiting) warnings_ |= kDxfSelfInsert;
      else n += ExpansionCount(e.Ref, depth + 1, scale * InsertScale(e));
    }
    if (n >= kOver) {
      n = kOver;
      break;
    }
  }
  b.Visiting = false;
  b.Counts[scale] = n;
  return n;
}

void Reader::InsertTopLevel(const Entity& insert) {
  if (blocksChanged_) ResolveBlocks();
  Entity e = insert;
  e.Ref = BlockOfInsert(e);
  if (e.Ref < 0) return;
  // Refused at once when it would pass the caps: nothing is copied first.
  const int64_t n = ExpansionCount(e.Ref, 1, InsertScale(e));
  if (n > kDxfMaxBlockEntities || expanded_ + n > kDxfMaxExpandedEntities) {
    warnings_ |= kDxfExpansionCut;
    return;
  }
  std::vector<Placement> chain{PlacementOf(e)};
  ExpandBlock(e.Ref, chain, e.LineType);
}

// Writes the block's entities through the chain of placements, the
// innermost first (chain.back() belongs to the block itself).
void Reader::ExpandBlock(int32_t block, std::vector<Placement>& chain, uint8_t lineType) {
  blocks_[size_t(block)].Visiting = true;
  // Entities are read by index: nothing adds to a block while it is expanded.
  for (size_t i = 0; i < blocks_[size_t(block)].Entities.size() && result_ == kDxfDone; ++i) {
    const Entity& be = blocks_[size_t(block)].Entities[i];
    if (be.Kind == kInsert) {
      if (be.Ref < 0 || blocks_[size_t(be.Ref)].Visiting || chain.size() >= kMaxNesting) {
        if (be.Ref >= 0 && blocks_[size_t(be.Ref)].Visiting) warnings_ |= kDxfSelfInsert;
        continue;
      }
      chain.push_back(PlacementOf(be));
      ExpandBlock(be.Ref, chain, lineType);
      chain.pop_back();
      continue;
    }
    Entity copy = be;
    if (copy.LineType == 255) {
      if (copy.LayerIndex != 0) {
        const Layer* l = LayerAt(copy.LayerIndex);
        copy.LineType = l ? l->LineType : 255;
      } else {
        copy.LineType = lineType;
      }
    }
    for (size_t k = chain.size(); k-- > 0;) Place(copy, chain[k]);
    // The count above bounds this; the check keeps the cap whatever a
    // circle of insertions made of the count.
    const int64_t weight = RecordWeight(copy, 1.0);
    if (expanded_ + weight > kDxfMaxExpandedEntities) {
      warnings_ |= kDxfExpansionCut;
      break;
    }
    expanded_ += weight;
    WriteEntity(copy);
  }
  blocks_[size_t(block)].Visiting = false;
}

void Reader::CompleteLwPolyline(const Entity& e) {
  const size_t n = e.Lw.size();
  if (n < 2) return;
  const bool closed = (e.LwFlags & 1) != 0;
  const size_t segments = closed ? n : n - 1;
  for (size_t i = 0; i < segments && result_ == kDxfDone; ++i) {
    const LwVertex& a = e.Lw[i];
    const LwVertex& b = e.Lw[(i + 1) % n];
    Entity seg;
    seg.Kind = kSegment;
    seg.Source = kLwPolyline;
    seg.LayerIndex = e.LayerIndex;
    seg.LayerName = e.LayerName;
    seg.LineType = e.LineType;
    seg.X1 = a.X;
    seg.Y1 = a.Y;
    seg.X2 = b.X;
    seg.Y2 = b.Y;
    seg.Angle1 = a.Bulge;
    CompleteEntity(seg);
  }
}

void Reader::BulgeToArc(Entity& e) const {
  const double h = std::hypot(double(e.X2) - e.X1, double(e.Y2) - e.Y1);
  if (h == 0) return;
  const double t = 4 * std::atan(double(e.Angle1));
  const double s = std::sin(t / 2);
  if (s == 0) return;
  double r = h / (2 * s);
  const double phi = std::atan2(double(e.Y2) - e.Y1, double(e.X2) - e.X1);
  const double a = phi + (kPi - t) / 2;
  const double cx = e.X1 + r * std::cos(a);
  const double cy = e.Y1 + r * std::sin(a);
  float start, end;
  const bool ccw = r >= 0;
  if (r < 0) r = -r;
  const float fcx = Narrow(cx), fcy = Narrow(cy), fr = Narrow(r);
  if (AllFinite({fcx, fcy, fr})) {
    start = PointAngleOnCircle(ccw ? e.X1 : e.X2, ccw ? e.Y1 : e.Y2, fcx, fr, fcy);
    end = PointAngleOnCircle(ccw ? e.X2 : e.X1, ccw ? e.Y2 : e.Y1, fcx, fr, fcy);
  } else {
    start = end = NAN;  // a bulge no float arc holds: the entity is skipped
  }
  e.X1 = fcx;
  e.Y1 = fcy;
  e.X2 = fr;
  e.Y2 = 0;
  e.Angle1 = start;
  e.Angle2 = end;
  e.Kind = kArc;
}

void Reader::Place(Entity& e, const Placement& p) const {
  // Only arcs and texts hold an angle there; a SOLID holds a corner and a
  // segment its bulge, which the reduction would corrupt.
  if ((e.Kind == kArc || e.Kind == kText) && std::fabs(e.Angle1) > kTwoPi) {
    const double q = double(e.Angle1) / kTwoPi;
    const float reduced = float((q - std::trunc(q)) * kTwoPi);
    // An arc's end turns with its start, or its sweep (a whole circle
    // written from -360 to 0) would be lost.
    if (e.Kind == kArc) e.Angle2 = float(double(e.Angle2) + (double(reduced) - e.Angle1));
    e.Angle1 = reduced;
  }
  if (e.Kind == kSegment) {
    e.Kind = kLine;
    if (e.Angle1 != 0) BulgeToArc(e);
    else e.Angle1 = 0;
  }
  const double c = p.r != 0 ? std::cos(p.r) : 1, s = p.r != 0 ? std::sin(p.r) : 0;
  auto map = [&](float& x, float& y) {
    double xx = p.sx * (x - p.bx), yy = p.sy * (y - p.by);
    if (p.r != 0) {
      const double rx = xx * c - yy * s;
      yy = xx * s + yy * c;
      xx = rx;
    }
    x = Narrow(xx + p.ix);
    y = Narrow(yy + p.iy);
  };
  auto turn = [&](float& a) {
    a = float(a + p.r);
    if (a > kTwoPi) a = float(a - kTwoPi);
  };
  switch (e.Kind) {
    case kPoint: map(e.X1, e.Y1); break;
    case kLine: map(e.X1, e.Y1); map(e.X2, e.Y2); break;
    case kCircle:
    case kArc: {
      map(e.X1, e.Y1);
      const float read = e.X2;
      e.X2 = Narrow(p.sx * e.X2);
      e.Y2 = Narrow(p.sy * (e.Y2 != 0 ? e.Y2 : read));
      if (e.Kind == kArc && p.r != 0) {
        turn(e.Angle1);
        turn(e.Angle2);
      }
      break;
    }
    case kText:
      // The alignment point falls back on the insertion point as read.
      if (e.ScaleY == 0) e.ScaleY = e.X1;
      if (e.ScaleZ == 0) e.ScaleZ = e.Y1;
      map(e.X1, e.Y1);
      map(e.ScaleY, e.ScaleZ);
      turn(e.Angle1);
      break;
    case kSolid:
      map(e.X1, e.Y1); map(e.X2, e.Y2); map(e.ScaleX, e.ScaleY); map(e.Angle1, e.Angle2);
      break;
    default:
      break;
  }
}

void Reader::Write(Entity e, const Placement& p) {
  Place(e, p);
  WriteEntity(e);
}

void Reader::FlushElements() {
  if (buffer_.empty()) return;
  if (result_ == kDxfDone &&
      std::fwrite(buffer_.data(), sizeof(TElementRec), buffer_.size(), elements_) != buffer_.size())
    result_ = kDxfWriteFailed;
  buffer_.clear();
}

void Reader::Emit(const TElementRec& r) {
  const bool drawOrMove = r.Op == kOpDraw || r.Op == kOpMove;
  if (drawOrMove && haveLast_ && last_.Op == r.Op &&
      std::hypot(double(r.X) - last_.X, double(r.Y) - last_.Y) < 0.001)
    return;
  if (r.Op == kOpDraw || r.Op == kOpMove || r.Op == kOpDraw3D) {
    last_ = r;
    haveLast_ = true;
  } else {
    haveLast_ = false;
  }
  buffer_.push_back(r);
  if (buffer_.size() >= 1000) FlushElements();
}

// The element records of an entity other than a text; false when one of
// their values is not finite.
bool Reader::Geometry(const Entity& e, TElementRec* out, int& n) const {
  n = 0;
  auto put = [&](uint8_t op, float x, float y, float z) { out[n++] = TElementRec{op, x, y, z}; };
  const float kFull = float(-kTwoPi);
  switch (e.Kind) {
    case kPoint:
      put(kOpMove, e.X1, e.Y1, 0);
      put(kOpDraw, e.X1, e.Y1, e.Z1);
      break;
    case kLine:
      put(kOpMove, e.X1, e.Y1, 0);
      if (e.Z1 != 0 || e.Z2 != 0) {
        put(kOpDraw3D, e.X1, e.Y1, e.Z1);
        put(kOpDraw3D, e.X2, e.Y2, e.Z2);
      } else {
        put(kOpDraw, e.X2, e.Y2, 0);
      }
      break;
    case kCircle:
      put(kOpMove, Narrow(double(e.X1) + e.X2), e.Y1, 0);
      if (e.X2 != e.Y2) {
        put(20, e.X2, e.Y2, 0);
        put(21, 0, kFull, 0);
      } else {
        put(13, e.X2, 0, kFull);
      }
      break;
    case kArc: {
      put(kOpMove, Narrow(e.X1 + e.X2 * std::cos(double(e.Angle1))),
          Narrow(e.Y1 + e.Y2 * std::sin(double(e.Angle1))), 0);
      double sweep = double(e.Angle2) - e.Angle1;
      if (sweep < 0) sweep += kTwoPi;
      if (e.X2 != e.Y2) {
        put(20, e.X2, e.Y2, 0);
        put(21, e.Angle1, Narrow(sweep), 0);
      } else {
        put(13, e.X2, e.Angle1, Narrow(sweep));
      }
      break;
    }
    case kSolid:
      put(kOpMove, e.X1, e.Y1, 0);
      put(kOpDraw, e.X2, e.Y2, 0);
      put(kOpDraw, e.Angle1, e.Angle2, 0);
      put(kOpDraw, e.ScaleX, e.ScaleY, 0);
      put(kOpDraw, e.X1, e.Y1, 0);
      break;
    default:
      break;
  }
  for (int i = 0; i < n; ++i)
    if (!AllFinite({out[i].X, out[i].Y, out[i].Z})) return false;
  return true;
}

void Reader::WriteEntity(const Entity& e) {
  // Only finite records reach the drawing: an entity whose placed geometry
  // overflows is left out and counted.
  TElementRec records[5];
  int count = 0;
  const bool finite =
      e.Kind == kText
          ? AllFinite({e.X1, e.Y1, e.X2, e.ScaleX, e.ScaleY, e.ScaleZ,
                       Narrow(double(e.Angle1) * 180.0 / kPi), Narrow(double(e.Angle2) * 180.0 / kPi)})
          : Geometry(e, records, count);
  if (!finite) {
    CountSkipped(skipped_, std::string(KindName(e.Source)) + " " + GetText(kTextNotFinite, -40));
    return;
  }
  if (e.LayerIndex != lastLayer_) {
    lastLayer_ = e.LayerIndex;
    Emit({kOpLayer, float(e.LayerIndex), 0, 0});
    std::string name = e.LayerName.substr(0, std::min<size_t>(e.LayerName.size(), 20));
    if (name.size() < 10) name.resize(10, ' ');
    Emit(NameRecord(152, std::string_view(name).substr(0, 10)));
    Emit(NameRecord(153, name.size() > 10 ? std::string_view(name).substr(10) : std::string_view()));
  }
  int32_t lt = e.LineType;
  if (lt == 255) {
    const Layer* l = LayerAt(e.LayerIndex);
    lt = l ? l->LineType : 255;
  }
  if (lt == 255) {
    const auto it = lineTypeByName_.find("CONTINUOUS");
    if (it == lineTypeByName_.end()) {
      lt = 0;
      warnings_ |= kDxfUnknownLineType;
    } else {
      lt = it->second;
    }
  }
  if (lt != lastLineType_) {
    lastLineType_ = lt;
    Emit({22, float(lt), 0, 0});
  }
  if (e.Kind == kText) {
    WriteText(e);
    return;
  }
  for (int i = 0; i < count; ++i) Emit(records[i]);
}

std::string Reader::ConvertText(std::string_view text) const {
  std::string s(text);
  // Files from AC1021 on hold UTF-8; it is taken like Windows-1252 text.
  if (version_ >= 1021) s = platform::Utf8ToCp1252(s);
  // DOS 850 text is already in the program's own code page.
  if (version_ >= 1021 || codePage_ != 1) AnsiToDosText(s);
  return s;
}

void Reader::WriteText(const Entity& e) {
  if (e.Ref < 0 || size_t(e.Ref) >= textStrings_.size()) return;
  std::string text = ConvertText(textStrings_[size_t(e.Ref)]);
  if (text.size() > 100) text.resize(100);
  if (!TextLineHasText(text)) return;
  TTextLineRec t;
  std::memset(&t, 0, sizeof t);
  const int32_t h = RoundInt(e.Z1), v = RoundInt(e.Z2);
  t.X = h == 3 ? e.X1 : e.ScaleY;
  t.Y = e.ScaleZ;
  const int32_t style = RoundInt(e.Y2);
  std::string font;
  if (style >= 0 && size_t(style) < styles_.size()) {
    font = FontFileName(styles_[size_t(style)]);
  } else {
    font = FontFileName("");
  }
  if (font.size() > 12) font.resize(12);
  t.FontFile[0] = uint8_t(font.size());
  std::memcpy(t.FontFile + 1, font.data(), font.size());
  t.CaseMode = 'K';
  t.Height = e.X2;
  t.FrameType = 'V';
  t.WidthFactor = e.ScaleX == 0 ? 1.0f : e.ScaleX;
  t.FrameWidth = 0;
  t.SlantAngle = float(e.Angle2 * 180.0 / kPi);
  t.CharSpacing = 2.5f;
  uint8_t align = h == 1 ? 26 : h == 2 ? 18 : 12;
  align = uint8_t(align + (v == 1 ? 128 : v == 2 ? 192 : 64));
  t.Alignment = align;
  t.ArcRadius = 0;
  t.Angle = float(e.Angle1 * 180.0 / kPi);
  t.ArcSide = 'P';
  t.LineSpacing = 0;
  t.Text[0] = uint8_t(text.size());
  std::memcpy(t.Text + 1, text.data(), text.size());
  t.Layer = int16_t(std::clamp<int32_t>(e.LayerIndex, 0, 32767));
  if (result_ == kDxfDone && std::fwrite(&t, sizeof t, 1, texts_) != 1) result_ = kDxfWriteFailed;
}

void Reader::Finish(const std::string& lineTypeFile) {
  FlushElements();
  if (result_ != kDxfDone && result_ != kDxfBadGroupCode) return;
  std::FILE* f = std::fopen(lineTypeFile.c_str(), "wb");
  if (!f) {
    if (result_ == kDxfDone) result_ = kDxfCannotCreate;
    return;
  }
  for (size_t i = 0; i < lineTypes_.size(); ++i) {
    const LineType& l = lineTypes_[i];
    TLineTypeFileRec r{};
    r.Index = uint8_t(i);
    r.ItemCount = l.ItemCount;
    r.PatternLength = ToFloat(double(l.PatternLength) * ltScale_);
    for (int k = 0; k < kMaxDashes; ++k) r.Dashes[k] = ToFloat(double(l.Dashes[k]) * ltScale_);
    if (std::fwrite(&r, sizeof r, 1, f) != 1 && result_ == kDxfDone) result_ = kDxfWriteFailed;
  }
  if (std::fclose(f) != 0 && result_ == kDxfDone) result_ = kDxfWriteFailed;
}

}  // namespace

int32_t DxfVersionOfText(std::string_view text) {
  LineSource lines(text);
  std::string_view line;
  for (int i = 0; i < 51 && lines.Next(line); ++i) {
    if (Trim(line) != "$ACADVER") continue;
    std::string_view code, value;
    int32_t n = 0;
    if (!lines.Next(code) || !ParseInt(Trim(code), n) || n != 1 || !lines.Next(value)) return 0;
    value = Trim(value);
    size_t d = 0;
    while (d < value.size() && (value[d] < '0' || value[d] > '9')) ++d;
    int32_t version = 0;
    return ParseInt(value.substr(d), version) ? version : 0;
  }
  return 0;
}

std::string DxfVersionWarningText(int32_t version, const std::string& versionText) {
  std::string text = versionText;
  if (version == 1012) text += " " + GetText(kTextVersionShort, -40) + " 13 (R13 DXF)";
  if (version == 1014) text += " " + GetText(kTextVersionShort, -40) + " 14 (R14 DXF)";
  for (int16_t n : kVersionTexts) text += "\r\n" + GetText(n, -40);
  return text;
}

namespace {

int32_t WarnOfVersion(std::string_view text) {
  const int32_t version = DxfVersionOfText(text);
  if (version < 1010) return version;
  const std::string versionText = std::to_string(version);
  if (version != 1012 && version != 1014) WriteTextCell(1, 1, versionText, false, 0, 15);
  ShowWarning(DxfVersionWarningText(version, versionText));
  return version;
}

}  // namespace

int32_t CheckDxfVersion(const std::string& dxfName) {
  std::ifstream in(ExistingDxfName(dxfName), std::ios::binary);
  if (!in) return 0;
  // 51 lines of at most 255 characters and their line ends.
  std::string head(51 * 258, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  return WarnOfVersion(head);
}

void ReadDxfFile(const std::string& dxfName, const std::string& elementFile,
                 const std::string& textFile, uint8_t& warnings, uint8_t& result,
                 const std::string& lineTypeFile, DxfSkippedKinds* skipped) {
  warnings = 0;
  result = kDxfDone;
  DxfSkippedKinds ownSkipped;
  DxfSkippedKinds& counts = skipped ? *skipped : ownSkipped;
  counts.clear();
  std::string data;
  if (!ReadWholeFile(dxfName, data)) {
    result = kDxfCannotRead;
    return;
  }
  WarnOfVersion(data);
  OpenProgressBar(100);
  {
    Reader reader(warnings, result, counts);
    if (!reader.OpenOutputs(elementFile, textFile)) {
      result = kDxfCannotCreate;
    } else {
      reader.Run(data);
      reader.Finish(lineTypeFile);
    }
  }
  if (result == kDxfStopped) {
    std::remove(elementFile.c_str());
    std::remove(textFile.c_str());
  }
}

}  // namespace zarn
