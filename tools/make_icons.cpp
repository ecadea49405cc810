// Builds the program's named pictures from their readable drawings.
//
//   zarn_make_icons [--sheet SHEET.bmp [--zoom N] [--only drawn|generated]]
//                   OUTPUT-FOLDER SOURCE.txt...
//
// Each source file describes pictures in a small drawing language (its syntax
// is in the header of data/icons/README.md). A picture whose name starts
// with "_" is one of the program's own pictures and lands, without the "_",
// in OUTPUT-FOLDER/own; every other picture lands in OUTPUT-FOLDER/library.
// Each is written as a 24-bit BMP file named like the picture.
//
// Every keyword of the command-name table must name a picture. A keyword that
// has no drawing of its own gets a generated 16 x 16 picture: a tile in a
// colour of its own with the keyword, shortened to two rows of at most four
// letters, in a small type. OUTPUT-FOLDER/index.txt lists every picture with
// its size and whether it was drawn or generated.
//
// A fault in a source (an unknown command, a bad number, a name drawn twice,
// a keyword picture that is not 16 x 16) is reported with its file and line,
// and the program fails without touching the output folder.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/command_names.h"
#include "picture_drawing.h"

namespace {

using namespace zarn::tools;
namespace fs = std::filesystem;


// --- Generated keyword pictures -----------------------------------------------

// The keyword's parts: runs split at "_", at digits and where a capital
// follows a small letter.
std::vector<std::string> Words(const std::string& keyword) {
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < keyword.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(keyword[i]);
    if (c == '_') {
      flush();
      continue;
    }
    if (!cur.empty()) {
      const unsigned char prev = static_cast<unsigned char>(cur.back());
      if ((std::isupper(c) && std::islower(prev)) || (std::isdigit(c) != 0) != (std::isdigit(prev) != 0))
        flush();
    }
    cur += char(c);
  }
  flush();
  return words;
}

// Two rows of at most four letters that say the keyword: the first part, then
// the rest with at least one letter of every further part (up to four).
std::pair<std::string, std::string> Shorten(const std::string& keyword) {
  std::vector<std::string> w = Words(keyword);
  if (w.empty()) return {"?", ""};
  if (w.size() == 1) {
    const std::string u = Upper(w[0]);
    return {u.substr(0, 4), u.size() > 4 ? u.substr(4, 4) : ""};
  }
  std::vector<std::string> rest(w.begin() + 1, w.end());
  if (rest.size() > 4) rest.resize(4);
  std::vector<size_t> take(rest.size(), 1);
  size_t left = 4 - rest.size();
  for (size_t i = 0; i < rest.size() && left > 0; ++i) {
    const size_t more = std::min(left, rest[i].size() - 1);
    take[i] += more;
    left -= more;
  }
  std::string second;
  for (size_t i = 0; i < rest.size(); ++i) second += rest[i].substr(0, take[i]);
  return {Upper(w[0]).substr(0, 4), Upper(second)};
}

Rgb FromHsv(double h, double s, double v) {
  const double c = v * s, x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1)), m = v - c;
  double r = 0, g = 0, b = 0;
  if (h < 60) r = c, g = x;
  else if (h < 120) r = x, g = c;
  else if (h < 180) g = c, b = x;
  else if (h < 240) g = x, b = c;
  else if (h < 300) r = x, b = c;
  else r = c, b = x;
  auto byte = [&](double u) { return Rgb(std::lround((u + m) * 255)); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

Picture KeywordPicture(const std::string& keyword) {
  uint32_t hash = 2166136261u;
  for (char c : Lower(keyword)) hash = (hash ^ uint8_t(c)) * 16777619u;
  const double hue = double(hash % 360);
  Picture p(16, 16, FromHsv(hue, 0.22, 0.97));
  const Rgb edge = FromHsv(hue, 0.65, 0.55);
  for (int x = 0; x < 16; ++x) p.Set(x, 0, edge), p.Set(x, 15, edge);
  const auto [first, second] = Shorten(keyword);
  auto centred = [](const std::string& s) { return (16 - (int(s.size()) * 4 - 1)) / 2; };
  DrawSmallText(p, centred(first), second.empty() ? 5 : 2, first, 0x000000);
  if (!second.empty()) DrawSmallText(p, centred(second), 9, second, 0x000000);
  return p;
}

// --- Output ------------------------------------------------------------------

void Put16(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v));
  o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  Put16(o, v & 0xFFFF);
  Put16(o, v >> 16);
}

