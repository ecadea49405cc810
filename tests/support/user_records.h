// The judge of the crash rows: after a stop and a second start, every record
// of the user's stands once, as before the command or as after it, in a file
// a start reads (a layer, the selection, a saved drawing the command wrote),
// and nothing else stands there: no torn piece, nothing twice, nothing left
// only in a file no start reads.
//
// Records are judged in units, since a contour or a toolpath block is whole
// or it is damaged: a toolpath block from its header (op 1 holding its
// record count) through its end (op 9) is one unit; outside blocks a contour
// runs from its move record up to the next move or block. A file's trailing
// bytes short of a record are a unit of their own, which nothing matches.
//
// The records fall into pools, each judged on its own: the drawing (every
// LayerN.TMP and the selection, VekAR1.TMP, together: a selection given back
// to its layer is the same drawing) and each saved drawing named. A pool as a
// whole stands as before the command or as after it: a command's result
// replaces its sources as one step, so a row whose command changes one
// contour accepts that contour as before or as after, and one that changes
// several accepts them all before or all after. A unit stands only in a
// layer it stood in before or after the command (or waits selected). Across
// pools, a unit the command keeps (one the user has before it and after it,
// wherever) stands in at least one pool: a save that clears the layers keeps
// the drawing in the saved file, and after a stop the drawing stands in the
// layers, in the file, or in both, never in neither.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drawing/drawing_file.h"
#include "foundation/element_records.h"
#include "machining/toolpath_header.h"
#include "support/crash_points.h"
#include "support/scripted_run.h"

