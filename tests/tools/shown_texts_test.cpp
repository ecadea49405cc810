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
    {"OpenTooltip", {0, 1}},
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
  // Counts the letters met in a row. The literal comes in as the source spells it, with its
  // escapes not translated, so a backslash here is a character of its own followed by the escape's
  // letter.
  int run = 0;
  for (size_t i = 0; i < literal.size(); ++i) {
    const char c = literal[i];
    // An escape is taken as a unit. A backslash that is the last character has nothing to pair
    // with; it drops through to the letter test below, where it sets the run back to 0.
    if (c == '\\' && i + 1 < literal.size()) {
      // The spelling "\x" settles the question at once, however few letters stand around it. That
      // is why a degree sign alone, "\xF8", is reported and needs its own row in kAllowed.
      if (literal[i + 1] == 'x') return true;
      // Steps over the escape's letter so that it is not counted. In "\nab" the n would otherwise
      // make a run of 3 with a and b; as it is, the run ends at 2 and the literal holds no word.
      ++i;
      // An escape also parts what stands on its two sides: "ab\ncd" gives two runs of 2, not one
      // of 4.
      run = 0;
      continue;
    }
    // The skip below takes the letters and digits that directly follow the sign. With "%ld mm" the
    // scan goes on at the space and finds a run of only 2, so the literal passes.
    if (c == '%') {
      // A format's conversion is no word ("%ld").
      while (i + 1 < literal.size() && std::isalnum(static_cast<unsigned char>(literal[i + 1])))
        ++i;
      run = 0;
      continue;
    }
    // Whatever is not a letter sets the run back to 0. The cast is needed because isalpha is
    // undefined for a negative value, which a plain char of the upper half can have.
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    // Three letters are the threshold: " mm" ends at 2 and passes as a unit, while "Esc" reaches 3
    // and must be allowed by name.
    if (run >= 3) return true;
  }
  return false;
}

// One worded literal found at one place where text is shown. ShownLiterals makes these; the tests
// turn them into short strings or check them against kAllowed.
struct Shown {
  std::string file;
  int line;
  // The literal in its source spelling, escapes included, so it can be compared directly with the
  // spelling in kAllowed.
  std::string literal;
};

// The routine's own declaration or definition, not a call: a type stands
// before its name ("void F(", "std::string& F(").
bool IsDeclaration(const std::string& t, const Word& w) {
  // Goes back over white space, line ends included, so a return type on the line above the name is
  // found as well.
  size_t before = w.begin;
  while (before > 0 && std::isspace(static_cast<unsigned char>(t[before - 1]))) --before;
  // Nothing but white space stands before the name, so there is no type and the word is not taken
  // for a declaration.
  if (before == 0) return false;
  const char c = t[before - 1];
  // These characters end a pointer, template or reference type, as in "char* F(" or "std::string&
  // F(". A doubled "&&" is the logical operator, so "ok && F(" stays a call. The test for before <
  // 2 comes first and keeps the look at t[before - 2] inside the text.
  if (c == '*' || c == '>' || (c == '&' && (before < 2 || t[before - 2] != '&'))) return true;
  // Punctuation such as ";", "{" or ")" before the name means that a statement or an expression
  // begins here, which makes it a call.
  if (!IsWordChar(c)) return false;
  // Collects the whole word that ends just before the name; for "void F(" this is "void".
  size_t begin = before;
  while (begin > 0 && IsWordChar(t[begin - 1])) --begin;
  const std::string word = t.substr(begin, before - begin);
  // A word before the name is taken as its return type, except for these keywords, which can stand
  // directly before a call: "else ShowStatus(" is a call, "void ShowStatus(" is not. Another
  // keyword used that way in the sources would have to be added here, or its calls would be left
  // out of the scan.
  return word != "return" && word != "else" && word != "do";
}

