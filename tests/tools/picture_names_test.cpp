// Every picture name the sources hand to a drawing call is shipped: a scan of
// the picture arguments of the program's own sources, not only the names a
// scripted run happens to reach. A name the build does not ship would be
// drawn as an empty box.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/shipped_pictures.h"
#include "support/source_scan.h"
#include "support/temp_program_folder.h"
#include "ui/picture_files.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using namespace testing::source;

// Parameter names that carry a picture name into a function: a parameter of
// string type called like one of these makes its argument a picture argument.
bool IsPictureParameterName(const std::string& name) {
  std::string n = Lower(name);
  if (n.rfind("own", 0) == 0) n = n.substr(3);
  while (!n.empty() && std::isdigit(static_cast<unsigned char>(n.back()))) n.pop_back();
  // onIcon, offIcon: the pictures of a toggle's two states.
  const auto endsWith = [&n](const std::string& e) {
    return n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0;
  };
  return endsWith("icon") || n == "iconname" || n == "picture";
}

// A parameter of a declaration ("const std::string& icon = {}"), not an
// argument of a call: a string type, then the name ends it.
bool IsStringParameter(const std::string& param) {
  std::string p = param.substr(0, param.find('='));
  while (!p.empty() && std::isspace(static_cast<unsigned char>(p.back()))) p.pop_back();
  if (p.empty() || p.find('(') != std::string::npos || !IsWordChar(p.back())) return false;
  return p.find("std::string") != std::string::npos || p.find("char*") != std::string::npos ||
         p.find("char *") != std::string::npos || p.find("string_view") != std::string::npos;
}

// Member or variable names whose assigned value is a picture name: the
// menus' Icons[] and Picture, the table rows' Icon, a local `picture`.
bool IsPictureTarget(const std::string& name) {
  const std::string n = Lower(name);
  for (const char* end : {"icon", "icons", "picture", "pictures"}) {
    const std::string e = end;
    if (n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) return true;
  }
  return false;
}

class PictureScan {
 public:
  PictureScan() : sources_(ProgramSourcesWithWords()), resolver_(sources_, IsPictureTarget) {
    CollectSinks();
    for (const Source& s : sources_) ScanFile(s);
  }

  size_t FileCount() const { return sources_.size(); }
  // Every name met at a picture argument, with the files that pass it.
  const std::map<std::string, std::set<std::string>>& Names() const { return names_; }
  bool IsSink(const std::string& function) const { return sinks_.count(function) != 0; }

 private:
  // A function's definition: its name, the names of its string parameters
  // by their place, and the words of its body.
  struct Definition {
    std::string name;
    std::map<size_t, std::string> stringParams;
    std::string body;
    std::vector<Word> words;
  };

  // The drawing calls and their picture arguments: the device's own two
  // drawing calls, every function that takes a picture name by one of the
  // parameter names above (found at its declarations), and every function
  // that hands a string parameter on to a picture argument or a picture
  // member (SetPicture(field, name, ...) setting field.Picture = name).
  void CollectSinks() {
    sinks_["DrawBitmapResource"].insert(4);
    sinks_["DrawBitmapResourceKeyed"].insert(4);
    std::vector<Definition> definitions;
    for (const Source& s : sources_) {
      for (const Word& w : s.words) {
        const size_t open = SkipSpace(s.text, w.end);
        if (open >= s.text.size() || s.text[open] != '(' || Keywords().count(w.name)) continue;
        size_t close = 0;
        const std::vector<std::string> params = ListAt(s.text, open, &close);
        Definition d{w.name, {}, {}, {}};
        for (size_t k = 0; k < params.size(); ++k) {
          if (!IsStringParameter(params[k])) continue;
          const std::vector<Word> pw = Words(params[k].substr(0, params[k].find('=')));
          if (pw.empty()) continue;
          if (IsPictureParameterName(pw.back().name)) sinks_[w.name].insert(k);
          d.stringParams[k] = pw.back().name;
        }
        const size_t body = BodyOpen(s.text, close);
        if (d.stringParams.empty() || body == std::string::npos) continue;
        d.body = s.text.substr(body, InitializerEnd(s.text, body) - body);
        d.words = Words(d.body);
        definitions.push_back(std::move(d));
      }
    }
    for (bool grew = true; grew;) {
      grew = false;
      for (const Definition& d : definitions) {
        for (const auto& [k, param] : d.stringParams) {
          auto known = sinks_.find(d.name);
          if ((known == sinks_.end() || known->second.count(k) == 0) && PassesOn(d, param)) {
            sinks_[d.name].insert(k);
            grew = true;
          }
        }
      }
    }
  }

