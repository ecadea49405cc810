#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <iterator>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font_file.h"
#include "fonts/text_line_file.h"
#include "foundation/drawing_device.h"
#include "foundation/element_records.h"
#include "foundation/main_window.h"
#include "foundation/texts.h"
#include "platform/bitmap_store.h"
#include "platform/canvas.h"
#include "platform/window.h"
#include "relief/construct/toolpath_preview.h"
#include "relief/model/files/relief_header.h"
#include "support/font_fixture.h"
#include "support/headless_window.h"
#include "support/paced_input.h"
#include "support/scripted_run.h"
#include "support/temp_program_folder.h"
#include "support/text_file.h"
#include "ui/file_selection.h"
#include "ui/own_windows.h"
#include "ui/relief_previews.h"
#include "ui/screen_palette.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

constexpr uint8_t kDown = 80, kHome = 71;

using testing::ShotThenCancel;

class FileDialogTest : public testing::TempProgramFolder {
 protected:
  void SetUp() override {
    TempProgramFolder::SetUp();
    testing::EnsureHeadlessWindow(1024, 768);
    platform::UseHeadlessBackend(1024, 768);
    SetFullViewPort();
    WriteFile(kTextFileName, testing::MakeTextFile({{598, "Open file"},
                                                    {739, "Save as"},
                                                    {668, "Cancel"},
                                                    {1091, "File type not accepted!"},
                                                    {3295, "File type:"},
                                                    {3296, "File name:"},
                                                    {3297, "Preview"},
                                                    {3304, "Look in:"},
                                                    {2824, "Note:"},
                                                    {4930, "File not found."},
                                                    {4931, "The folder does not exist."},
                                                    {4932, "Check the name and try again."},
                                                    {9918, "ERROR!"}},
                                                   10000));
    OpenTextFile();
    ClearKeyQueue();
    fs::create_directories(Path("drawings/Signs"));
    fs::create_directories(Path("drawings/alpha"));
    for (const char* name : {"b.SLD", "A.sld", "a.SLD", "c.dxf"})
      WriteFile(std::string("drawings/") + name, std::string(400, '\0'));
  }
  void TearDown() override {
    CloseTextFile();
    platform::UseHeadlessBackend(1024, 768);
    testing::SettleInput();  // no button left held for the next test
    TempProgramFolder::TearDown();
  }
  TFileDialogParams Params(int mode, const std::string& fileName) {
    TFileDialogParams p;
    p.Mode = mode;
    p.FileName = fileName;
    p.Filter = "SLD|*.SLD|";
    p.OkText = "OK";
    p.CancelText = "Cancel";
    return p;
  }
  static void Type(TFileDialogState& s, const std::string& text) {
    for (char c : text) s.Key(static_cast<uint8_t>(c), 0);
  }
  static std::vector<std::string> Names(const TFileDialogState& s) {
    std::vector<std::string> names;
    for (const TFileEntry& e : s.Entries()) names.push_back(e.Folder ? "[" + e.Name + "]" : e.Name);
    return names;
  }
};

TEST_F(FileDialogTest, FoldersFirstThenFilesByNameWithoutCase) {
  const std::vector<TFileEntry> entries = ListFolderEntries(Path("drawings"), "*.sld");
  std::vector<std::string> names;
  for (const TFileEntry& e : entries) names.push_back(e.Folder ? "[" + e.Name + "]" : e.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"[alpha]", "[Signs]", "A.sld", "a.SLD", "b.SLD"}));
  EXPECT_EQ(ListFolderEntries(Path("drawings"), "*.pcx;*.DXF").back().Name, "c.dxf");
  EXPECT_TRUE(ListFolderEntries(Path("missing"), "*.*").empty());
}