namespace zarn::testing {

// One unit of records and the file it stands in ("Layer0.TMP",
// "VekAR1.TMP", "A.SLD layer 2").
struct TRecordUnit {
  std::string file;
  std::string bytes;
};

// What a start finds of the user's records in a program folder: the units
// of each pool ("the drawing", or a saved drawing's name), and the saved
// drawings looked at (present or not).
struct TUserRecords {
  std::map<std::string, std::vector<TRecordUnit>> pools;
  std::vector<std::string> saved;
};

inline constexpr const char* kDrawingPool = "the drawing";

inline TElementRec RecordAt(const std::string& bytes, size_t index) {
  TElementRec r;
  std::memcpy(&r, bytes.data() + index * sizeof r, sizeof r);
  return r;
}

// The units of an element file's bytes, in their order.
inline std::vector<std::string> RecordUnits(const std::string& bytes) {
  constexpr size_t kSize = sizeof(TElementRec);
  const size_t records = bytes.size() / kSize;
  std::vector<std::string> units;
  bool contour = false;  // the last unit takes the records that follow
  for (size_t i = 0; i < records;) {
    const TElementRec r = RecordAt(bytes, i);
    if (r.Op == kOpBoxMin) {
      const int64_t count = HeaderRecordCount(r);
      if (count >= 13 && i + size_t(count) <= records &&
          RecordAt(bytes, i + size_t(count) - 1).Op == kOpBlockEnd) {
        units.push_back(bytes.substr(i * kSize, size_t(count) * kSize));
        i += size_t(count);
        contour = false;
        continue;
      }
    }
    if (r.Op == kOpMove || r.Op == kOpMove3D || !contour) units.emplace_back();
    contour = true;
    units.back().append(bytes, i * kSize, kSize);
    ++i;
  }
  if (bytes.size() % kSize != 0) units.push_back(bytes.substr(records * kSize));
  return units;
}

// A point as a failure names it: (10, 12.5).
inline std::string PointText(float x, float y) {
  std::ostringstream text;
  text << "(" << x << ", " << y << ")";
  return text.str();
}

// A unit as a failure names it.
inline std::string DescribeUnit(const std::string& unit) {
  constexpr size_t kSize = sizeof(TElementRec);
  if (unit.size() < kSize) return "a torn record of " + std::to_string(unit.size()) + " bytes";
  const TElementRec first = RecordAt(unit, 0);
  const std::string count = std::to_string(unit.size() / kSize) + " records" +
                            (unit.size() % kSize != 0 ? " and a torn one" : "");
  const std::string at = PointText(first.X, first.Y);
  if (first.Op == kOpBoxMin && RecordAt(unit, unit.size() / kSize - 1).Op == kOpBlockEnd) {
    for (size_t i = 0; i < unit.size() / kSize; ++i) {
      const TElementRec r = RecordAt(unit, i);
      if (r.Op == kOpMove || r.Op == kOpMove3D)
        return "the toolpath block of " + count + " whose path starts at " + PointText(r.X, r.Y);
    }
    return "the toolpath block of " + count + " with no path";
  }
  if (first.Op == kOpMove || first.Op == kOpMove3D) return "the contour of " + count + " from " + at;
  return "a piece of " + count + " starting with op " + std::to_string(first.Op) + " at " + at;
}

// The units of a saved drawing's layer section, each named with its layer
// (the op-128 record before each layer's records gives its number); none
// when the file is missing or refused.
inline std::vector<TRecordUnit> SavedDrawingUnits(const std::filesystem::path& file) {
  std::vector<TRecordUnit> units;
  const std::string whole = ReadWholeFile(file);
  const std::vector<uint8_t> bytes(whole.begin(), whole.end());
  TDrawingFileSections s;
  if (!std::filesystem::exists(file) || CheckDrawingFile(bytes, s) != kDamageNone) return units;
  const std::string section = whole.substr(size_t(s.LayerStart), size_t(s.LayerEnd - s.LayerStart));
  const auto add = [&](int layer, const std::string& records) {
    for (std::string& u : RecordUnits(records))
      units.push_back({file.filename().string() + " layer " + std::to_string(layer), std::move(u)});
  };
  int layer = 0;
  std::string records;
  for (size_t i = 0; i < section.size() / sizeof(TElementRec); ++i) {
    const TElementRec r = RecordAt(section, i);
    if (r.Op != kOpLayer) {
      records.append(section, i * sizeof r, sizeof r);
      continue;
    }
    add(layer, records);
    records.clear();
    layer = int(r.X);
  }
  add(layer, records);
  return units;
}

// The user's records as a start finds them in the program folder: the
// layers and the selection, and the saved drawings named (file names in the
// folder).
inline TUserRecords UserRecordsOf(const std::filesystem::path& home,
                                  const std::vector<std::string>& saved = {}) {
  static const std::regex kLayer(R"(Layer([0-9]+)\.TMP)");
  TUserRecords found;
  found.saved = saved;
  std::vector<TRecordUnit>& drawing = found.pools[kDrawingPool];
  std::map<int, std::string> layers;  // by number, so that layer 10 comes after layer 2
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    const std::string name = entry.path().filename().string();
    std::smatch m;
    if (std::regex_match(name, m, kLayer)) layers[std::stoi(m[1].str())] = name;
  }
  layers[1 << 20] = "VekAR1.TMP";
  for (const auto& [number, name] : layers)
    for (std::string& u : RecordUnits(ReadWholeFile(home / name)))
      drawing.push_back({name, std::move(u)});
  for (const std::string& name : saved) found.pools[name] = SavedDrawingUnits(home / name);
  return found;
}

// The user's records as `lay` lays them out (in a scratch folder beside the
// run's program folder): the state before a command whose script starts
// from the laid files.
inline TUserRecords UserRecordsLaid(const CrashPointRun& run, const CrashPointRun::TLay& lay) {
  const std::filesystem::path folder = run.Scripted().base / "laid-user-records";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  lay(folder);
  TUserRecords laid = UserRecordsOf(folder);
  std::filesystem::remove_all(folder);
  return laid;
}

