// Project archives: the LHA writer read back by an outside LHA program, the
// refused archive entries, and the ".PRO" file saved and opened through the
// project commands.
#include "shell/projects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "drawing/drawing_commands.h"
#include "drawing/drawing_file_fixture.h"
#include "shell/lha_archive.h"
#include "support/run_program.h"
#include "ui/project_folder_panel.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;
using testing::Draw;
using testing::Move;
using testing::RecordBytes;

// Checks the archive code and the project commands by the files they leave in the fixture's
// folder. Binary makes repeatable pseudo-random content from a seed, and Archive builds archives
// in memory so that a test can cut or alter them at a chosen byte. The fixture creates PROJECT and
// stores the program folder as the dialogs' starting point. A test queues typed answers with Keys
// before it runs the command that asks for them, then compares the resulting files, the header
// bytes and the drawing in memory.
std::string Binary(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = char(seed >> 16);
  }
  return s;
}

// Entries are joined in the given order, and the one zero byte added at the end closes the
// archive, since LHA reads a header length of zero as the end.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out;
  for (const auto& [name, data] : entries) {
    const std::vector<uint8_t> e =
        LhaStoredEntry(name, std::vector<uint8_t>(data.begin(), data.end()), 0);
    out.append(e.begin(), e.end());
  }
  return out + '\0';
}

class ProjectsTest : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    fs::create_directories(Path("PROJECT"));
    // The project dialogs start in the program folder.
    uint8_t folder[256] = {};
    const std::string path = Path("");
    // The folder is stored with its length in byte 0 and its characters from byte 1, so the path
    // must fit in 255 bytes.
    folder[0] = uint8_t(path.size());
    std::memcpy(folder + 1, path.data(), path.size());
    WriteSection(kLastProjectFolderSection, folder, sizeof folder);
  }
  // Typed answers, each taken up once the program has waited for input
  // (counted from this feed on, whatever earlier tests polled).
  void Keys(const std::string& keys) {
    // Keys left over from an earlier step would otherwise be taken as the first answer.
    ClearKeyQueue();
    std::deque<platform::Message> feed;
    testing::AppendTyped(feed, keys);
    testing::UseInput(std::make_unique<testing::PacedInput>(
        testing::AsSteps(std::move(feed)), testing::Pacing(false, true, 20000)));
  }
  std::vector<std::string> ProjectFiles() const { return ProjectFolderNames(); }
};

TEST_F(ProjectsTest, WrittenArchiveIsListedTestedAndExtractedByLhasa) {
  // A character list instead of a string literal, so that sizeof gives 9 and no closing zero
  // enters the checksum.
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(LhaCrc16(check, sizeof check), 0xBB3D);  // the published check value

  fs::create_directories(Path("src"));
  // 70000 needs more than 16 bits: a size field cut to two bytes would hold 4464, and the outside
  // program would not give the file back whole.
  const std::string drawing = Binary(70000, 1), relief = Binary(255, 2);
  WriteFile("src/_Project.SLD", drawing);
  WriteFile("src/relief.ZRL", relief);
  WriteFile("src/empty.TXT", "");
  // The archive is written into the very folder being packed; the listing below checks that it did
  // not take itself in.
  ASSERT_EQ(PackFolder(Path("src"), Path("src/ERG.LZH")), kArchiverOk);

  std::string out;
  ASSERT_EQ(testing::RunProgram({"lha", "l", Path("src/ERG.LZH")}, out), 0) << out;
  EXPECT_NE(out.find("_Project.SLD"), std::string::npos) << out;
  EXPECT_NE(out.find("relief.ZRL"), std::string::npos) << out;
  EXPECT_EQ(out.find("ERG.LZH"), std::string::npos) << out;
  ASSERT_EQ(testing::RunProgram({"lha", "t", Path("src/ERG.LZH")}, out), 0) << out;
  fs::create_directories(Path("out"));
  // The w= option names the folder to extract to, so the comparison below reads extracted copies
  // and not the originals in src.
  ASSERT_EQ(testing::RunProgram({"lha", "xw=" + Path("out"), Path("src/ERG.LZH")}, out), 0)
      << out;
  EXPECT_EQ(ReadFile("out/_Project.SLD"), drawing);
  EXPECT_EQ(ReadFile("out/relief.ZRL"), relief);
  EXPECT_TRUE(Exists("out/empty.TXT"));

  // Our reader takes back what we wrote.
  ASSERT_EQ(UnpackArchive(Path("src/ERG.LZH"), Path("back")), kArchiverOk);
  EXPECT_EQ(ReadFile("back/_Project.SLD"), drawing);
  EXPECT_EQ(ReadFile("back/relief.ZRL"), relief);
}