TEST_F(FileDialogTest, TypedNamesGetTheFilterExtension) {
  for (const std::string typed : {"abc", "abc."}) {
    TFileDialogParams p = Params(kFileModeSave, Path("drawings"));
    TFileDialogState s(p);
    Type(s, typed);
    EXPECT_EQ(s.Key(13, 0), TDialogStep::Picked) << typed;
    EXPECT_EQ(p.FileName, Path("drawings") + "/abc.sld") << typed;
  }
  // Open mode: the file must exist.
  TFileDialogParams p = Params(kFileModeOpen, Path("drawings") + "/");
  TFileDialogState s(p);
  Type(s, "abc");
  EXPECT_EQ(s.Key(13, 0), TDialogStep::Continue);
  EXPECT_EQ(s.Missing(), Path("drawings") + "/abc.sld");
  EXPECT_FALSE(s.MissingIsFolder());
  EXPECT_EQ(s.TakeMissing(), Path("drawings") + "/abc.sld");
  EXPECT_EQ(s.Missing(), "");
  EXPECT_EQ(s.Key(27, 0), TDialogStep::Cancelled);
  // Save mode: a name in a folder that does not exist.
  TFileDialogParams q = Params(kFileModeSave, Path("drawings") + "/");
  TFileDialogState t(q);
  Type(t, "nofolder/abc");
  EXPECT_EQ(t.Key(13, 0), TDialogStep::Continue);
  EXPECT_EQ(t.Missing(), Path("drawings") + "/nofolder/");
  EXPECT_TRUE(t.MissingIsFolder());
}

// Enter on a typed name that does not exist: the box says so, and the
// dialog stays open for another name.
TEST_F(FileDialogTest, EnterOnAMissingNameSaysSoAndKeepsTheDialog) {
  testing::UseScriptedInput({});
  const uint32_t boxes = LastMessageBox().shownCount;
  for (uint8_t k : {'n', 'o', 's', 'u', 'c', 'h', '\r'}) PushKey(k);
  PushKey('\r');  // answers the box
  for (int i = 0; i < 6; ++i) PushKey(8);
  for (uint8_t k : {'b', '\r'}) PushKey(k);
  std::string name;
  SelectFileName(Path("drawings") + "/", ".SLD", 0, kFileModeOpen, name);
  EXPECT_EQ(LastMessageBox().shownCount, boxes + 1);
  EXPECT_EQ(LastMessageBox().text,
            Path("drawings") + "/nosuch.sld\r\nFile not found.\r\nCheck the name and try again.");
  EXPECT_EQ(name, Path("drawings") + "/b.SLD");
}

TEST_F(FileDialogTest, FoldersPatternsAndKeys) {
  // A folder with a pattern opens the folder with an empty name.
  TFileDialogParams p = Params(kFileModeOpen, Path("drawings") + "/*.sld");
  TFileDialogState s(p);
  EXPECT_EQ(s.Folder(), Path("drawings") + "/");
  EXPECT_EQ(s.Name(), "");
  EXPECT_EQ(Names(s).size(), 5u);
  // Type-ahead selects the first entry the typed text begins.
  Type(s, "B");
  EXPECT_EQ(s.Entries()[static_cast<size_t>(s.Selected())].Name, "b.SLD");
  s.Key(8, 0);  // Backspace takes the character back
  EXPECT_EQ(s.Name(), "");
  // Enter on a selected folder opens it; Backspace in an empty name goes up.
  s.Key(0, kHome);
  s.Key(0, kDown);
  EXPECT_EQ(s.Entries()[static_cast<size_t>(s.Selected())].Name, "Signs");
  EXPECT_EQ(s.Key(13, 0), TDialogStep::Continue);
  EXPECT_EQ(s.Folder(), Path("drawings/Signs") + "/");
  s.Key(8, 0);
  EXPECT_EQ(s.Folder(), Path("drawings") + "/");
  EXPECT_EQ(s.Entries()[static_cast<size_t>(s.Selected())].Name, "Signs");
  // A typed folder name opens that folder, whatever its case and with a
  // separator behind it.
  Type(s, "ALPHA/");
  EXPECT_EQ(s.Key(13, 0), TDialogStep::Continue);
  EXPECT_EQ(s.Folder(), Path("drawings/alpha") + "/");
  // Picking a file by the arrows.
  TFileDialogState t(p);
  t.Key(0, 79);  // End
  EXPECT_EQ(t.Name(), "b.SLD");
  EXPECT_EQ(t.Key(13, 0), TDialogStep::Picked);
  EXPECT_EQ(p.FileName, Path("drawings") + "/b.SLD");
}

