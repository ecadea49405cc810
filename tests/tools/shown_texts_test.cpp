// Every text the program shows comes from the language texts, so that the
// program speaks one language: a scan of the literals the sources hand to
// the routines that show text, and of those they put into a menu's or a
// dialog's title and rows. Literals that are no words of a language (file
// names, units, format keywords, names of machines and dialects) are
// listed with their reason.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/source_scan.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using namespace testing::source;

// The routines that show a text they are given, with the arguments that are
// no text (picture names).
const std::map<std::string, std::set<size_t>> kShowingRoutines = {
    {"AskExportAidValue", {}},   {"AskFourValues", {}},       {"AskIntInStatusLine", {}},
    {"AskIntSpinner", {}},       {"AskNameBox", {}},          {"AskNumberSet", {}},
    {"AskRealSpinner", {}},      {"AskToolQuestion", {}},     {"AskValue", {}},
    {"AskYesNo", {}},            {"AskYesNoMenu", {}},        {"AskYesNoTwoLines", {}},
    {"ButtonMessageBox", {3, 5, 7}},                          {"DrawButton", {}},
    {"DrawCaptionPanel", {}},    {"DrawIconButton", {1}},      {"DrawPreviewSizeLabel", {}},
    {"DrawWorldLabel", {}},      {"DrawWorldLabelBelow", {}}, {"EditHeaderLines", {}},
    {"FileNotFoundMessage", {}}, {"HelpHeaderTitle", {}},     {"InputHeightOrPick", {}},
    {"InputPatternPoint", {}},   {"InputPoint", {}},          {"InputPointOrKey", {}},
    {"InputPointSnapped", {}},   {"JogWindow", {}},           {"OpenProbeDialog", {}},
    {"OutTextArial", {}},        {"OutTextArialSized", {}},   {"OutTextInFont", {}},
    {"OutTextOpaque", {}},       {"OutTextTahoma", {}},       {"OutTextTahomaBold", {}},
    {"OutTextXY", {}},           {"OutTextXYRaw", {}},        {"ParameterDialogWithPicture", {1}},
    {"PickGuideCurve", {}},      {"PickPointWithBox", {}},    {"PickSnappedPoint", {}},
    {"ReliefPickLoop", {}},      {"RunBallRadiusSpinner", {}}, {"RunFieldDialog", {}},
    {"RunFieldDialogColumns", {}}, {"RunFieldDialogEx", {3}},  {"RunFieldDialogFrom", {}},
    {"RunFieldDialogPicture", {3}}, {"RunFieldDialogPlain", {}}, {"RunFilteredInput", {}},
    {"RunInputWindow", {}},      {"RunPositionInput", {}},    {"RunSidePanelSpinner", {}},
    {"RunSpinnerDialog", {}},    {"SetTitle", {}},            {"SetWindowCaption", {}},
    {"ShowErrorText", {}},       {"ShowInfoPairs", {}},       {"ShowInputPrompt", {}},
    {"ShowMessageBox", {}},      {"ShowMessageBoxLong", {}},  {"ShowProbeText", {}},
    {"ShowSeriesStatus", {}},    {"ShowStatus", {}},          {"ShowStatusInfo", {0}},
    {"ShowStatusInfoText", {}},  {"ShowStatusNote", {}},      {"ShowStatusSpinner", {}},
    {"ShowWarning", {}},         {"TeachProbePosition", {}},  {"WriteStatusLine", {}},
    {"WriteTextCell", {}},       {"WriteTextCellPlain", {}},  {"WriteTextCellRGB", {}},
    {"WriteTextCellRGBBox", {}}, {"WriteTextCellTransparent", {}}};

// The members a menu or a dialog draws as its title, rows and lines.
const std::set<std::string> kShownMembers = {"Title", "Items", "InfoLines", "Caption"};

// A literal holds a word when it has three letters in a row or a letter of
// the code page's upper half (written as an escape).
bool HoldsAWord(const std::string& literal) {
  int run = 0;
  for (size_t i = 0; i < literal.size(); ++i) {
    const char c = literal[i];
    if (c == '\\' && i + 1 < literal.size()) {
      if (literal[i + 1] == 'x') return true;
      ++i;
      run = 0;
      continue;
    }
    if (c == '%') {
      // A format's conversion is no word ("%ld").
      while (i + 1 < literal.size() && std::isalnum(static_cast<unsigned char>(literal[i + 1])))
        ++i;
      run = 0;
      continue;
    }
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run >= 3) return true;
  }
  return false;
}