TEST_F(ProjectsTest, UnsafeOrDamagedArchivesAreRefused) {
  struct Case {
    const char* name;
    int32_t result;
  };
  // The refused names climb out at once, start at the root, climb out after first going down, or
  // carry a drive letter. The plain subfolder name has to stay last, because the check after the
  // loop reads what that round unpacked.
  for (const Case& c : {Case{"../evil", kArchiverUnsafeEntry}, Case{"/tmp/evil", kArchiverUnsafeEntry},
                        Case{"a/../../evil", kArchiverUnsafeEntry}, Case{"C:evil", kArchiverUnsafeEntry},
                        Case{"sub/ok.txt", kArchiverOk}}) {
    SCOPED_TRACE(c.name);
    // Starting without x keeps the files of one round from deciding the checks of the next.
    fs::remove_all(Path("x"));
    WriteFile("a.lzh", Archive({{"good.txt", "g"}, {c.name, "bad"}}));
    EXPECT_EQ(UnpackArchive(Path("a.lzh"), Path("x/y")), c.result);
    // The target is x/y, so both ../evil and a/../../evil would land at x/evil if they were
    // followed.
    EXPECT_FALSE(Exists("x/evil"));
    EXPECT_FALSE(Exists("evil"));
  }
  EXPECT_EQ(ReadFile("x/y/sub/ok.txt"), "bad");
  // Cut inside the data of its entry, or no archive at all.
  const std::string whole = Archive({{"big.bin", Binary(5000, 3)}});
  WriteFile("cut.lzh", whole.substr(0, 3000));
  EXPECT_EQ(UnpackArchive(Path("cut.lzh"), Path("c")), kArchiverDamaged);
  std::string flipped = whole;
  // XOR with 0x55 is sure to change the byte, and the length stays the same, so the entry looks
  // complete and only its checksum can give the damage away.
  flipped[4000] ^= 0x55;
  WriteFile("crc.lzh", flipped);
  EXPECT_EQ(UnpackArchive(Path("crc.lzh"), Path("d")), kArchiverDamaged);
  WriteFile("junk.lzh", "this is no archive at all");
  EXPECT_EQ(UnpackArchive(Path("junk.lzh"), Path("e")), kArchiverDamaged);
  EXPECT_EQ(RunArchiverArgs({"Q", "a", "b"}), kArchiverBadCommand);
}