TEST_F(FileDialogTest, OtherModesShowNothing) {
  TFileDialogParams p = Params(2, Path("drawings"));
  EXPECT_FALSE(RunFileDialog(p));
}

// The whole front end on the screen: the user types "b" and Enter.
TEST_F(FileDialogTest, SelectFileNameOpensADrawingThroughTheDialog) {
  testing::UseScriptedInput({});
  for (uint8_t k : {'b', '\r'}) PushKey(k);
  std::string name;
  SelectFileName(Path("drawings") + "/", ".SLD", 0, kFileModeOpen, name);
  EXPECT_EQ(name, Path("drawings") + "/b.SLD");
  EXPECT_EQ(FileDialogOpen, 0);
  EXPECT_EQ(fs::current_path().string() + "/", ProgramFolder);

  // Save: a typed name gets the extension, upper-cased by the kind check.
  for (uint8_t k : {'n', 'e', 'w', '\r'}) PushKey(k);
  SelectFileName(Path("drawings") + "/", ".SLD", 0, kFileModeSave, name);
  EXPECT_EQ(name, Path("drawings") + "/new.SLD");

  // Cancel (the rescue right click of the scripted input) gives an empty name.
  name = "kept";
  SelectFileName(Path("drawings") + "/", ".SLD", 0, kFileModeOpen, name);
  EXPECT_EQ(name, "");
}

// At every screen size from the smallest the dialog is made for, all of it
// stands on the screen and no two controls overlap.
TEST(FileDialogFrameTest, EveryControlStaysOnTheScreen) {
  const std::pair<int, int> sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 800},
                                       {1920, 1080}};
  for (const auto& [w, h] : sizes) {
    const TFileDialogFrame f = FileDialogFrame(int16_t(w - 1), int16_t(h - 1));
    auto onScreen = [&](const TButtonRec& b) {
      return b.X1 >= 0 && b.Y1 >= 0 && b.X1 < b.X2 && b.Y1 < b.Y2 && b.X2 < w && b.Y2 < h;
    };
    auto within = [&](const TButtonRec& b) {
      return b.X1 >= f.Window.X1 && b.X2 <= f.Window.X2 && b.Y1 >= f.Window.Y1 &&
             b.Y2 <= f.Window.Y2;
    };
    auto apart = [](const TButtonRec& a, const TButtonRec& b) {
      return a.X2 < b.X1 || b.X2 < a.X1 || a.Y2 < b.Y1 || b.Y2 < a.Y1;
    };
    EXPECT_TRUE(onScreen(f.Window)) << w << "x" << h;
    EXPECT_TRUE(within(f.List)) << w << "x" << h;
    EXPECT_GE(f.List.Y2 - f.List.Y1, 4 * 16) << w << "x" << h;
    for (size_t i = 0; i < f.Controls.size(); ++i) {
      EXPECT_TRUE(within(f.Controls[i])) << w << "x" << h << " control " << i;
      EXPECT_TRUE(apart(f.Controls[i], f.List)) << w << "x" << h << " control " << i;
      for (size_t j = i + 1; j < f.Controls.size(); ++j)
        EXPECT_TRUE(apart(f.Controls[i], f.Controls[j])) << w << "x" << h << " " << i << "/" << j;
    }
    EXPECT_LT(int{f.Ok.X2}, int{f.Cancel.X1}) << w << "x" << h;
  }
}