struct Shown {
  std::string file;
  int line;
  std::string literal;
};

std::vector<Shown> ShownLiterals(const std::vector<SourceFile>& files) {
  std::vector<Shown> shown;
  for (const SourceFile& f : files) {
    const std::string& t = f.text;
    for (const Word& w : Words(t)) {
      std::vector<std::string> pieces;
      const size_t next = SkipSpace(t, w.end);
      const auto routine = kShowingRoutines.find(w.name);
      if (routine != kShowingRoutines.end() && next < t.size() && t[next] == '(' &&
          !IsQualified(t, w.begin)) {
        const std::vector<std::string> args = ListAt(t, next);
        for (size_t i = 0; i < args.size(); ++i)
          if (!routine->second.count(i)) pieces.push_back(args[i]);
      } else if (kShownMembers.count(w.name) && IsQualified(t, w.begin)) {
        const size_t at = SkipSubscripts(t, w.end);
        if (IsAssignment(t, at)) pieces.push_back(InitializerAt(t, at));
      }
      for (const std::string& piece : pieces)
        for (const std::string& literal : Literals(piece))
          if (HoldsAWord(literal)) shown.push_back({f.path, LineAt(t, w.begin), literal});
    }
  }
  return shown;
}

// Literals shown that are no words of a language, each with its reason.
struct Allowed {
  const char* file;
  const char* literal;
  const char* reason;
};
constexpr const char* kKey = "the name of the key the button stands for";
constexpr const char* kProduct = "the name of a machine, controller or product";
constexpr const char* kFormat = "the name of a file format or its file pattern";
constexpr const char* kUnit = "a unit or a symbol";
constexpr const char* kFolder = "the name of a folder of the program";
constexpr const char* kFileLayer =
    "a word of the file layer's own report, which must read when the language texts cannot";
const Allowed kAllowed[] = {
    {"src/construct/relief_projection.cpp", "ZMax=", kUnit},
    {"src/construct/view_rotation_panel.cpp", "Esc", kKey},
    {"src/drawing/edit_commands.cpp", "+90\\xF8", kUnit},
    {"src/drawing/edit_commands.cpp", "-90\\xF8", kUnit},
    {"src/drawing/filled_display.cpp", " mm\\xFD\\r\\n= ", kUnit},
    {"src/drawing/filled_display.cpp", " cm\\xFD\\r\\n= ", kUnit},
    {"src/drawing/filled_display.cpp", " m\\xFD", kUnit},
    {"src/exchange/device/laser_output.cpp", "Trotec Speedy", kProduct},
    {"src/exchange/device/laser_output.cpp", "Trotec Professional", kProduct},
    {"src/exchange/machines/baublys_formats.cpp", "SMAT", kFormat},
    {"src/exchange/machines/ldp_export.cpp", "LDP ", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", "*.NCI (3D)", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", "*.NCI (2D)", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", " *.DOC", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", " *.FIA", kFormat},
    {"src/exchange/output/tiled_output.cpp", "Esc", kKey},
    {"src/exchange/print/print_job.cpp", "PDF: ", kFormat},
    {"src/fonts/character_offsets.cpp", "Esc", kKey},
    {"src/fonts/font_editor.cpp", "Windows TTF", kFormat},
    {"src/foundation/checked_files.cpp", "IOResult:", kFileLayer},
    {"src/foundation/texts.cpp", "Error", kFileLayer},
    {"src/geometry/line_patterns.cpp", "Esc", kKey},
    {"src/machine/jog_window.cpp", " XYZ", "the letters of the axes"},
    {"src/machine/machine_setup_pages.cpp", "vav-", kFormat},
    {"src/machine/machine_setup_pages.cpp", " INI", kFormat},
    {"src/ncout/dialect_chooser.cpp", "Esc", kKey},
    {"src/ncout/nc_export.cpp", " DIN/ISO", kFormat},
    {"src/ncout/nc_export.cpp", " DIN/ISO ", kFormat},
    {"src/ncout/nc_handoff_setup.cpp", " m/min", kUnit},
    {"src/ncout/nc_handoff_setup.cpp", "KinetiC-NC", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "WinPC-NC + DIN/ISO", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "WinPC-NC + HPGL", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "WinPC-NC + EPS", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "Mach3", kProduct},
    {"src/raster/engrave/photo_engraving.cpp", "Sandrivolett",
     "the name of an engraving method, like the other methods' names"},
    {"src/raster/engrave/zero_point_chooser.cpp", "Esc", kKey},
    {"src/raster/scan/scanner_mode.cpp", " dpi", kUnit},
    {"src/relief/exchange/converter_import.cpp", "Mastercam ", kProduct},
    {"src/relief/exchange/converter_import.cpp", " IGES", kFormat},
    {"src/relief/exchange/converter_import.cpp", " VDA", kFormat},
    {"src/relief/filter/relief_mirror_menu.cpp", " +90\\xF8", kUnit},
    {"src/relief/filter/relief_mirror_menu.cpp", " -90\\xF8", kUnit},
    {"src/relief/filter/scale_mirror_tilt.cpp", " +90\\xB0", kUnit},
    {"src/relief/filter/scale_mirror_tilt.cpp", " -90\\xB0", kUnit},
    {"src/relief/view/light_dialog.cpp", "Esc", kKey},
    {"src/relief/view/light_dialog.cpp", " \\xB0", kUnit},
    {"src/shell/help_menu.cpp", "help/", kFolder},
    {"src/shell/projects.cpp", " PROJECT \\r\\n", kFolder},
    {"src/signs/scale/scale_generator.cpp", "Wx = ASin(x/as)", "a formula"},
    {"src/ui/layer_chooser.cpp", "Esc", kKey},
    {"src/ui/relief_previews.cpp", "LANG Relief ", kFormat},
    {"src/ui/view_direction_panel.cpp", "Esc", kKey},
};

