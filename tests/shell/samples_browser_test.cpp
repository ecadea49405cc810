// The samples browser: the list format, the pages of six, and downloads
// from a server on the loopback address that leave no partial files.
#include "shell/samples_browser.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "drawing/drawing_commands.h"
#include "drawing/drawing_file_fixture.h"
#include "foundation/platform_helpers.h"
#include "support/local_http_server.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// Checks how the samples browser reads its list, pages through it and fetches files, using a small
// HTTP server inside the test. The fixture stores the server's address as the samples address and
// creates the local folder for downloads. Tests set the server's answers first, then reload the
// list or ask for a file, and finally compare the browser state, the files in the folder and the
// requests the server saw.
TEST(SampleListTest, LinesGiveNameSizeAndDescription) {
  struct Case {
    const char* line;
    const char* name;
    int32_t size;
    const char* description;
  };
  // A size that is missing, is not a plain number or does not fit in 32 bits becomes -1, while
  // name and description are still used. The semicolon separates only when a blank follows it, so
  // in the last case the whole line is the name.
  const Case cases[] = {
      {"Logo.SLD #2048; Round logo", "Logo.SLD", 2048, "Round logo"},
      {"Plain.SLD", "Plain.SLD", -1, ""},
      {"NoSize.ZRP; relief only", "NoSize.ZRP", -1, "relief only"},
      {"Bad.SLD #12x; broken size", "Bad.SLD", -1, "broken size"},
      {"Huge.SLD #99999999999; too big", "Huge.SLD", -1, "too big"},
      {"Semi.SLD #5;no blank", "Semi.SLD #5;no blank", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TSampleEntry e = ParseSampleLine(c.line);
    EXPECT_EQ(e.Name, c.name);
    EXPECT_EQ(e.Size, c.size);
    EXPECT_EQ(e.Description, c.description);
  }
  // The unit is 1000 bytes, not 1024: 123456 gives 123.5, where 1024 would give 120.6. 2048 alone
  // would not show the difference.
  EXPECT_EQ(SampleSizeText(2048), "2.0kB");
  EXPECT_EQ(SampleSizeText(123456), "123.5kB");

  // Separators of either kind, a drive letter and two dots in a row anywhere are refused, even in
  // a..b, which leads nowhere; a blank is allowed.
  for (const char* bad : {"", "..", "../x.SLD", "a/b.SLD", "a\\b.SLD", "C:x.SLD", "a..b"})
    EXPECT_FALSE(SafeSampleName(bad)) << bad;
  EXPECT_TRUE(SafeSampleName("Logo 2.SLD"));
}

class SamplesTest : public testing::DrawingFileFixture {
 protected:
  void SetUp() override {
    DrawingFileFixture::SetUp();
    ASSERT_TRUE(WriteStoreValue(kStoreSamplesAddress, server.Url("/Muster")));
    fs::create_directories(SamplesFolder());
  }
  std::vector<std::string> SampleFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(SamplesFolder())) names.push_back(e.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::LocalHttpServer server;
};

TEST_F(SamplesTest, ListFileLinesAndPagesOfSix) {
  // The lines end in CR LF, a lone CR or a lone LF, and the blank line yields no entry, which
  // leaves eight. The 300 characters are there to be cut to the longest line allowed.
  std::string list = "A.SLD #1000; first\r\n\r\nB.SLD\rC.SLD #3; third\n" + std::string(300, 'x') +
                     "\nD.SLD\nE.SLD\nF.SLD\nG.SLD";
  server.Set("/Muster/MusterListe_de.txt", list);
  TSamplesBrowserState s;
  s.Reload();
  ASSERT_TRUE(s.ListLoaded);
  ASSERT_EQ(s.Entries.size(), 8u);
  EXPECT_EQ(s.Entries[1].Name, "B.SLD");
  EXPECT_EQ(s.Entries[2].Description, "third");
  EXPECT_EQ(s.Entries[3].Name.size(), kSampleLineLength);
  // Seven entries: one further position, which shows 4 to 7 and two empty panels.
  s.Entries.erase(s.Entries.begin() + 3);
  ASSERT_EQ(s.Entries.size(), 7u);
  EXPECT_EQ(s.ScrollMax(), 1);
  s.Scroll(1);
  // One scroll step moves by three entries, half a page. Panel p then shows Entries[First + p -
  // 1], so panel 4 shows index 6, the last of the seven, and panel 5 has nothing to show.
  EXPECT_EQ(s.First, 3);
  EXPECT_EQ(s.PanelEntry(1)->Name, "D.SLD");
  EXPECT_EQ(s.PanelEntry(4)->Name, "G.SLD");
  EXPECT_EQ(s.PanelEntry(5), nullptr);
  EXPECT_EQ(s.PanelEntry(6), nullptr);
  EXPECT_FALSE(s.SelectPanel(5));
  EXPECT_EQ(s.SelectedEntry(), nullptr);
  ASSERT_TRUE(s.SelectPanel(2));
  // Selected counts entries from 1, not panels: panel 2 with First at 3 is entry 5, found at index
  // 4.
  EXPECT_EQ(s.Selected, 5);
  EXPECT_EQ(s.SelectedEntry()->Name, "E.SLD");
  s.Entries.resize(6);
  // Six entries fill one page exactly, and the maximum is then -1, not 0.
  EXPECT_EQ(s.ScrollMax(), -1);

  // A list that cannot be fetched leaves the browser empty, whatever an
  // earlier run left in the folder.
  server.Set("/Muster/MusterListe_de.txt", testing::LocalHttpServer::Route{500, "down", -1});
  s.Reload();
  EXPECT_FALSE(s.ListLoaded);
  EXPECT_TRUE(s.Entries.empty());
}

TEST_F(SamplesTest, OnlyWholeDownloadsLeaveAFile) {
  const std::string body(5000, 's');
  server.Set("/Muster/Good.SLD", body);
  // This answer stops after 1000 of the 5000 bytes, so the status of 200 alone does not prove a
  // whole file.
  server.Set("/Muster/Cut.SLD", testing::LocalHttpServer::Route{200, body.substr(0, 1000), 5000});
  ASSERT_TRUE(Answering([&] { return EnsureSampleDownload("Good.SLD", 5000); }));
  EXPECT_EQ(ReadFile("Muster/Good.SLD"), body);
  // Cached: asked for once only.
  ASSERT_TRUE(EnsureSampleDownload("Good.SLD", 5000));
  const std::vector<std::string> requests = server.Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/Muster/Good.SLD"), 1);

  EXPECT_FALSE(Answering([&] { return EnsureSampleDownload("Missing.SLD", 10); }));  // 404
  EXPECT_FALSE(Answering([&] { return EnsureSampleDownload("Cut.SLD", 5000); }));
  EXPECT_FALSE(EnsureSampleFile("Missing.jpg"));
  EXPECT_EQ(SampleFiles(), std::vector<std::string>{"Good.SLD"});
  // A failed sample is not opened.
  EXPECT_FALSE(OpenSample("Missing.SLD"));

  // Names that are no bare file names are never asked for.
  const size_t asked = server.Requests().size();
  // The request count is compared as well as the result, since a refusal after asking the server
  // would also return false.
  EXPECT_FALSE(EnsureSampleFile("../evil.SLD"));
  EXPECT_EQ(server.Requests().size(), asked);
  EXPECT_FALSE(Exists("evil.SLD"));

  // Without an address nothing is fetched.
  ASSERT_TRUE(WriteStoreValue(kStoreSamplesAddress, ""));
  EXPECT_EQ(SamplesBaseAddress(), "");
  EXPECT_FALSE(EnsureSampleFile("Other.SLD"));
  EXPECT_EQ(server.Requests().size(), asked);
}

TEST_F(SamplesTest, DownloadedDrawingOpensAsTheDrawing) {
  PutLayer(0, {testing::Move(1, 1), testing::Draw(7, 7)});
  ClearKeyQueue();
  for (char c : std::string("s\r")) PushKey(uint8_t(c));
  ASSERT_TRUE(SaveDrawing(1));
  server.Set("/Muster/s.SLD", ReadFile("s.SLD"));
  // The layer is emptied, so the records compared at the end must come from the downloaded copy.
  PutLayer(0, {});
  // A size of -1 is what the list gives for a sample without a usable size; the download must work
  // without one to compare with.
  ASSERT_TRUE(Answering([&] { return EnsureSampleDownload("s.SLD", -1); }));
  ASSERT_TRUE(Answering([&] { return OpenSample("s.SLD"); }));
  EXPECT_EQ(Layer(0), testing::RecordBytes({testing::Move(1, 1), testing::Draw(7, 7)}));
  // The program folder also holds the s.SLD saved above; the name shows that the copy in the
  // samples folder was opened.
  EXPECT_EQ(CurrentDrawingName(), Path("Muster/s.SLD"));
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