  // Calls `take` with every expression the text hands to a picture argument
  // or assigns to a picture member (a declaration's parameters are none).
  template <typename Take>
  void ForEachPictureExpression(const std::string& t, const std::vector<Word>& words,
                                Take take) const {
    for (const Word& w : words) {
      const size_t next = SkipSpace(t, w.end);
      auto sink = sinks_.find(w.name);
      if (sink != sinks_.end() && next < t.size() && t[next] == '(') {
        const std::vector<std::string> args = ListAt(t, next);
        for (size_t k : sink->second)
          if (k < args.size() && !IsStringParameter(args[k])) take(args[k]);
      } else if (IsPictureTarget(w.name)) {
        const size_t at = SkipSubscripts(t, w.end);
        if (IsAssignment(t, at)) take(InitializerAt(t, at));
      }
    }
  }

  // Whether the body hands the parameter to a picture argument or member.
  bool PassesOn(const Definition& d, const std::string& param) const {
    bool passed = false;
    ForEachPictureExpression(d.body, d.words, [&](const std::string& expr) {
      for (const Word& w : Words(expr))
        passed = passed || (w.name == param && !IsQualified(expr, w.begin));
    });
    return passed;
  }

  void ScanFile(const Source& s) {
    ForEachPictureExpression(s.text, s.words,
                             [&](const std::string& expr) { Add(s, resolver_.Resolve(s, expr)); });
  }

  void Add(const Source& s, const std::vector<std::string>& found) {
    for (const std::string& name : found) names_[name].insert(s.path);
  }

  std::vector<Source> sources_;
  LiteralResolver resolver_;
  std::map<std::string, std::set<size_t>> sinks_;
  std::map<std::string, std::set<std::string>> names_;
};

const PictureScan& Scan() {
  static const PictureScan scan;
  return scan;
}

// Names the code joins from a literal and a number: the literal the scan
// meets, and every name the join can make.
const std::map<std::string, std::vector<std::string>> kJoinedNames = {
    // The two-point arc menu's radius entries: "Krs2PRad" + 1 to 4.
    {"Krs2PRad", {"Krs2PRad1", "Krs2PRad2", "Krs2PRad3", "Krs2PRad4"}},
    // The tab menu's strip: "_KReiter" + the active tab (1 to 5) + "_8".
    {"_KReiter", {"_KReiter1_8", "_KReiter2_8", "_KReiter3_8", "_KReiter4_8", "_KReiter5_8"}},
};

// Literals met at picture arguments that name no picture drawn, and why.
const std::map<std::string, std::string> kNotPictures = {
    // Captions that stand beside a picture in the same table row.
    {"Nr", "caption of the tool list's number column"},
    {"Name", "caption of the tool list's name column"},
    {"EVZ", "caption of a tool list column"},
    {"FEt", "caption of a tool list column"},
    {"FWi", "caption of a tool list column"},
    {"FrK", "caption of a tool list column"},
    {"FrS", "caption of a tool list column"},
    {"Off", "caption of a tool list column"},
    {"Spd", "caption of a tool list column"},
    {"StZ", "caption of a tool list column"},
    {"VXY", "caption of a tool list column"},
    {"WSt", "caption of a tool list column"},
    {"mm", "unit caption of the lead-move fields"},
    {"---------------------------", "separator line of the stone picture wizard"},
    {"_8", "the tail of the tab strip's joined name"},
    // Menu pictures no menu shows: these menus give no picture size, and a
    // menu draws its picture only at a size of its own.
    {"Tastatur", "the arc menus' picture, without a size"},
    {"LangLochAusw", "the slot menu's picture, without a size"},
    {"_SPEZTIEFESCHN", "the special cutter menu's picture, without a size"},
    // Files, not pictures of the store or the archives.
    {"VNSBild.DAT", "the picture archive itself"},
    {".jpg", "extension of a sample's preview file"},
    {"leer.jpg", "the samples browser's preview file, shipped with the samples"},
    {"_BildDat1.gif", "temporary file an archive member is extracted to"},
    {"_BildDat1.BMP", "temporary file a picture is converted to"},
    {"_Taster1_B.BMP", "probe picture file, shown only when the folder holds it"},
    {"_Taster2_B.BMP", "probe picture file, shown only when the folder holds it"},
    {"_TASTENFRAES.BMP", "probe-and-mill picture file, shown only when present"},
};