bool WriteBmp(const Picture& p, const fs::path& path) {
  const uint32_t rowBytes = (uint32_t(p.w) * 3 + 3) & ~3u;
  const uint32_t imageBytes = rowBytes * uint32_t(p.h);
  std::vector<uint8_t> o;
  o.push_back('B');
  o.push_back('M');
  Put32(o, 54 + imageBytes);
  Put32(o, 0);
  Put32(o, 54);
  Put32(o, 40);
  Put32(o, uint32_t(p.w));
  Put32(o, uint32_t(p.h));
  Put16(o, 1);
  Put16(o, 24);
  Put32(o, 0);
  Put32(o, imageBytes);
  Put32(o, 2835);
  Put32(o, 2835);
  Put32(o, 0);
  Put32(o, 0);
  for (int y = p.h - 1; y >= 0; --y) {
    for (int x = 0; x < p.w; ++x) {
      const Rgb c = p.At(x, y);
      o.push_back(uint8_t(c));
      o.push_back(uint8_t(c >> 8));
      o.push_back(uint8_t(c >> 16));
    }
    for (uint32_t pad = uint32_t(p.w) * 3; pad < rowBytes; ++pad) o.push_back(0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(o.data()), std::streamsize(o.size()));
  return bool(out.flush());
}

// A review sheet: every picture enlarged with its name under it.
Picture Sheet(const std::vector<const Icon*>& icons, int zoom) {
  constexpr int kWidth = 1400, kGap = 8;
  struct Place {
    const Icon* icon;
    int x, y;
  };
  std::vector<Place> places;
  int x = kGap, y = kGap, rowHeight = 0;
  for (const Icon* icon : icons) {
    const int w = std::max(icon->picture.w * zoom, int(icon->name.size()) * 4);
    const int h = icon->picture.h * zoom + 9;
    if (x + w > kWidth - kGap) x = kGap, y += rowHeight + kGap, rowHeight = 0;
    places.push_back({icon, x, y});
    x += w + kGap;
    rowHeight = std::max(rowHeight, h);
  }
  Picture sheet(kWidth, y + rowHeight + kGap, 0xFFFFFF);
  for (const Place& pl : places) {
    const Picture& p = pl.icon->picture;
    for (int yy = 0; yy < p.h * zoom; ++yy)
      for (int xx = 0; xx < p.w * zoom; ++xx) sheet.Set(pl.x + xx, pl.y + yy, p.At(xx / zoom, yy / zoom));
    DrawSmallText(sheet, pl.x, pl.y + p.h * zoom + 2, pl.icon->name,
                  pl.icon->drawn ? 0x000000 : 0x0000C0);
  }
  return sheet;
}

int Usage() {
  std::fprintf(stderr,
               "usage: zarn_make_icons [--sheet SHEET.bmp [--zoom N] [--only drawn|generated]] "
               "OUTPUT-FOLDER SOURCE.txt...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sheetPath, only;
  int zoom = 3;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--sheet" && i + 1 < argc) sheetPath = argv[++i];
    else if (a == "--zoom" && i + 1 < argc) zoom = std::clamp(std::atoi(argv[++i]), 1, 8);
    else if (a == "--only" && i + 1 < argc) only = argv[++i];
    else if (a.rfind("--", 0) == 0) return Usage();
    else args.push_back(a);
  }
  if (args.size() < 2) return Usage();

  Reader reader;
  for (size_t i = 1; i < args.size(); ++i) reader.ReadFile(args[i]);

  // Every keyword of the command-name table names a picture, and the
  // callers draw those 16 x 16.
  std::vector<zarn::TCommandNameRec> table(zarn::kCommandNameEntries);
  zarn::BuildCommandNameTable(table.data());
  std::set<std::string> keywordKeys;
  for (size_t i = 0; i < zarn::kCommandNameRows; ++i) {
    const std::string keyword = table[i].Keyword();
    const std::string key = LookupKey(keyword);
    if (!keywordKeys.insert(key).second) continue;
    const auto it = reader.byKey.find(key);
    if (it != reader.byKey.end()) {
      const Icon& icon = reader.icons[it->second];
      if (icon.picture.w != 16 || icon.picture.h != 16)
        reader.Fail(icon.where, "\"" + icon.name + "\" names a command picture and must be 16 x 16");
      continue;
    }
    if (!reader.errors.empty()) continue;  // nothing will be written
    Icon generated;
    generated.name = keyword;
    generated.own = keyword[0] == '_';
    generated.drawn = false;
    generated.picture = KeywordPicture(StoredName(keyword));
    reader.byKey[key] = reader.icons.size();
    reader.icons.push_back(std::move(generated));
  }

  if (!reader.errors.empty()) {
    for (const std::string& e : reader.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }

  const fs::path out(args[0]);
  std::error_code ec;
  for (const char* sub : {"own", "library"}) {
    fs::create_directories(out / sub, ec);
    // Pictures of an earlier build that are gone from the sources go too.
    for (auto it = fs::directory_iterator(out / sub, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
      if (Lower(it->path().extension().string()) == ".bmp") fs::remove(it->path(), ec);
  }
  std::vector<const Icon*> sorted;
  for (const Icon& icon : reader.icons) sorted.push_back(&icon);
  std::sort(sorted.begin(), sorted.end(), [](const Icon* a, const Icon* b) {
    return LookupKey(a->name) < LookupKey(b->name);
  });
  std::ofstream index(out / "index.txt", std::ios::trunc);
  index << "# The program's named pictures: namespace, name, size, drawn or generated.\n";
  int drawn = 0, generated = 0;
  for (const Icon* icon : sorted) {
    const fs::path file = out / (icon->own ? "own" : "library") / (StoredName(icon->name) + ".bmp");
    if (!WriteBmp(icon->picture, file)) {
      std::fprintf(stderr, "%s cannot be written\n", file.c_str());
      return 1;
    }
    index << (icon->own ? "own " : "library ") << StoredName(icon->name) << ' ' << icon->picture.w
          << 'x' << icon->picture.h << (icon->drawn ? " drawn" : " generated") << '\n';
    (icon->drawn ? drawn : generated) += 1;
  }
  index << "# " << drawn << " drawn, " << generated << " generated\n";
  if (!index.flush()) {
    std::fprintf(stderr, "%s cannot be written\n", (out / "index.txt").c_str());
    return 1;
  }

  if (!sheetPath.empty()) {
    std::vector<const Icon*> shown;
    for (const Icon* icon : sorted)
      if (only.empty() || (only == "drawn") == icon->drawn) shown.push_back(icon);
    if (!WriteBmp(Sheet(shown, zoom), sheetPath)) {
      std::fprintf(stderr, "%s cannot be written\n", sheetPath.c_str());
      return 1;
    }
  }
  return 0;
}