TEST_F(ProjectsTest, SavedProjectOpensInAFreshFolderByteIdentical) {
  // An unnamed drawing is saved as the project drawing before archiving.
  PutLayer(0, {Move(1, 1), Draw(5, 5)});
  SetCurrentDrawingName("");
  const std::string relief = Binary(3000, 7);
  WriteFile("PROJECT/relief.ZRL", relief);
  // The empty third note checks that a blank note keeps its place and the fourth does not move up.
  const std::array<std::string, 4> notes = {"Door sign", "oak, 20 mm", "", "Mrs Smith"};
  for (int i = 0; i < 4; ++i) {
    // Each note is kept as a length byte followed by its characters, with no closing zero.
    SignHeader.Notes[i][0] = uint8_t(notes[size_t(i)].size());
    std::memcpy(&SignHeader.Notes[i][1], notes[size_t(i)].data(), notes[size_t(i)].size());
  }
  Keys("x.PRO\r");
  SaveProjectArchive();
  ASSERT_TRUE(Exists("x.PRO"));
  EXPECT_FALSE(Exists("PROJECT/ERG.LZH"));
  const std::string drawing = ReadFile("PROJECT/_Project.SLD");
  ASSERT_FALSE(drawing.empty());

  const std::string pro = ReadFile("x.PRO");
  // The checks below cut pieces out by position, and substr throws when it starts beyond the end,
  // so a file that is too short stops the test here.
  ASSERT_GT(pro.size(), kProjectHeaderBytes);
  // The header holds the version in bytes 0 and 1, low byte first, a title line in bytes 2 to 79
  // and the notes in bytes 80 to 279. The explicit length 2 is needed because a string built from
  // the bare literal would end at its zero byte.
  EXPECT_EQ(pro.substr(0, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(pro.substr(2, 18), " Vornek-Project \r\n");
  EXPECT_EQ(pro.substr(78, 2), "\r\n");
  // The notes are joined by CR LF with none after the last. Here that gives 9+2+10+2+0+2+9 = 34
  // characters, followed by 166 blanks up to 200.
  std::string block = "Door sign\r\noak, 20 mm\r\n\r\nMrs Smith";
  block.resize(200, ' ');
  EXPECT_EQ(pro.substr(80, 200), block);
  // What follows the header must be a complete archive by itself, which the outside program
  // confirms.
  WriteFile("part.lzh", pro.substr(kProjectHeaderBytes));
  std::string out;
  ASSERT_EQ(testing::RunProgram({"lha", "l", Path("part.lzh")}, out), 0) << out;
  EXPECT_NE(out.find("_Project.SLD"), std::string::npos) << out;
  EXPECT_NE(out.find("relief.ZRL"), std::string::npos) << out;

  // A fresh folder and a fresh drawing: opening restores both files.
  fs::remove_all(Path("PROJECT"));
  fs::create_directories(Path("PROJECT"));
  PutLayer(0, {});
  // With the notes cleared, the text checked at the end can only have come from the opened file.
  std::memset(SignHeader.Notes, 0, sizeof SignHeader.Notes);
  Keys("x.PRO\r");
  OpenProject();
  EXPECT_EQ(ReadFile("PROJECT/_Project.SLD"), drawing);
  EXPECT_EQ(ReadFile("PROJECT/relief.ZRL"), relief);
  // Unpacking alone would satisfy the file checks; this one shows that the drawing was also loaded
  // into memory.
  EXPECT_EQ(Layer(0), RecordBytes({Move(1, 1), Draw(5, 5)}));
  EXPECT_EQ(CurrentDrawingName(), Path("PROJECT/_Project.SLD"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(&SignHeader.Notes[3][1]), SignHeader.Notes[3][0]),
            "Mrs Smith");
}

TEST_F(ProjectsTest, RefusedProjectFilesLeaveTheProjectFolderAsItWas) {
  WriteFile("PROJECT/keep.SLD", "old drawing");
  // This is the header without its two version bytes, which each case puts in front itself.
  const std::string header = ProjectTitleLine() + ProjectNoteBlock({"n", "", "", ""});
  const std::string good = Archive({{"new.SLD", "new"}});
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The damaged case drops the closing zero and the last two data bytes, so one of the three bytes
  // of "new" is left. In the last case a good entry comes before the refused one, so new.SLD would
  // show up in PROJECT if entries were put there as they are read.
  const Case cases[] = {
      {"version 3", std::string("\x03\x00", 2) + header + good},
      {"shorter than its header", std::string("\x02\x00", 2) + header.substr(0, 100)},
      {"damaged archive", std::string("\x02\x00", 2) + header + good.substr(0, good.size() - 3)},
      {"entry ../evil", std::string("\x02\x00", 2) + header +
                            Archive({{"new.SLD", "new"}, {"../evil", "x"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("bad.PRO", c.bytes);
    EXPECT_FALSE(Answering([&] { return UnpackProjectFile(Path("bad.PRO")); }));
    // The old content must be there alone: a refused file may neither add to the folder nor empty
    // it.
    EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"keep.SLD"});
    EXPECT_EQ(ReadFile("PROJECT/keep.SLD"), "old drawing");
    EXPECT_FALSE(Exists("evil"));
    EXPECT_FALSE(Exists("ERG.LZH"));
    EXPECT_FALSE(Exists("PROJECT.new"));
  }
  // Version 1 has no header: the archive follows at once, the notes stay.
  SignHeader.Notes[0][0] = 1;
  SignHeader.Notes[0][1] = 'k';
  WriteFile("v1.PRO", std::string("\x01\x00", 2) + good);
  ASSERT_TRUE(Answering([&] { return UnpackProjectFile(Path("v1.PRO")); }));
  // keep.SLD is gone: a project that unpacks well replaces the content of the folder and is not
  // mixed into it.
  EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"new.SLD"});
  EXPECT_EQ(SignHeader.Notes[0][1], 'k');
}

TEST_F(ProjectsTest, NamesNotesAndSingleDrawingSearch) {
  EXPECT_EQ(DosUmlautsToAnsi("M\x81ller\x84\xE1.SLD"), "M\xFCller\xE4\xDF.SLD");
  // The literal is split because a hex escape takes in every hex digit that follows, and the
  // letter e is one.
  WriteFile("PROJECT/Gr\x94\xE1" "e.SLD", "a");
  FixUmlautNames(Path("PROJECT"));
  EXPECT_TRUE(Exists("PROJECT/Gr\xF6\xDF" "e.SLD"));

  // CR LF and a lone CR both end a note, and the 60 characters of the fourth are cut to 50.
  const auto notes = ParseProjectNotes(std::string("one\r\ntwo\rthree\r\n") + std::string(60, 'x'));
  EXPECT_EQ(notes[0], "one");
  EXPECT_EQ(notes[1], "two");
  EXPECT_EQ(notes[2], "three");
  EXPECT_EQ(notes[3], std::string(50, 'x'));

  std::string name;
  // Only the renamed drawing matches here; the second file then raises the count to 2, which tells
  // a sole match from a choice of several.
  EXPECT_EQ(FindSingleFile(Path("PROJECT/*.SLD"), name), 1);
  WriteFile("PROJECT/b.SLD", "b");
  EXPECT_EQ(FindSingleFile(Path("PROJECT/*.SLD"), name), 2);
  EXPECT_EQ(FindSingleFile(Path("PROJECT/*.PRO"), name), 0);
}

TEST_F(ProjectsTest, NewProjectWithAnEmptyFolderClearsNothing) {
  WriteFile("RELAR0.TMR", "relief");
  // The counter runs on through the whole program, so the test compares it with its value just
  // before the command.
  const uint32_t shown = LastMessageBox().shownCount;
  ClearKeyQueue();
  NewProject();
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(ReadFile("RELAR0.TMR"), "relief");
  EXPECT_TRUE(ProjectFiles().empty());
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