// The literals shown at the calls and member assignments of the files:
// those written there and those the names used there stand for (tables,
// variables, the returns of helpers, the rows of a struct's table).
std::vector<Shown> ShownLiterals(const std::vector<Source>& files) {
  // The resolver gets all the files at once, because a name used in one file may be a constant of
  // another, such as one from a header. The predicate turns nothing down.
  const LiteralResolver resolver(files, [](const std::string&) { return true; });
  std::vector<Shown> shown;
  // The results come in the order of the files and, within a file, in the order of the words. The
  // expected lists of the tests below depend on this order.
  for (const Source& f : files) {
    const std::string& t = f.text;
    for (const Word& w : f.words) {
      // The source expressions whose literals this word shows. For a word that is neither a
      // showing call nor an assignment to a shown member it stays empty, and the resolving loop
      // below then does nothing.
      std::vector<std::string> pieces;
      const size_t next = SkipSpace(t, w.end);
      const auto routine = kShowingRoutines.find(w.name);
      // Three conditions make the name a call of the routine: a bracket follows, no object or
      // scope stands before it, and no return type does. So "x.ShowWarning(" is passed over as the
      // member of something else. The test against t.size() must stay ahead of t[next], since the
      // name may end the text.
      if (routine != kShowingRoutines.end() && next < t.size() && t[next] == '(' &&
          !IsQualified(t, w.begin) && !IsDeclaration(t, w)) {
        // The arguments as source text, counted from 0, which is also how the sets in
        // kShowingRoutines count.
        const std::vector<std::string> args = ListAt(t, next);
        // Arguments whose index is in the routine's set are left out as picture names. For
        // DrawIconButton with the set {1}, the caption at index 0 is kept and the icon name at
        // index 1 is dropped. When a routine's parameters change places, its set must change with
        // them.
        for (size_t i = 0; i < args.size(); ++i)
          if (!routine->second.count(i)) pieces.push_back(args[i]);
      } else if (kShownMembers.count(w.name) && IsQualified(t, w.begin)) {
        // For a row such as "menu.Items[2] = ..." the subscript lies between the name and the
        // sign, so it is passed over before the assignment is looked for. A name without an object
        // before it does not come here: a plain variable called Title is no menu's title.
        const size_t at = SkipSubscripts(t, w.end);
        // Only an assignment gives a piece, namely its right-hand side; reading the member adds
        // nothing.
        if (IsAssignment(t, at)) pieces.push_back(InitializerAt(t, at));
      }
      // Made anew for each word, so a literal reached twice from one call, say through two
      // arguments, is reported once, while the same literal at another call is reported again. The
      // set serves only to tell what was met; the results keep the order in which the resolver
      // gives them.
      std::set<std::string> met;
      // Each piece is resolved as seen from the place of use, w.begin, so that names in it can be
      // followed to the literals they stand for. The test for a word comes before the insertion,
      // so units and separators do not enter the set. The line reported is that of w, wherever the
      // literal was found.
      for (const std::string& piece : pieces)
        for (const std::string& literal : resolver.ResolveAt(f, piece, w.begin))
          if (HoldsAWord(literal) && met.insert(literal).second)
            shown.push_back({f.path, LineAt(t, w.begin), literal});
    }
  }
  return shown;
}

// Literals shown that are no words of a language, each with its reason.
struct Allowed {
  // The path must be spelled exactly as the scan gives it, from "src/" on and with forward
  // slashes. When a source is moved or renamed, its rows have to follow.
  const char* file;
  // Spelled as the scan reports it, so a backslash of the source is written twice here: "\\xF8" is
  // the four characters \xF8, not the one character they stand for in the program.
  const char* literal;
  // For the reader of the list; the checks compare only file and literal.
  const char* reason;
};
// Reasons with a name, for use in the rows of kAllowed. A row whose case is its own writes the
// reason out in place.
constexpr const char* kKey = "the name of the key the button stands for";
constexpr const char* kProduct = "the name of a machine, controller or product";
constexpr const char* kFormat = "the name of a file format or its file pattern";
constexpr const char* kUnit = "a unit or a symbol";
constexpr const char* kFolder = "the name of a folder of the program";
constexpr const char* kFile = "the name of a file or folder of the program";
constexpr const char* kToolField =
    "the tool field's short name as the NC and HP-GL headers write it, drawn where the "
    "column's picture is missing";
