// Makes the shipped tool file StartWerkz.WZB from its readable table:
//
//   zarn_make_start_tools TABLE.txt OUT.WZB
//
// The file is a whole-table tool file: an empty four-line note, then all 200
// tool records. Tools the table lists get its values; every other tool is
// the default record in its layer colour, as a fresh tool table holds it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/record_defaults.h"
#include "ui/element_drawing.h"

namespace {

// Strips blanks, tabs and the carriage return from both ends, so a table with CR LF line ends
// reads the same. A string of nothing else comes back empty.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zarn;
  if (argc != 3) {
    std::fprintf(stderr, "usage: zarn_make_start_tools TABLE.txt OUT.WZB\n");
    return 2;
  }
  // The index is the tool number, so the table may list its tools in any order.
  std::vector<TToolRec> tools(200);
  for (size_t i = 0; i < tools.size(); ++i) {
    // Clearing first means that bytes InitToolRec leaves alone, padding included, reach the file
    // as zero.
    std::memset(&tools[i], 0, sizeof(TToolRec));
    InitToolRec(tools[i], uint16_t(SchemeFreeLayerColour(int16_t(i))));
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "zarn_make_start_tools: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream parts(line);
    // An empty field between two bars still counts, but a bar at the very end of the line adds
    // none.
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(Trim(field));
    if (fields.size() != 12) {
      std::fprintf(stderr, "%s:%d: 12 fields expected\n", argv[1], lineNumber);
      return 1;
    }
    int number = -1;
    try {
      number = std::stoi(fields[0]);
      // A trial conversion of the ten values behind the name: text that does not start with a
      // number throws here, before the record is touched.
      for (size_t i = 2; i < fields.size(); ++i) (void)std::stod(fields[i]);
    } catch (const std::exception&) {
      std::fprintf(stderr, "%s:%d: a field is not a number\n", argv[1], lineNumber);
      return 1;
    }
    const std::string& name = fields[1];
    if (number < 0 || number >= 200 || name.empty() || name.size() > 40) {
      std::fprintf(stderr, "%s:%d: tool number or name out of range\n", argv[1], lineNumber);
      return 1;
    }
    // When two lines give the same number, the later one's values stand.
    TToolRec& t = tools[size_t(number)];
    // The length byte comes first and the characters follow without a terminator.
    t.Name[0] = uint8_t(name.size());
    std::memcpy(t.Name + 1, name.data(), name.size());
    t.Station = uint16_t(std::stoi(fields[2]));
    t.TipRadius = std::stof(fields[3]);
    t.FlankAngle = std::stof(fields[4]);
    t.BallRadius = std::stof(fields[5]);
    t.ShaftRadius = std::stof(fields[6]);
    t.PlungeDepth = std::stof(fields[7]);
    t.ClearanceHeight = std::stof(fields[8]);
    t.FeedXY = std::stof(fields[9]);
    t.PlungeFeed = std::stof(fields[10]);
    t.SpindleSpeed = std::stof(fields[11]);
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  // These 204 bytes put tool n at byte 204 + n * sizeof(TToolRec).
  const std::vector<char> note(204, 0);
  out.write(note.data(), std::streamsize(note.size()));
  // The records go out as they lie in memory, so a change to TToolRec changes the file format.
  out.write(reinterpret_cast<const char*>(tools.data()), std::streamsize(tools.size() * sizeof(TToolRec)));
  out.close();
  // Tested after close(), so a failed open, write or final flush all end here.
  if (!out) {
    std::fprintf(stderr, "zarn_make_start_tools: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
