#include "ui/file_previews.h"

#include <fstream>

#include "foundation/drawing_device.h"
#include "platform/files.h"

namespace zarn {

namespace {
constexpr int16_t kBlack = 274;
constexpr size_t kProjectLines = 4;
constexpr size_t kProjectLineLength = 50;
}  // namespace

std::vector<std::string> ReadProjectNote(const std::string& path) {
  std::vector<std::string> lines;
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(path));
  if (found.empty()) return lines;
  std::ifstream in(found, std::ios::binary);
  char head[2] = {0, 0};
  in.read(head, 2);
  if (in.gcount() != 2 || head[0] != 2) return lines;
  in.ignore(78);
  if (in.gcount() != 78) return lines;
  char text[200];
  in.read(text, sizeof text);
  const size_t got = static_cast<size_t>(in.gcount());
  std::string line;
  bool open = false;
  for (size_t i = 0; i < got && lines.size() < kProjectLines; ++i) {
    const char c = text[i];
    if (c == '\n') continue;
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    if (line.size() < kProjectLineLength) line += c;
    open = true;
  }
  if (open && lines.size() < kProjectLines) lines.push_back(line);
  return lines;
}

void DrawProjectNote(const std::string& path, const TButtonRec& box) {
  const std::vector<std::string> lines = ReadProjectNote(path);
  const int32_t w = box.X2 - box.X1;
  const int32_t maxChars = w / 6 - 1;
  SetColor(kBlack);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = maxChars > 0 ? lines[i].substr(0, static_cast<size_t>(maxChars)) : "";
    while (!line.empty() && TextWidth(line) > w - 8) line.pop_back();
    if (line.empty()) continue;
    OutTextXYRaw(box.X1 + 4, box.Y1 + 4 + 14 * static_cast<int32_t>(i), line);
  }
}

}  // namespace zarn