// What is wrong with `now` against the user's records before and after the
// command, one line a fault; empty when every unit stands once, as before
// or as after.
inline std::string UserRecordFaults(const TUserRecords& before, const TUserRecords& after,
                                    const TUserRecords& now) {
  using TCounts = std::map<std::string, int>;
  const auto countsOf = [](const std::vector<TRecordUnit>& units) {
    TCounts c;
    for (const TRecordUnit& u : units) ++c[u.bytes];
    return c;
  };
  const auto pool = [](const TUserRecords& r, const std::string& name) {
    const auto it = r.pools.find(name);
    return it == r.pools.end() ? std::vector<TRecordUnit>{} : it->second;
  };
  // The files a unit stands in, for a message.
  const auto files = [](const std::vector<TRecordUnit>& units, const std::string& bytes) {
    std::string list;
    for (const TRecordUnit& u : units)
      if (u.bytes == bytes) list += (list.empty() ? "" : ", ") + u.file;
    return list.empty() ? std::string("none") : list;
  };
  // How `got` differs from `want`: each unit missing or extra, and where.
  const auto differences = [&](const std::vector<TRecordUnit>& want,
                               const std::vector<TRecordUnit>& got) {
    const TCounts w = countsOf(want), g = countsOf(got);
    std::string text;
    for (const auto& [bytes, n] : w) {
      const auto it = g.find(bytes);
      const int has = it == g.end() ? 0 : it->second;
      if (has < n)
        text += "\n      " + DescribeUnit(bytes) + " missing (" + std::to_string(has) + " of " +
                std::to_string(n) + "; it stood in " + files(want, bytes) + ")";
    }
    for (const auto& [bytes, n] : g) {
      const auto it = w.find(bytes);
      const int wanted = it == w.end() ? 0 : it->second;
      if (n > wanted)
        text += "\n      " + DescribeUnit(bytes) +
                (wanted == 0 ? std::string(" stands, which is no unit of this state")
                             : " stands " + std::to_string(n) + " times, not " +
                                   std::to_string(wanted)) +
                " (in " + files(got, bytes) + ")";
    }
    return text;
  };
  std::string faults;
  std::set<std::string> names;
  for (const auto* r : {&before, &after, &now})
    for (const auto& [name, units] : r->pools) names.insert(name);
  for (const std::string& name : names) {
    const std::vector<TRecordUnit> b = pool(before, name), a = pool(after, name),
                                   n = pool(now, name);
    const TCounts nc = countsOf(n);
    if (nc != countsOf(b) && nc != countsOf(a))
      faults += "In " + name + " the user's records stand neither as before the command nor as "
                "after it.\n    Against before:" + differences(b, n) + "\n    Against after:" +
                differences(a, n) + "\n";
    for (const TRecordUnit& u : n) {
      if (u.file == "VekAR1.TMP") continue;
      bool known = false, placed = false;
      for (const auto* state : {&b, &a})
        for (const TRecordUnit& w : *state) {
          known = known || w.bytes == u.bytes;
          placed = placed || (w.bytes == u.bytes && w.file == u.file);
        }
      if (known && !placed)
        faults += DescribeUnit(u.bytes) + " stands in " + u.file +
                  ", where it stood neither before nor after the command (before: " +
                  files(b, u.bytes) + "; after: " + files(a, u.bytes) + ")\n";
    }
  }
  // Units the command keeps stand somewhere.
  std::set<std::string> beforeAll, afterAll, nowAll;
  for (const auto& [name, units] : before.pools)
    for (const TRecordUnit& u : units) beforeAll.insert(u.bytes);
  for (const auto& [name, units] : after.pools)
    for (const TRecordUnit& u : units) afterAll.insert(u.bytes);
  for (const auto& [name, units] : now.pools)
    for (const TRecordUnit& u : units) nowAll.insert(u.bytes);
  for (const std::string& bytes : beforeAll)
    if (afterAll.count(bytes) != 0 && nowAll.count(bytes) == 0)
      faults += DescribeUnit(bytes) +
                ", which stands before the command and after it, stands in no file a start reads\n";
  return faults;
}

// The check a crash row makes after each stop: the folder's user records
// against those before and after the command (the saved drawings those
// name are read too).
inline void ExpectUserRecordsOnce(const TUserRecords& before, const TUserRecords& after,
                                  const std::filesystem::path& home) {
  std::vector<std::string> saved = before.saved;
  saved.insert(saved.end(), after.saved.begin(), after.saved.end());
  std::sort(saved.begin(), saved.end());
  saved.erase(std::unique(saved.begin(), saved.end()), saved.end());
  const std::string faults = UserRecordFaults(before, after, UserRecordsOf(home, saved));
  EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace zarn::testing
