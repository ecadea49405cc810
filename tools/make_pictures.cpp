// Builds a picture archive (VNSBild.DAT, VNSBiPrg.DAT) from readable
// drawings.
//
//   zarn_make_pictures ARCHIVE.DAT [SOURCE.pictures...]
//
// The sources use the drawing language of the named pictures (syntax in
// data/icons/README.md); a picture's name is the member name the program
// asks for, written in UTF-8 ("CAM_Überlapp.GIF"). Each picture is encoded
// as a GIF with the colours it uses and packed into the archive:
//
//   0   7 bytes  "ZARNPIC"
//   7   u32      N, the number of directory entries (members + 1)
//   11  N x 44   entries: the name as a short string (length byte and 39
//                bytes, code page 850, a to z in upper case), then at byte 40
//                the u32 offset of the member's bytes behind the directory
//   ...          the members' bytes, one after the other
//
// The last entry has an empty name and the offset of the end, so every
// member ends where the next entry starts. Without sources the archive holds
// no member. A fault (a bad drawing, a name that is not in code page 850 or
// longer than 39 characters, a name given twice, more than 256 colours) is
// reported and nothing is written.
#include <gif_lib.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "picture_drawing.h"
#include "source_text.h"

namespace {

using namespace zarn::tools;

// The GIF of a picture through a temporary file (giflib writes files).
bool EncodeGif(const Picture& p, std::vector<uint8_t>& out, std::string& why) {
  std::map<Rgb, int> index;
  std::vector<Rgb> colours;
  for (Rgb c : p.px) {
    if (index.count(c) != 0) continue;
    if (colours.size() == 256) {
      why = "more than 256 colours";
      return false;
    }
    index[c] = int(colours.size());
    colours.push_back(c);
  }
  int bits = 1;
  while ((1 << bits) < int(colours.size())) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (map == nullptr) {
    why = "no memory for the colour map";
    return false;
  }
  for (int i = 0; i < (1 << bits); ++i) {
    const Rgb c = i < int(colours.size()) ? colours[size_t(i)] : 0;
    map->Colors[i] = GifColorType{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
  }
  char temp[] = "/tmp/zarn_pictureXXXXXX";
  const int fd = mkstemp(temp);
  if (fd < 0) {
    GifFreeMapObject(map);
    why = "no temporary file";
    return false;
  }
  int error = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &error);
  bool ok = gif != nullptr;
  if (ok) {
    ok = EGifPutScreenDesc(gif, p.w, p.h, bits, 0, map) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, p.w, p.h, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(size_t(p.w));
    for (int y = 0; ok && y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) row[size_t(x)] = GifPixelType(index[p.At(x, y)]);
      ok = EGifPutLine(gif, row.data(), p.w) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  } else {
    close(fd);
  }
  GifFreeMapObject(map);
  if (ok) {
    std::FILE* f = std::fopen(temp, "rb");
    ok = f != nullptr;
    if (ok) {
      uint8_t buffer[4096];
      size_t n = 0;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
      std::fclose(f);
    }
  }
  std::remove(temp);
  if (!ok) why = "the GIF could not be written (giflib error " + std::to_string(error) + ")";
  return ok;
}

void Put32(std::string& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(char(uint8_t(v >> (8 * i))));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zarn_make_pictures ARCHIVE.DAT [SOURCE.pictures...]\n");
    return 2;
  }
  Reader reader;
  reader.memberNames = true;
  for (int i = 2; i < argc; ++i) reader.ReadFile(argv[i]);

  struct Member {
    std::string name;  // as stored
    std::vector<uint8_t> bytes;
  };
  std::vector<Member> members;
  std::map<std::string, std::string> seen;  // stored name -> where
  for (const Icon& icon : reader.icons) {
    Member m;
    std::string why;
    if (!Utf8ToCp850(icon.name, m.name, why)) {
      reader.Fail(icon.where, "\"" + icon.name + "\": " + why);
      continue;
    }
    if (m.name.size() > 39) {
      reader.Fail(icon.where, "\"" + icon.name + "\" is longer than 39 characters");
      continue;
    }
    // The program looks members up in upper case (a to z only).
    for (char& c : m.name)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (seen.count(m.name) != 0) {
      reader.Fail(icon.where, "\"" + icon.name + "\" is packed twice (first at " + seen[m.name] + ")");
      continue;
    }
    seen[m.name] = icon.where;
    if (!EncodeGif(icon.picture, m.bytes, why)) {
      reader.Fail(icon.where, "\"" + icon.name + "\": " + why);
      continue;
    }
    members.push_back(std::move(m));
  }
  if (!reader.errors.empty()) {
    for (const std::string& e : reader.errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }

  std::string archive = "ZARNPIC";
  const uint32_t entries = uint32_t(members.size() + 1);
  Put32(archive, entries);
  uint32_t offset = 0;
  for (size_t i = 0; i <= members.size(); ++i) {
    std::string entry(44, '\0');
    if (i < members.size()) {
      entry[0] = char(members[i].name.size());
      entry.replace(1, members[i].name.size(), members[i].name);
    }
    std::string o;
    Put32(o, offset);
    entry.replace(40, 4, o);
    archive += entry;
    if (i < members.size()) offset += uint32_t(members[i].bytes.size());
  }
  for (const Member& m : members) archive.append(m.bytes.begin(), m.bytes.end());
  std::string why;
  if (!WriteAtomically(argv[1], archive, why)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
    return 1;
  }
  return 0;
}