bool IsAllowed(const Shown& s) {
  for (const Allowed& a : kAllowed)
    if (s.file == a.file && s.literal == a.literal) return true;
  return false;
}

TEST(ShownTextsTest, TheScanFindsWordsShownAndPassesTextsAndPictureNames) {
  const std::vector<SourceFile> sources = {
      {"a.cpp",
       "void F() {\n"
       "  ShowWarning(\"Fehler!\");\n"
       "  ShowWarning(GetText(5, -39) + \" mm\");\n"
       "  ButtonMessageBox(GetText(1, 9), text, \"\", \"LOESCHEN\", GetText(2, 9), \"Abbruch\",\n"
       "                   \"\", \"\", 0, 0, answer);\n"
       "  menu.Title = \"Leitkurven Fl\\xE4che\";\n"
       "  menu.Items[2] = GetText(7, 20);\n"
       "  DrawIconButton(\"Hilfe\", \"HILFE_W\", b, 7, 0, false);\n"
       "  x.ShowWarning(\"not the routine\");\n"
       "}\n"}};
  const std::vector<Shown> shown = ShownLiterals(sources);
  std::vector<std::string> found;
  for (const Shown& s : shown) found.push_back(std::to_string(s.line) + " " + s.literal);
  EXPECT_EQ(found, (std::vector<std::string>{"2 Fehler!", "6 Leitkurven Fl\\xE4che", "8 Hilfe"}));
}

TEST(ShownTextsTest, EveryShownTextIsALanguageText) {
  const std::vector<Shown> shown = ShownLiterals(ProgramSources());
  std::string report;
  size_t count = 0;
  for (const Shown& s : shown) {
    if (IsAllowed(s)) continue;
    ++count;
    report += "\n  " + s.file + ":" + std::to_string(s.line) + ": \"" + s.literal + "\"";
  }
  EXPECT_EQ(count, 0u) << count << " worded literals shown that are no language texts:" << report;
  // An allowance no source needs any more is taken off the list.
  for (const Allowed& a : kAllowed) {
    bool used = false;
    for (const Shown& s : shown) used = used || (s.file == a.file && s.literal == a.literal);
    EXPECT_TRUE(used) << "not shown any more: " << a.file << " \"" << a.literal << "\"";
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
