/*
 * Checks the rules by which files are offered, accepted and annotated. A kind and an extension go
 * into BuildFileFilter, which gives a filter of description and pattern pairs and a dotted list of
 * accepted extensions. The filter is split into entries for the dialog, while the list decides
 * whether a chosen name is kept or refused with a message. File notes are followed from their
 * stored bytes to text and back, within four lines of fifty characters. Most tests call a helper
 * on its own; only those that read files or show messages need a fixture.
 */
#include "ui/file_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/window.h"
#include "support/headless_window.h"
#include "support/message_boxes.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::CountMessageBoxes;

// Every kind with the filter and the list written out as the kinds are
// described, not taken from the code's table.
TEST(FileFilterTest, EveryKindGivesItsFilterAndAcceptedList) {
  struct Case {
    // An int, so that a failure prints the number; a uint8_t would be printed as a character.
    int kind;
    std::string ext, filter, accepted;
  };
  // The extension matters for kinds 0 and 10 only: kind 29 ignores its .SLD and gives *.* like the
  // unknown 99. The accepted list can be wider than the filter: kind 21 also takes .PCX, and kinds
  // 22 and 27 also take .ZRS.
  const std::vector<Case> cases = {
      {0, ".SOR", "SOR|*.SOR|", ".SOR"},
      {0, ".JPEG", "JPE|*.JPEG|", ".JPEG"},
      {1, "", "Vornek-Data LG1, Z2R|*.lg1;*.z2r|LG1|*.lg1|Z2R|*.z2r|", ".LG1.Z2R"},
      {2, "", "LG1|*.lg1|", ".LG1"},
      {3, "", "Z2R|*.z2r|", ".Z2R"},
      {4, "", "Vornek-Data SLD, LG1, Z2R|*.sld;*.lg1;*.z2r|SLD|*.sld|LG1|*.lg1|Z2R|*.z2r|",
       ".SLD.LG1.Z2R"},
      {5, "", "PLI|*.pli|", ".PLI"},
      {6, "", "ZRL|*.zrl|", ".ZRL"},
      {7, "", "PCX|*.pcx|", ".PCX"},
      {8, "", "PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|", ".PCX.TIF.BMP"},
      {9, "", "Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI "},
      {10, ".DXF", "DXF|*.DXF|", ".DXF"},
      {10, ".*", "*.*|*.*|", ".*"},
      {10, "", "*.*|*.*|", ".*"},
      {11, "", "WZB|*.wzb|", ".WZB"},
      {12, "", "PFB|*.pfb|", ".PFB"},
      {13, "", "Vornek Relief ZRP(packed), ZRL(unpacked)|*.zrp;*.zrl|ZRP|*.zrp|ZRl|*.zrl|",
       ".ZRP.ZRL"},
      {14, "",
       "Vornek Project PRO, SLD, LG1, Z2R|*.pro;*.sld;*.lg1;*.z2r|PRO|*.pro|SLD|*.sld|LG1|*.lg1|Z2R|*.z2r|",
       ".PRO.SLD.LG1.Z2R"},
      {15, "",
       "PCX, BMP, GIF, JPG, JPEG, TIF, TIFF|*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff|PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|TIF|*.tif;*.tiff|",
       ".PCX.BMP.GIF.JPG.JPEG.TIF.TIFF"},
      {16, "",
       "ZRL, ZRP, PCX, BMP, GIF, JPG, JPEG|*.zrl;*.zrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|ZRL|*.zrl|ZRP|*.zrp|PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
       ".ZRL.ZRP.PCX.BMP.GIF.JPG.JPEG"},
      {17, "", "AKV|*.akv|", ".AKV"},
      {18, "",
       "Relief ZRL, ZRP, ZRS, RLF|*.zrl;*.zrp;*.zrs;*.rlf|ZRL|*.zrl|ZRP|*.zrp|ZRS|*.zrs|RLF|*.rlf|",
       ".ZRL.ZRP.ZRS.RLF"},
      {19, "", "HPGL PLT, HPG|*.plt;*.hpg|PLT|*.plt|HPG|*.hpg|", ".PLT.HPG"},
      {20, "", "Prograv SOR|*.sor|", ".SOR"},
      {21, "", "BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|",
       ".PCX.BMP.GIF.JPG"},
      {22, "",
       "BMP, GIF, JPG, JPEG, TIF, TIFF, PCX, STL, DXF, ZRL, ZRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;*.stl;*.dxf;*.zrl;*.zrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|STL - Stereolithography|*.stl|DXF - AutoCAD 3D-Face|*.dxf|ZRL - Vornek relief, unpacked|*.zrl|ZRP - Vornek relief, packed|*.zrp|RLF - LANG Relief|*.rlf|",
       ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.STL.DXF.ZRL.ZRP.ZRS.RLF"},
      {23, "",
       "CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO data|*.cnc|MES - WinPC-NC probe data|*.mes|",
       ".CNC.MES"},
      {24, "", "NC, DXF|*.nc;*.dxf|NC  - NCGraf ISO points|*.nc |DXF - NCGraf DXF points|*.dxf|",
       ".NC.DXF"},
      {25, "",
       "ASC, DXF, IBL, MF|*.asc;*.dxf;*.ibl;*.mf|ASC - ASCII points|*.asc|DXF - DXF points|*.dxf|IBL - Points|*.ibl|MF  - Scantech Meta|*.mf |",
       ".ASC.DXF.IBL.MF "},
      {26, "",
       "JPG, JPEG, AVI, mpg, MOV, mp4|*.jpg;*.jpeg;*.avi;*.mpg;*.mov;*.mp4|JPG - JPEG Bitmap|*.jpg;*.jpeg|AVI - AVI-Movie|*.avi|mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|mp4 - mp4-Movie|*.mp4|",
       ".JPG.JPEG.AVI.MPG.MOV.MP4"},
      {27, "",
       "BMP, GIF, JPG, JPEG, PCX, TIF, TIFF, ZRL, ZRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;*.zrl;*.zrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|ZRL - Vornek relief, unpacked|*.zrl|ZRP - Vornek relief, packed|*.zrp|RLF - LANG Relief|*.rlf|",
       ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.ZRL.ZRP.ZRS.RLF"},
      {28, "",
       "SLD, LG1, Z2R, AI, EPS, PLT, DXF, WMF|*.sld;*.lg1;*.z2r;*.ai;*.eps;*.plt;*.dxf;*.wmf|SLD - Vornek|*.sld|LG1 - LANG|*.lg1|Z2R - Vornek|*.z2r|AI  - Adobe Illustrator|*.ai|EPS - Adobe Illustrator|*.eps|PLT - HP-GL|*.plt|DXF - AutoCAD|*.dxf|WMF - Windows|*.wmf|",
       ".SLD.LG1.Z2R.AI.EPS.PLT.DXF.WMF"},
      {29, ".SLD", "*.*|*.*|", ".*"},
      {99, "", "*.*|*.*|", ".*"},
  };
  for (const Case& c : cases) {
    std::string filter, accepted;
    BuildFileFilter(c.ext, static_cast<uint8_t>(c.kind), filter, accepted);
    // Whole strings are compared, so the blank in "AI |" and the mixed case of "ZRl" count as
    // well.
    EXPECT_EQ(filter, c.filter) << "kind " << c.kind;
    EXPECT_EQ(accepted, c.accepted) << "kind " << c.kind;
  }
}

TEST(FileFilterTest, AcceptedListWalk) {
  struct Case {
    std::string list;
    std::vector<std::string> pieces;
  };
  // The pieces come out in upper case and without padding blanks: ".EPS.AI " gives .EPS, then .AI,
  // then an empty string.
  const std::vector<Case> cases = {
      {".EPS.AI ", {".EPS", ".AI"}},
      {".PCX.JPEG.TIFF", {".PCX", ".JPEG", ".TIFF"}},
      {".NC.DXF", {".NC", ".DXF"}},
      {".*", {".*"}},
      {".lg1..Z2R", {".LG1"}},  // two dots in a row end the walk
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    size_t pos = 0;
    // Each call moves pos past the piece it returns, and an empty piece ends the walk. The same
    // pos must therefore be passed back in.
    for (std::string p = NextFilterExtension(c.list, pos); !p.empty();
         p = NextFilterExtension(c.list, pos))
      got.push_back(p);
    EXPECT_EQ(got, c.pieces) << c.list;
  }
}

TEST(FileFilterTest, PreviewAppliesByKindExtensionAndMode) {
  // For kind 0 the extension decides, and it has to match in upper case. Saving turns the preview
  // off even for a type that has one.
  EXPECT_TRUE(PreviewApplies(".SLD", 0, 0));
  EXPECT_TRUE(PreviewApplies(".STL", 0, 2));
  EXPECT_FALSE(PreviewApplies(".sld", 0, 0));  // exact extensions only
  EXPECT_FALSE(PreviewApplies(".DXF", 0, 0));
  EXPECT_FALSE(PreviewApplies(".SLD", 0, kFileModeSave));
  // With an empty extension the kind alone decides. The two lists together cover kinds 1 to 28, so
  // moving a kind between them is a change of behaviour.
  for (int kind : {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 18, 20, 22, 27})
    EXPECT_TRUE(PreviewApplies("", static_cast<uint8_t>(kind), 0)) << kind;
  for (int kind : {9, 10, 11, 12, 17, 19, 21, 23, 24, 25, 26, 28, 99})
    EXPECT_FALSE(PreviewApplies("", static_cast<uint8_t>(kind), 0)) << kind;
}

TEST(DialogFilterTest, PatternsAndDefaultExtensions) {
  const std::vector<TFilterEntry> sld = ParseDialogFilter("SLD|*.SLD|");
  ASSERT_EQ(sld.size(), 1u);
  EXPECT_EQ(sld[0].Description, "SLD");
  // The pattern and the default extension are put in lower case, while the description keeps its
  // spelling.
  EXPECT_EQ(sld[0].Pattern, "*.sld");
  EXPECT_EQ(sld[0].DefaultExt, "sld");

  const std::vector<TFilterEntry> kind8 =
      ParseDialogFilter("PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|");
  ASSERT_EQ(kind8.size(), 4u);
  EXPECT_EQ(kind8[0].Pattern, "*.pcx;*.tif;*.bmp");
  // An entry with several patterns takes its default extension from the first of them.
  EXPECT_EQ(kind8[0].DefaultExt, "pcx");
  EXPECT_EQ(kind8[3].DefaultExt, "bmp");

  const std::vector<TFilterEntry> any = ParseDialogFilter("*.*|*.*|");
  ASSERT_EQ(any.size(), 1u);
  // A pattern for all files has no extension to offer, and CompleteChosenName then leaves a typed
  // name as it is.
  EXPECT_EQ(any[0].DefaultExt, "");

  // Here the pieces come out in lower case, unlike those of NextFilterExtension; the dots at the
  // end add nothing.
  EXPECT_EQ(ParsePreviewExtensions(".z2r.PLI.jpeg.."),
            (std::vector<std::string>{".z2r", ".pli", ".jpeg"}));
}

TEST(DialogFilterTest, TypedNamesAreCompleted) {
  // The default is added only when the name has no extension of its own. A bare dot at the end
  // counts as none and is not doubled.
  EXPECT_EQ(CompleteChosenName("/p/abc", "sld"), "/p/abc.sld");
  EXPECT_EQ(CompleteChosenName("/p/abc.", "sld"), "/p/abc.sld");
  EXPECT_EQ(CompleteChosenName("/p/abc.dxf", "sld"), "/p/abc.dxf");
  EXPECT_EQ(CompleteChosenName("/p.d/abc", "sld"), "/p.d/abc.sld");  // the folder's dot is no extension
  EXPECT_EQ(CompleteChosenName("/p/abc", ""), "/p/abc");
  // A trailing slash or a wildcard in the last part means a folder to show, not a file to open.
  EXPECT_TRUE(NamesFolder("/p/"));
  EXPECT_TRUE(NamesFolder("/p/*.sld"));
  EXPECT_FALSE(NamesFolder("/p/a.sld"));
}

class ChosenExtensionTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(800, 600);
    platform::UseHeadlessBackend(800, 600);
    // Text 1091 is the refusal message that the test below expects in the box.
    WriteFile(kTextFileName, testing::MakeTextFile({{1091, "File type not accepted!"}}, 1100));
    OpenTextFile();
    // A global, so it is set here and not left to whatever an earlier test stored.
    SilentMode = 0;
  }
  void TearDown() override {
    ClearKeyQueue();
    CloseTextFile();
    TempProgramFolder::TearDown();
  }
  // The name after the check and the number of boxes it showed.
  std::pair<std::string, uint32_t> Check(std::string name, int kind, const std::string& ext) {
    std::string filter, accepted;
    BuildFileFilter(ext, static_cast<uint8_t>(kind), filter, accepted);
    // The check runs inside the counting call, so the name already has its final form when the
    // pair is built.
    const uint32_t boxes = CountMessageBoxes([&] { CheckChosenExtension(name, accepted); });
    return {name, boxes};
  }
};