// A literal that holds anything but letters, digits, '_', '-' and '.' is a
// caption or a file pattern ("DXF *.DXF", " [mm]:"), never a picture name;
// the empty one means "no picture".
bool LooksLikeName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsWordChar(c) && c != '-' && c != '.') return false;
  return true;
}

bool IsArchiveMember(const std::string& name) {
  const std::string n = Lower(name);
  for (const char* ext : {".gif", ".jpg"})
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ext) == 0) return true;
  return false;
}

using PictureNamesTest = testing::TempProgramFolder;

// The scan itself reaches the names through each way the sources pass them,
// so that a scan that broke and found nothing cannot pass the test below.
TEST_F(PictureNamesTest, TheScanMeetsNamesThroughEveryWayTheyArePassed) {
  const auto& names = Scan().Names();
  EXPECT_GT(Scan().FileCount(), 500u);
  for (const char* sink : {"DrawBitmapResource", "DrawTitleIcon", "DrawIconButton",
                           "RunFieldDialogPicture", "ButtonMessageBox", "SetSideButtonPicture",
                           "SetPicture"})
    EXPECT_TRUE(Scan().IsSink(sink)) << sink;
  for (const char* name : {
           "LayoutGrenzen",   // a literal argument of a drawing call
           "RadBildV",        // one branch of a conditional argument
           "DreheBild",       // the picture of a field dialog
           "_BOGENSTART270",  // a table the menu's Icons[] are taken from
           "Krs2PRad",        // the literal of a joined name
           "WerkzSbh",        // a local table indexed at the call
           "WerkzFrS",        // a table of rows through a range-for
           "ScannerLogo",     // a menu's picture
           "MassHoeheBild",   // a variable passed on
           "_FRZEILABR",      // a variable assigned later
           "Abbruch",         // a header's constant
           "CAM_StartSpirale.GIF",  // a helper that hands its name on to a field
           "Baublys",         // a struct's picture member, its rows braced lists
           "_VERSETZLINKS",   // a toggle's picture of its off state
       })
    EXPECT_TRUE(names.count(name)) << name;
  for (const auto& [literal, joined] : kJoinedNames)
    EXPECT_TRUE(names.count(literal)) << "no longer met, drop it from the list: " << literal;
  for (const auto& [literal, why] : kNotPictures)
    EXPECT_TRUE(names.count(literal)) << "no longer met, drop it from the list: " << literal;
}

// Every name met is a drawn picture of the shipped store or a member of a
// shipped picture archive. The generated tile of a command keyword only
// spells the keyword: a menu or dialog that names it shows letters, not a
// picture.
TEST_F(PictureNamesTest, EveryPictureTheSourcesNameIsShippedDrawn) {
  const std::map<std::string, std::string> index = testing::ShippedPictureIndex();
  ASSERT_FALSE(index.empty());
  std::map<std::string, std::set<std::string>> wanted;
  for (const auto& [name, files] : Scan().Names()) {
    if (!LooksLikeName(name) || kNotPictures.count(name)) continue;
    auto joined = kJoinedNames.find(name);
    if (joined == kJoinedNames.end()) {
      wanted[name].insert(files.begin(), files.end());
      continue;
    }
    for (const std::string& made : joined->second) wanted[made].insert(files.begin(), files.end());
  }
  std::string missing;
  int count = 0;
  for (const auto& [name, files] : wanted) {
    bool found = false;
    if (IsArchiveMember(name)) {
      for (const char* archive : {kPictureArchive, kProgramPictureArchive})
        found = found || ExtractArchiveMember(std::string(ZARN_SHIPPED) + "/" + archive, name,
                                              Path("member")) == 1;
    } else {
      const auto shipped = index.find(testing::PictureIndexKey(name));
      found = shipped != index.end() && shipped->second == "drawn";
    }
    if (found) continue;
    ++count;
    missing += "\n  " + name + " (" + *files.begin() + ")";
  }
  EXPECT_EQ(count, 0) << "pictures named in the sources but not shipped drawn:" << missing;
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