// The preview of a SOR program reads the program line by line; the Enter
// typed meanwhile stays the dialog's and opens the listed program.
TEST_F(FileDialogTest, EnterOpensASorProgramWhilePreviewed) {
  fs::create_directories(Path("sor"));
  std::string program = "PR MAIN\n";
  for (int i = 0; i < 300; ++i) program += "M 0 0\nD 10 " + std::to_string(i % 7) + "\n";
  WriteFile("sor/plate.sor", program + "END\n");
  testing::UseScriptedInput({});
  PushKey('\r');
  std::string name;
  SelectFileName(Path("sor") + "/", "", 20, kFileModeOpen, name);
  EXPECT_EQ(name, Path("sor") + "/plate.SOR");  // the kind's extension, upper-cased
  EXPECT_EQ(FileDialogOpen, 0);
}

// What the user sees: title, the list with the highlighted drawing, the
// name field holding its name.
TEST_F(FileDialogTest, DialogShowsListSelectionAndName) {
  platform::Framebuffer().Fill(0x00336699);
  platform::Surface shot;
  platform::UseBackend(std::make_unique<ShotThenCancel>(&shot));
  PushKey('b');
  TFileDialogParams p = Params(kFileModeOpen, Path("drawings") + "/");
  p.Title = "Open file";
  p.FileNameLabelText = "File name:";
  p.FileTypeLabelText = "File type:";
  p.LookInText = "Look in:";
  p.PreviewText = "Preview";
  p.NoteLabelText = "Note:";
  p.EditText = "Edit note";
  p.ProjectText = "Project";
  p.LibraryText = "Library";
  p.LibraryProc = [](const std::string&, const std::string&, std::string&) { return false; };
  p.PreviewEnabled = p.PreviewChecked = 1;
  p.PreviewExtensions = ".sld";
  int previews = 0;
  p.PreviewProc = [&](const TButtonRec& box, const std::string& path) {
    ++previews;
    EXPECT_EQ(path, Path("drawings") + "/b.SLD");
    EXPECT_EQ(int{box.X1}, 0);
    EXPECT_GT(int{box.X2}, 100);
  };
  EXPECT_FALSE(RunFileDialog(p));
  ASSERT_GT(previews, 0);
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/file_dialog.bmp");
  // The dialog stands centred across; its top is where the background ends.
  EXPECT_NE(shot.At(512, 300) & platform::kPixelMask, 0x00336699u);
  EXPECT_EQ(platform::Framebuffer().At(512, 300) & platform::kPixelMask, 0x00336699u);  // closed again
  int top = 0;
  while (top < shot.height && (shot.At(512, top) & platform::kPixelMask) == 0x00336699u) ++top;
  // The highlighted row is the fifth of the list: [alpha] [Signs] A.sld a.SLD b.SLD.
  const int listTop = top + 52 + 2;
  auto selectedRow = [&](int row) {
    return (shot.At(512 - 340 + 300, listTop + row * 16 + 8) & platform::kPixelMask) == 0x00A0C8F0u;  // light blue
  };
  EXPECT_TRUE(selectedRow(4));
  EXPECT_FALSE(selectedRow(3));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// A highlighted empty element file shows the error text in the preview pane;
// with the preview off the pane stays white.
TEST_F(FileDialogTest, EmptyElementFileShowsTheErrorInThePane) {
  WriteFile("drawings/empty.lg1", "");
  for (uint8_t checked : {1, 0}) {
    platform::Framebuffer().Fill(0x00336699);
    platform::Surface shot;
    platform::UseBackend(std::make_unique<ShotThenCancel>(&shot));
    TFileDialogParams p = Params(kFileModeOpen, Path("drawings/empty.lg1"));
    p.Filter = "LG1|*.lg1|";
    p.PreviewEnabled = 1;
    p.PreviewChecked = checked;
    EXPECT_FALSE(RunFileDialog(p));
    int top = 0;
    while (top < shot.height && (shot.At(512, top) & platform::kPixelMask) == 0x00336699u) ++top;
    // The pane starts 412 right of the dialog's left edge and 52 below its top.
    int dark = 0;
    for (int y = top + 52 + 35; y < top + 52 + 60; ++y)
      for (int x = 172 + 412 + 15; x < 172 + 412 + 100; ++x)
        if ((shot.At(x, y) & platform::kPixelMask) == 0) ++dark;
    if (checked) {
      EXPECT_GT(dark, 30);
    } else {
      EXPECT_EQ(dark, 0);
    }
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

// The three buttons under the note: the dialog stands centred, 680 x 440.
struct TNoteButtons {
  int y, edit, project, library;
};
TNoteButtons NoteButtons() {
  int16_t cx = 0, cy = 0;
  GetScreenCentre(cx, cy);
  const int x1 = cx - 340, y1 = cy - 220;
  return {y1 + 364, x1 + 453, x1 + 541, x1 + 629};
}

std::deque<platform::Message> ClickThenKeys(int x, int y, const std::string& typed) {
  std::deque<platform::Message> feed;
  testing::Click(feed, x, y);
  testing::AppendTyped(feed, typed);
  return feed;
}

void Append(std::deque<platform::Message>& feed, const std::deque<platform::Message>& more) {
  feed.insert(feed.end(), more.begin(), more.end());
}

// The project button opens the dialog again in the project folder, where the
// user picks a file; without a project folder the button does nothing.
TEST_F(FileDialogTest, ProjectButtonReopensInTheProjectFolder) {
  fs::create_directories(Path("PROJECT"));
  WriteFile("PROJECT/job.SLD", std::string(400, '\0'));
  const TNoteButtons b = NoteButtons();
  testing::UseScriptedInput(ClickThenKeys(b.project, b.y, "job.SLD\r"));
  TFileDialogParams p = Params(kFileModeOpen, Path("drawings") + "/");
  p.ProjectFolder = Path("PROJECT") + "/";
  EXPECT_TRUE(RunFileDialog(p));
  EXPECT_EQ(p.FileName, Path("PROJECT") + "/job.SLD");

  // A missing project folder: the click is lost, "b" picks from the drawings.
  testing::UseScriptedInput(ClickThenKeys(b.project, b.y, "b.SLD\r"));
  p = Params(kFileModeOpen, Path("drawings") + "/");
  p.ProjectFolder = Path("nowhere") + "/";
  EXPECT_TRUE(RunFileDialog(p));
  EXPECT_EQ(p.FileName, Path("drawings") + "/b.SLD");
}

// The library button hands the folder and the filter's pattern to the
// browser; no file from it reopens the dialog in the same folder, a file
// from it is the dialog's result.
TEST_F(FileDialogTest, LibraryButtonRunsTheBrowserAndReopens) {
  const TNoteButtons b = NoteButtons();
  std::deque<platform::Message> feed;
  testing::Click(feed, b.library, b.y);
  Append(feed, ClickThenKeys(b.library, b.y, ""));
  testing::UseScriptedInput(feed);
  TFileDialogParams p = Params(kFileModeOpen, Path("drawings/Signs"));
  std::vector<std::string> calls;
  p.LibraryProc = [&](const std::string& folder, const std::string& pattern, std::string& chosen) {
    calls.push_back(folder + " " + pattern);
    if (calls.size() == 1) return false;
    chosen = Path("drawings") + "/a.SLD";
    return true;
  };
  EXPECT_TRUE(RunFileDialog(p));
  EXPECT_EQ(p.FileName, Path("drawings") + "/a.SLD");
  const std::string expected = Path("drawings/Signs") + "/ *.sld";
  EXPECT_EQ(calls, (std::vector<std::string>{expected, expected}));

  // Without a browser the button does nothing; the dialog is cancelled.
  testing::UseScriptedInput(ClickThenKeys(b.library, b.y, "\x1b"));
  p.LibraryProc = nullptr;
  EXPECT_FALSE(RunFileDialog(p));
}

// Save with a note: the edit button opens the note editor; OK there changes
// the note that is stored with the chosen name, Cancel leaves it alone, and
// a cancelled dialog stores nothing.
TEST_F(FileDialogTest, EditButtonEditsTheNoteSavedWithTheFile) {
  const TNoteButtons b = NoteButtons();
  TFileNote note{};
  TextToNote("old", note);
  auto run = [&](const std::string& inEditor, const std::string& inDialog) {
    std::deque<platform::Message> feed = ClickThenKeys(b.edit, b.y, inEditor);
    testing::AppendTyped(feed, inDialog);
    testing::UseScriptedInput(feed);
    TFileDialogParams p = Params(kFileModeSave, Path("drawings") + "/");
    p.Note = &note;
    return RunFileDialog(p);
  };
  // Typed in the editor, Tab to OK and Enter; then a name and Enter.
  EXPECT_TRUE(run(" note\r2nd line\t\r", "x\r"));
  EXPECT_EQ(NoteToText(note), "old note\r\n2nd line\r\n\r\n");
  // Escape cancels the editor; the dialog saves the note as it was.
  EXPECT_TRUE(run("lost\x1b", "y\r"));
  EXPECT_EQ(NoteToText(note), "old note\r\n2nd line\r\n\r\n");
  // An edited note and a cancelled dialog: nothing stored.
  EXPECT_FALSE(run(" gone\t\r", "\x1b"));
  EXPECT_EQ(NoteToText(note), "old note\r\n2nd line\r\n\r\n");
  // Open mode: the button does nothing.
  testing::UseScriptedInput(ClickThenKeys(b.edit, b.y, "b\r"));
  TFileDialogParams p = Params(kFileModeOpen, Path("drawings") + "/");
  p.Note = &note;
  EXPECT_TRUE(RunFileDialog(p));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

// The previews as a user sees them: the open dialog with a file of each kind
// highlighted, its preview drawn in the pane.
namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

constexpr uint32_t kBackdrop = 0x00336699;

class PreviewPictureTest : public FileDialogTest {
 protected:
  void SetUp() override {
    FileDialogTest::SetUp();
    InitFontUnit();
    // The palette's ramp, as the screen layout builds it at start-up.
    BuildBasePalette();
    FacetToReliefHook = FacetPreviewHook;
    fs::create_directories(Path("files"));
  }
  void TearDown() override {
    FacetToReliefHook = nullptr;
    FreeFontData();
    ResetCurrentFont();
    FileDialogTest::TearDown();
  }
  // Opens the dialog on the file, keeps its picture and returns the number
  // of dark pixels in the preview pane.
  int Show(const std::string& name, const std::string& ext, const std::string& shotName) {
    platform::Framebuffer().Fill(kBackdrop);
    platform::Surface shot;
    platform::UseBackend(std::make_unique<testing::ShotThenCancel>(&shot));
    std::string chosen;
    SelectFileName(Path("files/" + name), ext, 0, kFileModeOpen, chosen);
    EXPECT_EQ(chosen, "");
    if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS"))
      platform::SaveSurfaceBmp(shot, std::string(dir) + "/" + shotName + ".bmp");
    int top = 0;
    while (top < shot.height && (shot.At(512, top) & platform::kPixelMask) == kBackdrop) ++top;
    // The pane starts 412 right of the dialog's left edge and 52 below its top.
    int dark = 0;
    for (int y = top + 52 + 30; y < top + 52 + 230; ++y)
      for (int x = 172 + 412 + 2; x < 172 + 412 + 250; ++x) {
        const uint32_t p = shot.At(x, y) & platform::kPixelMask;
        if (((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) < 3 * 160) ++dark;
      }
    return dark;
  }
};

TEST_F(PreviewPictureTest, DrawingWithTextAndLayerData) {
  testing::FontFixture font;
  font.widths['I'] = 300;
  font.widths['Z'] = 700;
  font.glyphs['I'] = testing::Compact(11, 100, 0) + testing::Compact(10, 100, 1000);
  font.glyphs['Z'] = testing::Compact(11, 0, 1000) + testing::Compact(10, 600, 1000) +
                     testing::Compact(10, 0, 0) + testing::Compact(10, 600, 0);
  font.Write(Path("FIX.ZZE"));
  TDrawingHeaderRec h = DefaultSignHeader();
  h.WorkArea.Min = {1, 0, 0};
  h.WorkArea.Max = {5, 120, 80};
  h.LineCount = 1;
  h.FormatVersion = 5;
  const TTextLineRec l = testing::FixtureTextLine("FIX", "ZIZI", 15, 15, 50);
  std::vector<TElementRec> layer = {{11, 5, 5, 0},  {10, 115, 5, 0}, {10, 115, 75, 0},
                                    {10, 5, 75, 0}, {10, 5, 5, 0},   {11, 15, 15, 0},
                                    {10, 105, 15, 0}};
  for (int i = 0; i <= 36; ++i)
    layer.push_back({uint8_t(i == 0 ? 11 : 10), float(90 + 10 * std::cos(i * 0.1745)),
                     float(45 + 10 * std::sin(i * 0.1745)), 0});
  h.SectionOffsets[0] = int32_t(sizeof h + sizeof l);
  h.SectionOffsets[1] = h.SectionOffsets[0] + int32_t(layer.size() * sizeof(TElementRec));
  WriteFile("files/plate.SLD",
            std::string(reinterpret_cast<const char*>(&h), sizeof h) +
                std::string(reinterpret_cast<const char*>(&l), sizeof l) +
                std::string(reinterpret_cast<const char*>(layer.data()),
                            layer.size() * sizeof(TElementRec)));
  EXPECT_GT(Show("plate.SLD", ".SLD", "preview_drawing"), 600);
}

TEST_F(PreviewPictureTest, StlModelAndRelief) {
  std::string stl = "solid roof\n";
  const float tris[][9] = {{0, 0, 0, 60, 0, 0, 30, 20, 15},
                           {60, 0, 0, 60, 40, 0, 30, 20, 15},
                           {60, 40, 0, 0, 40, 0, 30, 20, 15},
                           {0, 40, 0, 0, 0, 0, 30, 20, 15}};
  for (const auto& t : tris) {
    stl += "facet normal 0 0 1\nouter loop\n";
    for (int v = 0; v < 3; ++v)
      stl += "vertex " + std::to_string(t[3 * v]) + " " + std::to_string(t[3 * v + 1]) + " " +
             std::to_string(t[3 * v + 2]) + "\n";
    stl += "endloop\nendfacet\n";
  }
  WriteFile("files/roof.STL", stl + "endsolid roof\n");
  EXPECT_GT(Show("roof.STL", ".STL", "preview_stl"), 1000);

  TReliefHeader r{};
  FillReliefHeader(r, 120, 160, 0, 1000, 0.5f, 0.5f, 0.01f, 0, 0, 0, "dome");
  std::string relief(reinterpret_cast<const char*>(&r), sizeof r);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const double d = std::hypot(x - 80.0, y - 60.0);
      const int16_t v = int16_t(d < 55 ? 1000 * std::cos(d / 55 * 1.5708) : 0);
      relief.append(reinterpret_cast<const char*>(&v), 2);
    }
  WriteFile("files/dome.ZRL", relief);
  EXPECT_GT(Show("dome.ZRL", ".ZRL", "preview_relief"), 1000);
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn

// The file dialog as a new user meets it, run by the real program from an
// empty program folder at two screen sizes: File, Import, the full list,
// "Kuhlmann *.SOR", and the program picked from the dialog's list, once
// with Enter and once with a double click. The dialog shows its Open and
// Cancel buttons, and the program's rectangle reaches layer 0.
namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

using testing::Idle;

std::vector<TElementRec> RecordsOf(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<TElementRec> r(bytes.size() / sizeof(TElementRec));
  if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TElementRec));
  return r;
}

// Dark pixels (a caption's letters) inside the box.
int DarkPixels(const platform::Surface& s, const TButtonRec& b) {
  int n = 0;
  for (int y = b.Y1 + 2; y < b.Y2 - 1; ++y)
    for (int x = b.X1 + 2; x < b.X2 - 1; ++x) {
      const uint32_t p = s.At(x, y);
      n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 100 ? 1 : 0;
    }
  return n;
}

struct Case {
  const char* size;
  int width, height;
  int sorRowY;        // the "Kuhlmann *.SOR" row of the full import list
  bool doubleClick;   // else Enter
};

void OpenSorThroughTheDialog(const Case& c) {
  testing::ScriptedRun run(std::string("sor-dialog-") + c.size);
  // A rectangle behind 300 moves to its corner (one move is kept): the
  // preview reads long enough that a look for input at every line would
  // let the keys and clicks meant for the dialog pass.
  std::string program = "PR MAIN\n";
  for (int i = 0; i < 300; ++i) program += "M 5 5\n";
  std::ofstream(run.home / "PLATE.SOR") << program << "D 40 5\nD 40 25\nD 5 25\nD 5 5\nEND\n";
  // The dialog opens in the program folder: [BEISPIELE_TarvoRel], [icons],
  // [PROJECT], [ZMedia], then PLATE.SOR as the fifth row of the list.
  const TFileDialogFrame frame = FileDialogFrame(int16_t(c.width - 1), int16_t(c.height - 1));
  const std::string row = std::to_string((frame.List.X1 + frame.List.X2) / 2) + " " +
                          std::to_string(frame.List.Y1 + 2 + 4 * 16 + 8);
  const std::string shot = (run.base / "dialog.bmp").string();
  const std::string script =
      Idle(60) + "key Space\n" + Idle(10) + "key Esc\n" + Idle(10) +
      // File, Import, the full list, the SOR row.
      "click 15 10\n" + Idle(10) + "click 60 130\n" + Idle(20) + "click 185 199\n" + Idle(20) +
      "click 320 " + std::to_string(c.sorRowY) + "\n" + Idle(30) +
      // The program's row: selected and previewed, then opened.
      "click " + row + "\n" + Idle(20) + "snapshot " + shot + "\n" +
      (c.doubleClick ? "click " + row + "\n" : std::string("key Enter\n")) +
      // The import itself asks for Escape at every line.
      Idle(800) + "close\n";
  EXPECT_EQ(run.Run(script, c.size), 0) << c.size;

  platform::Surface s;
  ASSERT_EQ(platform::ReadBmpFile(shot, s), platform::BmpError::None) << c.size;
  EXPECT_GT(DarkPixels(s, frame.Ok), 20) << c.size << ": no Open button";
  EXPECT_GT(DarkPixels(s, frame.Cancel), 20) << c.size << ": no Cancel button";

  const std::vector<TElementRec> r = RecordsOf(run.home / "Layer0.TMP");
  const float corners[5][2] = {{5, 5}, {40, 5}, {40, 25}, {5, 25}, {5, 5}};
  ASSERT_EQ(r.size(), 5u) << c.size;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(int(r[i].Op), i == 0 ? int(kOpMove) : int(kOpDraw)) << c.size << " " << i;
    EXPECT_FLOAT_EQ(r[i].X, corners[i][0]) << c.size << " " << i;
    EXPECT_FLOAT_EQ(r[i].Y, corners[i][1]) << c.size << " " << i;
  }
}

TEST(FileDialogRun, EnterOpensTheListedSorProgramAt1024x768) {
  OpenSorThroughTheDialog({"1024x768", 1024, 768, 478, false});
}

TEST(FileDialogRun, ADoubleClickOpensTheListedSorProgramAt800x600) {
  OpenSorThroughTheDialog({"800x600", 800, 600, 458, true});
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