TEST_F(ChosenExtensionTest, AcceptsUpperCasesAndRefuses) {
  struct Case {
    std::string name;
    int kind;
    std::string ext, result;
  };
  // An accepted name changes in its extension only, which becomes upper case. With .* a name
  // without an extension passes, and the dot in the folder /d.x is not mistaken for one. An empty
  // name passes unchanged without a message.
  const std::vector<Case> accepted = {
      {"/d/x.nc", 24, "", "/d/x.NC"},
      {"/d/x.ai", 9, "", "/d/x.AI"},
      {"/d/abc.sld", 0, ".SLD", "/d/abc.SLD"},
      {"/d/a.jpeg", 0, ".JPEG", "/d/a.JPEG"},
      {"/d/a.whatever", 10, ".*", "/d/a.WHATEVER"},
      {"/d/a.whatever", 99, "", "/d/a.WHATEVER"},
      {"/d/a.pcx", 21, "", "/d/a.PCX"},  // accepted though the filter does not show it
      {"/d/a.zrs", 22, "", "/d/a.ZRS"},
      {"/d.x/a", 10, "", "/d.x/a"},
      {"", 2, "", ""},
  };
  for (const Case& c : accepted) {
    const auto [name, boxes] = Check(c.name, c.kind, c.ext);
    EXPECT_EQ(name, c.result) << c.name;
    EXPECT_EQ(boxes, 0u) << c.name;
  }
  // Extensions are compared whole: .jpg does not pass for .JPEG, nor .jpeg for the .JPG of kind
  // 21. A name without an extension is refused as soon as the list asks for a particular one.
  for (const Case& c : std::vector<Case>{{"/d/a.jpg", 0, ".JPEG", ""},
                                         {"/d/a.sld", 2, "", ""},
                                         {"/d/a", 2, "", ""},
                                         {"/d/a.jpeg", 21, "", ""}}) {
    const auto [name, boxes] = Check(c.name, c.kind, c.ext);
    // A refusal empties the name, so the caller sees the same result as when nothing was chosen.
    EXPECT_EQ(name, "") << c.name;
    EXPECT_EQ(boxes, 1u) << c.name;
    EXPECT_EQ(LastMessageBox().text, "File type not accepted!");
  }
}