constexpr const char* kCalculatorKey = "a key of the calculator, named as on every calculator";
constexpr const char* kNoteDefault =
    "the note editor's own word, used only when its caller gives none";
constexpr const char* kFileLayer =
    "a word of the file layer's own report, which must read when the language texts cannot";
// A row allows one literal in one file, however many calls there show it; ".ZZE" has a row for
// each of the four sources that show it. The match is exact to the space, so "  *.ZEI" and "
// *.ZEI" need two rows. The last test holds the list to the sources both ways: a shown word
// without a row fails, and so does a row that matches nothing shown.
const Allowed kAllowed[] = {
    {"src/construct/arcs.cpp", " 0\\xF8", kUnit},
    {"src/construct/arcs.cpp", " 90\\xF8", kUnit},
    {"src/construct/arcs.cpp", " 180\\xF8", kUnit},
    {"src/construct/arcs.cpp", " 270\\xF8", kUnit},
    {"src/construct/relief_projection.cpp", "ZMax=", kUnit},
    {"src/construct/view_rotation_panel.cpp", "Esc", kKey},
    {"src/drawing/edit_commands.cpp", "+90\\xF8", kUnit},
    {"src/drawing/edit_commands.cpp", "-90\\xF8", kUnit},
    {"src/drawing/filled_display.cpp", " mm\\xFD\\r\\n= ", kUnit},
    {"src/drawing/filled_display.cpp", " cm\\xFD\\r\\n= ", kUnit},
    {"src/drawing/filled_display.cpp", " m\\xFD", kUnit},
    {"src/exchange/device/laser_output.cpp", "Trotec Speedy", kProduct},
    {"src/exchange/device/laser_output.cpp", "Trotec Professional", kProduct},
    {"src/exchange/dispatch/exchange_menus.cpp", "  *.ZEI", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", " *.ZEI", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "  *.LOG", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", " *.LOG", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", " BMP/GIF/JPG", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", " Z2R/LG1/SLD", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "APT  *.APT", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "ASCII  *.TXT", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "ASCII *.TXT", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Baublys  *.DIG", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Baublys  *.VN3", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Baublys *.3", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Baublys *.DIG", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Baublys *.VN3", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "DATRON *.MCR", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "DIN/ISO", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "DIN/ISO  *.???", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "DXF  *.DXF", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "DXF *.DXF", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "EPS *.EPS", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "EXCELLON  *.NCD", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Engraver", kProduct},
    {"src/exchange/dispatch/exchange_menus.cpp", "Generic  *.MCR", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Generic *.MCR", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "GerberNC  *.NCD", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Illustr. *.AI(EPS)", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Kuhlmann  *.SOR", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Kuhlmann *.SOR", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "LDriver *.LDP", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "LG1Obj *.LG1", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Mastercam", kProduct},
    {"src/exchange/dispatch/exchange_menus.cpp", "Mastercam *.NCI", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Quarnivelle", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Roland ", kProduct},
    {"src/exchange/dispatch/exchange_menus.cpp", "Vornek *.Z2R", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "Windows  *.WMF", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "isel-ADI *.OUT", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "pdf     *.AI/*.PDF", kFormat},
    {"src/exchange/dispatch/exchange_menus.cpp", "vav CNC 950", kProduct},
    {"src/exchange/dxf_reader.cpp", " 13 (R13 DXF)", kFormat},
    {"src/exchange/dxf_reader.cpp", " 14 (R14 DXF)", kFormat},
    {"src/exchange/machines/baublys_formats.cpp", "SMAT", kFormat},
    {"src/exchange/machines/ldp_export.cpp", "LDP ", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", "*.NCI (3D)", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", "*.NCI (2D)", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", " *.DOC", kFormat},
    {"src/exchange/ncimport/point_lists.cpp", " *.FIA", kFormat},
    {"src/exchange/output/tiled_output.cpp", "Esc", kKey},
    {"src/exchange/print/print_job.cpp", "PDF: ", kFormat},
    {"src/exchange/print/print_job.cpp", "PRINT.PDF", kFile},
    {"src/exchange/print/print_job.cpp", "print.pdf", kFile},
    {"src/fonts/bin_font.cpp", ".ZZE", kFormat},
    {"src/fonts/character_offsets.cpp", "Esc", kKey},
    {"src/fonts/character_view.cpp", "  'SPACE'", kKey},
    {"src/fonts/font_editor.cpp", "Windows TTF", kFormat},
    {"src/fonts/font_editor.cpp", ".BIN", kFormat},
    {"src/fonts/font_editor.cpp", ".ZZE", kFormat},
    {"src/fonts/font_file.cpp", ".ZZE", kFormat},
    {"src/fonts/lz1_font.cpp", ".ZZE", kFormat},
    {"src/fonts/truetype_choice.cpp", "ABC\\x8Eabc\\x94123\\x81", "a sample of the font's letters"},
    {"src/fonts/type1_command.cpp", "ZUORD.ASC", kFile},
    {"src/fonts/zei_drawings.cpp", ".ZEI", kFormat},
    {"src/foundation/checked_files.cpp", "IOResult:", kFileLayer},
    {"src/foundation/error_report.cpp", "Error: ", kFileLayer},
    {"src/foundation/texts.cpp", "Error", kFileLayer},
    {"src/foundation/texts.cpp", " File-Error IOResult=", kFileLayer},
    {"src/geometry/line_patterns.cpp", "Esc", kKey},
    {"src/machine/jog_window.cpp", " XYZ", "the letters of the axes"},
    {"src/machine/machine_setup_pages.cpp", "vav-", kFormat},
    {"src/machine/machine_setup_pages.cpp", " INI", kFormat},
    {"src/machine/machine_setup_pages.cpp", "ACServo (204,8)", kProduct},
    {"src/machine/machine_setup_pages.cpp", "DCServo ", kProduct},
    {"src/machine/machine_setup_pages.cpp", "DCServo (250)", kProduct},
    {"src/machine/machine_window.cpp", "Gravograph", kProduct},
    {"src/machine/machine_window.cpp", "LANG MCG", kProduct},
    {"src/machine/machine_window.cpp", "MIMAKI", kProduct},
    {"src/machine/machine_window.cpp", "Roland 2D", kProduct},
    {"src/machine/machine_window.cpp", "Roland 3D", kProduct},
    {"src/machine/machine_window.cpp", "vav cnc750", kProduct},
    {"src/machine/teach_in_digitizing.cpp", " XYZ", "the letters of the axes"},
    {"src/machining/tool_list.cpp", "EVZ", kToolField},
    {"src/machining/tool_list.cpp", "FEt", kToolField},
    {"src/machining/tool_list.cpp", "FWi", kToolField},
    {"src/machining/tool_list.cpp", "FrK", kToolField},
    {"src/machining/tool_list.cpp", "FrS", kToolField},
    {"src/machining/tool_list.cpp", "Name", kToolField},
    {"src/machining/tool_list.cpp", "Off", kToolField},
    {"src/machining/tool_list.cpp", "Spd", kToolField},
    {"src/machining/tool_list.cpp", "StZ", kToolField},
    {"src/machining/tool_list.cpp", "VXY", kToolField},
    {"src/machining/tool_list.cpp", "WSt", kToolField},
    {"src/ncout/dialect_chooser.cpp", "Esc", kKey},
    {"src/ncout/nc_export.cpp", " DIN/ISO", kFormat},
    {"src/ncout/nc_export.cpp", " DIN/ISO ", kFormat},
    {"src/ncout/nc_handoff_setup.cpp", " m/min", kUnit},
    {"src/ncout/nc_handoff_setup.cpp", "KinetiC-NC", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "WinPC-NC + DIN/ISO", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "WinPC-NC + HPGL", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "WinPC-NC + EPS", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "Mach3", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "Charlyrobot GPilote", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "Gie-Tec Laser DXF", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "Gie-Tec Laser HPGL", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "Kinetic_NC", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "isel - Editask", kProduct},
    {"src/ncout/nc_handoff_setup.cpp", "isel - REMOTE", kProduct},
    {"src/ncout/nc_settings_dialog.cpp", "TOOL:1,2.", "a tool number as the NC program writes it"},
    {"src/ncout/nc_tool_words.cpp", "Werkzeug",
     "the tool name the NC program carries for a tool without one, which the controller reads"},
    {"src/raster/engrave/photo_engraving.cpp", "Sandrivolett",
     "the name of an engraving method, like the other methods' names"},
    {"src/raster/engrave/zero_point_chooser.cpp", "Esc", kKey},
    {"src/raster/scan/scanner_mode.cpp", " dpi", kUnit},
    {"src/relief/construct/guide_curve_surface.cpp", "VekAR1.TMP", kFile},
    {"src/relief/exchange/converter_import.cpp", "Mastercam ", kProduct},
    {"src/relief/exchange/converter_import.cpp", " IGES", kFormat},
    {"src/relief/exchange/converter_import.cpp", " VDA", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", " (*.DXF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", " (DOC,ASC,FIA)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", " (PCX,BMP,GIF,JPG,TIF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "ACSYS (*.*)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "Baublys (*.BFF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "DXF-3DFace", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "DXF-3DFace (*.DXF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "Gau\\xDF-Kr\\xFCger (*.*)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "Kuhlmann (ASC,DXF,IBL.MF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "LANG (*.RLF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "LANG RLF", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "Mach 3 (*.TXT)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "NCGraf (NC,DXF)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "STL (*.STL)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "STL (CAD)", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "TIFF 16Bit", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "VDA", kFormat},
    {"src/relief/exchange/exchange_menus.cpp", "WinPC-NC (CNC,MES)", kFormat},
    {"src/relief/filter/relief_extract.cpp", " Pix.", kUnit},
    {"src/relief/filter/relief_extract.cpp", "Pix.", kUnit},
    {"src/relief/filter/relief_mirror_menu.cpp", " +90\\xF8", kUnit},
    {"src/relief/filter/relief_mirror_menu.cpp", " -90\\xF8", kUnit},
    {"src/relief/filter/relief_z_position.cpp", " mm\\xB2", kUnit},
    {"src/relief/filter/relief_z_position.cpp", " mm\\xB3\\r\\n", kUnit},
    {"src/relief/filter/scale_mirror_tilt.cpp", " +90\\xB0", kUnit},
    {"src/relief/filter/scale_mirror_tilt.cpp", " -90\\xB0", kUnit},
    {"src/relief/milling/relief_laser_layers.cpp", " [0\\xF8/90\\xF8]", kUnit},
    {"src/relief/milling/relief_laser_layers.cpp", " [0\\xF8/60\\xF8/120\\xF8]", kUnit},
    {"src/relief/milling/relief_laser_layers.cpp", " [0\\xF8/45\\xF8/90\\xF8/..]", kUnit},
    {"src/relief/milling/relief_laser_layers.cpp", " [0\\xF8/36\\xF8/72\\xF8/..]", kUnit},
    {"src/relief/milling/relief_laser_layers.cpp", " [0\\xF8/30\\xF8/60\\xF8/..]", kUnit},
    {"src/relief/model/raster/merge_journal.cpp", "RELJOUR.B", kFile},
    {"src/relief/model/raster/merge_journal.cpp", "RELJOUR.TMP", kFile},
    {"src/relief/model/raster/relief_command_support.cpp", "PROJECT/", kFolder},
    {"src/relief/view/light_dialog.cpp", "Esc", kKey},
    {"src/relief/view/light_dialog.cpp", " \\xB0", kUnit},
    {"src/shell/help_menu.cpp", "help/", kFolder},
    {"src/shell/projects.cpp", " PROJECT \\r\\n", kFolder},
    {"src/shell/startup.cpp", "PROJECT", kFolder},
    {"src/shell/startup.cpp", "support@zarn-cad.example", "the support's mail address"},
    {"src/shell/vector_data_browser.cpp", " HaltS",
     "the record browser's code of a stop pause, beside the other record codes"},
    {"src/shell/vector_data_browser.cpp", "dfx=", "the symbol of the direction change in X"},
    {"src/shell/vector_data_browser.cpp", " dfy=", "the symbol of the direction change in Y"},
    {"src/shell/vector_data_browser.cpp", " dfz=", "the symbol of the direction change in Z"},
    {"src/signs/editor/line_properties.cpp", "\\xF8", kUnit},
    {"src/signs/editor/line_properties.cpp", "\\xF8  ", kUnit},
    {"src/signs/scale/scale_generator.cpp", "Wx = ASin(x/as)", "a formula"},
    {"src/ui/about_box.cpp", "(c) The Zarn developers", "the program's copyright"},
    {"src/ui/about_box.cpp", "Ver.: 8.011.3 180921", "the program's version"},
    {"src/ui/calculator.cpp", "/rad", kCalculatorKey},
    {"src/ui/calculator.cpp", "Clr", kCalculatorKey},
    {"src/ui/calculator.cpp", "Esc", kKey},
    {"src/ui/calculator.cpp", "RCL", kCalculatorKey},
    {"src/ui/calculator.cpp", "STO", kCalculatorKey},
    {"src/ui/calculator.cpp", "acos", kCalculatorKey},
    {"src/ui/calculator.cpp", "asin", kCalculatorKey},
    {"src/ui/calculator.cpp", "atan", kCalculatorKey},
    {"src/ui/calculator.cpp", "cos", kCalculatorKey},
    {"src/ui/calculator.cpp", "rad|", kCalculatorKey},
    {"src/ui/calculator.cpp", "sin", kCalculatorKey},
    {"src/ui/calculator.cpp", "sqr(x)", kCalculatorKey},
    {"src/ui/calculator.cpp", "tan", kCalculatorKey},
    {"src/ui/layer_chooser.cpp", "Esc", kKey},
    {"src/ui/note_editor.cpp", "Cancel", kNoteDefault},
    {"src/ui/note_editor.cpp", "Question", kNoteDefault},
    {"src/ui/note_editor.cpp", "The file note holds at most 4 x 50 characters. Remove the surplus?",
     kNoteDefault},
    {"src/ui/relief_previews.cpp", "LANG Relief ", kFormat},
    {"src/ui/view_direction_panel.cpp", "Esc", kKey},
};

// Looks for a row with the same file and the same literal. The members of Shown are std::string,
// so == compares the characters and not the pointers. Allowing a word in one file leaves it
// forbidden in the others.
bool IsAllowed(const Shown& s) {
  for (const Allowed& a : kAllowed)
    if (s.file == a.file && s.literal == a.literal) return true;
  return false;
}

// Makes a source from a text in memory, so the scan can be tried without files. The words are
// split here because ShownLiterals walks f.words and does not split the text itself.
Source Scanned(const std::string& path, const std::string& text) {
  return {path, text, Words(text)};
}

// "line literal" for each word shown.
std::vector<std::string> Found(const std::vector<Source>& sources) {
  // Turns each result into one string that a test can write down and compare, such as "2 Fehler!".
  // The path is left out, so where a case has several sources only the line and the literal are
  // compared.
  std::vector<std::string> found;
  for (const Shown& s : ShownLiterals(sources)) found.push_back(std::to_string(s.line) + " " + s.literal);
  return found;
}

TEST(ShownTextsTest, TheScanFindsWordsShownAndPassesTextsAndPictureNames) {
  const std::vector<Source> sources = {Scanned(
      "a.cpp",
      "void F() {\n"
      "  ShowWarning(\"Fehler!\");\n"
      "  ShowWarning(GetText(5, -39) + \" mm\");\n"
      "  ButtonMessageBox(GetText(1, 9), text, \"\", \"LOESCHEN\", GetText(2, 9), \"Abbruch\",\n"
      "                   \"\", \"\", 0, 0, answer);\n"
      "  menu.Title = \"Leitkurven Fl\\xE4che\";\n"
      "  menu.Items[2] = GetText(7, 20);\n"
      "  DrawIconButton(\"Hilfe\", \"HILFE_W\", b, 7, 0, false);\n"
      "  x.ShowWarning(\"not the routine\");\n"
      "}\n")};
  // What is missing from the list matters as much as what is in it: " mm" has only two letters,
  // "LOESCHEN" and "Abbruch" are arguments 3 and 5 of ButtonMessageBox, "HILFE_W" is argument 1 of
  // DrawIconButton, and x.ShowWarning is a member's call.
  EXPECT_EQ(Found(sources), (std::vector<std::string>{"2 Fehler!", "6 Leitkurven Fl\\xE4che", "8 Hilfe"}));
}

// The words reach the showing call through a name: each way the sources hold
// a word before it is shown.
TEST(ShownTextsTest, TheScanFollowsTheNamesAWordIsHeldIn) {
  // One way of holding a word, with the sources that show it and the results the scan must give.
  struct Row {
    // Names the case in the failure message, since all the cases share one check.
    const char* shape;
    // Scanned together as if they were the whole program, which lets a case spread a name and its
    // use over a header and a source.
    std::vector<Source> sources;
    // The expected results in the order of the scan; an empty list demands that nothing is
    // reported.
    std::vector<std::string> found;
  };
  const Row rows[] = {
      {"a table indexed at the call",
       {Scanned("a.cpp",
                "void F(int i) {\n"
                "  constexpr const char* kCaptions[2] = {\"ZOOM +\", \"ALLES\"};\n"
                "  constexpr const char* kIcons[2] = {\"GRAFIKZOOMP\", \"GRAFIKAlles\"};\n"
                "  DrawIconButton(kCaptions[i], kIcons[i], b, 7, 0, false);\n"
                "}\n")},
       {"4 ZOOM +", "4 ALLES"}},
      {"a variable given its word before the call",
       {Scanned("a.cpp",
                "void F(int row) {\n"
                "  std::string text;\n"
                "  if (row == 0) text = \"AktLayer, \";\n"
                "  else text = GetText(12, -10) + \" \";\n"
                "  text += \", \" + std::to_string(row);\n"
                "  OpenTooltip(1, 2, text);\n"
                "}\n")},
       {"6 AktLayer, "}},
      {"the return of a helper, through a variable",
       {Scanned("a.cpp",
                "const char* KindWord(int k) {\n"
                "  switch (k) {\n"
                "    case 1: return \"Kugelpunkt\";\n"
                "    default: return \"andere\";\n"
                "  }\n"
                "}\n"
                "void F(int k) {\n"
                "  std::string line = KindWord(k);\n"
                "  OutTextArialSized(1, 2, line, 6, 12);\n"
                "}\n")},
       {"9 Kugelpunkt", "9 andere"}},
      {"a helper that fills the caller's variable",
       {Scanned("a.cpp",
                "std::string TimeAt(int h) {\n"
                "  std::string t = \"ArbZeit=\";\n"
                "  return t + std::to_string(h);\n"
                "}\n"
                "void TimeText(std::string& out) { out = TimeAt(3); }\n"
                "void F() {\n"
                "  std::string shown;\n"
                "  TimeText(shown);\n"
                "  WriteTextCell(1, 1, shown, false, 0, 7);\n"
                "}\n")},
       {"9 ArbZeit="}},
      {"the words of a table's rows, through a member",
       {Scanned("a.cpp",
                "struct TKindRow {\n"
                "  int code;\n"
                "  const char* word;\n"
                "};\n"
                "const TKindRow kRows[] = {{1, \"Kegel\"}, {2, \"Stern8\"}};\n"
                "void F(int i) { ShowStatus(kRows[i].word); }\n")},
       {"6 Kegel", "6 Stern8"}},
      {"a member a helper fills",
       {Scanned("a.cpp",
                "struct TSummary { std::string Text; };\n"
                "TSummary Summary() { TSummary s; s.Text = \"Kugelpunkt\"; return s; }\n"
                "void F() { const TSummary s = Summary(); OutTextArial(1, 2, s.Text); }\n")},
       {"3 Kugelpunkt"}},
      {"a range-for over the words",
       {Scanned("a.cpp",
                "void F() {\n"
                "  for (const char* w : {\"Ausdehnung\", \"x\"}) ShowStatus(w);\n"
                "}\n")},
       {"2 Ausdehnung"}},
      {"a header's constant",
       {Scanned("a.h", "constexpr const char* kWord = \"Abbruch\";\n"),
        Scanned("a.cpp", "void F() { ShowStatus(kWord); }\n")},
       {"1 Abbruch"}},
      {"no word: a language text held in a variable and handed on",
       {Scanned("a.cpp",
                "void Keep(const std::string& name) { ShowStatus(name); }\n"
                "void F() {\n"
                "  std::string text = GetText(5, -39);\n"
                "  Keep(text);\n"
                "  ShowStatus(text);\n"
                "}\n")},
       {}},
      {"no word: the picture column of the table whose text column is shown",
       {Scanned("a.cpp",
                "struct TItem { int16_t text; const char* icon; };\n"
                "const TItem kItems[2] = {{12, \"ViEckUmkr\"}, {13, \"Stern\"}};\n"
                "void F(int i) {\n"
                "  menu.Items[i] = GetText(kItems[i].text, -39);\n"
                "  menu.Icons[i] = kItems[i].icon;\n"
                "}\n")},
       {}},
  };
  // EXPECT_EQ lets the loop go on after a failure, so one run names each shape that is not
  // followed.
  for (const Row& row : rows) EXPECT_EQ(Found(row.sources), row.found) << row.shape;
}

// Runs the scan over the program's own sources and holds the result against kAllowed in both
// directions. A new message with a word written into the source fails here until it comes from the
// language texts or gets a row with its reason.
TEST(ShownTextsTest, EveryShownTextIsALanguageText) {
  // Scanned once and kept, as both checks below need the full result, including the literals that
  // are allowed.
  const std::vector<Shown> shown = ShownLiterals(ProgramSourcesWithWords());
  // Gathers the findings into one message, so that a single failure lists them all with file and
  // line.
  std::string report;
  size_t count = 0;
  for (const Shown& s : shown) {
    if (IsAllowed(s)) continue;
    ++count;
    report += "\n  " + s.file + ":" + std::to_string(s.line) + ": \"" + s.literal + "\"";
  }
  // Does not stop the test, so the check of the list below runs even when words were found.
  EXPECT_EQ(count, 0u) << count << " worded literals shown that are no language texts:" << report;
  // An allowance no source needs any more is taken off the list.
  for (const Allowed& a : kAllowed) {
    // Set when at least one shown literal matches the row. This check also notices a scan that
    // finds nothing: the count above would then be 0 and pass, but the rows here would fail as not
    // shown.
    bool used = false;
    for (const Shown& s : shown) used = used || (s.file == a.file && s.literal == a.literal);
    // Each row that matches nothing is reported on its own, with the file and literal needed to
    // find it in the list. A literal changed by as little as a space brings two failures: the new
    // spelling above and the old row here.
    EXPECT_TRUE(used) << "not shown any more: " << a.file << " \"" << a.literal << "\"";
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