class FileNoteTest : public testing::TempProgramFolder {};

// Builds the stored form of a note: four slots of 51 bytes, each a length byte followed by up to
// 50 characters. Slot 2, for example, has its length at byte 102 and its text from 103. Callers
// must keep to four lines of at most 50 characters, as nothing here checks it.
std::string NoteBytes(const std::vector<std::string>& lines) {
  std::string out(kNoteBytes, '\0');
  for (size_t i = 0; i < lines.size(); ++i) {
    out[i * 51] = static_cast<char>(lines[i].size());
    out.replace(i * 51 + 1, lines[i].size(), lines[i]);
  }
  return out;
}

TEST_F(FileNoteTest, NotesOfDrawingsToolsAndLayouts) {
  // Covers an empty line in the middle and a line that fills its slot.
  const std::string note = NoteBytes({"first", "", "third line", std::string(50, 'x')});
  const std::string joined = "first\r\n\r\nthird line\r\n" + std::string(50, 'x');
  // In a drawing the note begins at byte 175, while the .wzb and .akv files start with it. Bytes
  // behind the note are ignored, and a .lg1 file gives no note even when it holds the same bytes.
  WriteFile("a.SLD", std::string(175, 'h') + note);
  WriteFile("b.wzb", note);
  WriteFile("c.AKV", note + "more");
  WriteFile("d.lg1", note);
  EXPECT_EQ(ReadFileNote(Path("a.SLD"), ".SLD"), joined);
  EXPECT_EQ(ReadFileNote(Path("A.sld"), ".sld"), joined);  // found whatever its case
  EXPECT_EQ(ReadFileNote(Path("b.wzb"), ".wzb"), joined);
  EXPECT_EQ(ReadFileNote(Path("c.AKV"), ".Akv"), joined);
  EXPECT_EQ(ReadFileNote(Path("d.lg1"), ".lg1"), "");
  EXPECT_EQ(ReadFileNote(Path("none.sld"), ".sld"), "");

  std::string damaged = note;
  // Byte 102 is the length of the third line, and 51 is more than a slot can hold. The whole note
  // is then dropped, not just that line.
  damaged[102] = 51;
  WriteFile("e.wzb", damaged);
  EXPECT_EQ(ReadFileNote(Path("e.wzb"), ".wzb"), "");
  // 203 of the 204 note bytes: a note that is cut short gives an empty text, not the lines that
  // are complete.
  WriteFile("f.sld", std::string(175, 'h') + note.substr(0, 203));  // one byte short
  EXPECT_EQ(ReadFileNote(Path("f.sld"), ".sld"), "");
}

TEST(FileNoteTextTest, StoredAndReadBack) {
  TFileNote note{};
  TextToNote("one\r\n" + std::string(60, 'y') + "\r\n\r\nfour\r\nfive", note);
  // The second line is cut to 50 characters and the fifth is dropped, while the empty third line
  // keeps its place.
  EXPECT_EQ(NoteToText(note), "one\r\n" + std::string(50, 'y') + "\r\n\r\nfour");
  // The same note is used again, so the old lines have to be cleared. Four empty lines are joined
  // by three line breaks.
  TextToNote("", note);
  EXPECT_EQ(NoteToText(note), "\r\n\r\n\r\n");
}

TEST(NoteEditorTest, TrimRules) {
  EXPECT_FALSE(NoteTooLong("a\r\n\r\n\r\n"));
  // This is four lines already, one filled and three empty, so trimming changes nothing.
  EXPECT_EQ(TrimNoteText("a\r\n\r\n\r\n"), "a\r\n\r\n\r\n");
  EXPECT_FALSE(NoteTooLong("1\r\n2\r\n3\r\n4\r\n\r\n\r\n"));  // empty lines at the end do not count
  EXPECT_TRUE(NoteTooLong("1\r\n2\r\n3\r\n4\r\n5"));
  // The fifth line goes together with the line break before it.
  EXPECT_EQ(TrimNoteText("1\r\n2\r\n3\r\n4\r\n5"), "1\r\n2\r\n3\r\n4");
  EXPECT_TRUE(NoteTooLong(std::string(51, 'z')));
  // The overlong line is cut to 50 characters and the text is filled up to four lines, which
  // accounts for the three line breaks.
  EXPECT_EQ(TrimNoteText(std::string(51, 'z')), std::string(50, 'z') + "\r\n\r\n\r\n");
  EXPECT_FALSE(NoteTooLong(std::string(50, 'z')));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
