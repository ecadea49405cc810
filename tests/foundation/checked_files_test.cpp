/*
 * Exercises the checked file layer on real files in a temporary program folder, from opening and
 * block transfers to text lines, renaming and the session log. A low-level operation leaves its
 * result in LastIOResult; the checked call that follows takes it, clears it, writes log lines to
 * MENUREC.TXT and sets a code of its own in PendingErrorCode. These three shared places are what
 * the tests mostly look at, next to the bytes on disk. Because the log is usually compared as a
 * whole, loops delete it and clear the pending code before the next case. The last two tests cover
 * reporting a result with and without a window.
 */
#include "foundation/checked_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/headless_window.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

// The base class supplies the folder and the helpers Path, WriteFile, ReadFile, Exists and Log;
// this class adds only the opening of text files.
class CheckedFilesTest : public zarn::testing::TempProgramFolder {
 protected:
  // Opens an existing file for text reading.
  void OpenText(TFileVar& f, const std::string& name, const std::string& bytes) {
    // The file is written anew on each call, so one name can serve a whole table of cases. A
    // failed ASSERT_TRUE here leaves only this helper, and the calling test runs on.
    WriteFile(name, bytes);
    Assign(f, name);
    ASSERT_TRUE(ResetTX(f));
  }
};

// --- Opening, failures and their log lines ----------------------------------

TEST_F(CheckedFilesTest, ResetOfMissingFileLogsTwoLinesAndLeavesCode1001) {
  // Both modes must fail alike: two log lines, the first with the low-level result 2, the second
  // with the call and the file name. The old log has to go first, since Log() is compared in full.
  for (uint8_t mode : {0, 2}) {
    fs::remove(Path("MENUREC.TXT"));
    PendingErrorCode = 0;
    TFileVar f;
    Assign(f, "NOPE.DAT");
    Reset(f, 1, mode);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(PendingErrorCode, 1001);
    // The mode passed to Reset holds for that call alone; FileMode is back at 2 even after a
    // failed open with mode 0.
    EXPECT_EQ(FileMode, 2);
    EXPECT_EQ(LastIOResult, 0);
    EXPECT_EQ(Log(), "#0000 : IOResult 2\r\n#0000 : \" -> Reset() \"NOPE.DAT\"\r\n");
  }
}

TEST_F(CheckedFilesTest, ResetInAMissingFolderIsPathNotFound) {
  TFileVar f;
  Assign(f, "NoSuchFolder\\X.DAT");
  // A missing folder gives result 3 where a missing file gives 2. The pending code 1001 is the
  // same for both, so only the log tells them apart.
  Reset(f, 1, 2);
  EXPECT_EQ(PendingErrorCode, 1001);
  EXPECT_NE(Log().find("IOResult 3\r\n"), std::string::npos);
}

TEST_F(CheckedFilesTest, ResetWithAnUnknownFileModeFailsAndRestoresTheMode) {
  WriteFile("A.DAT", "abc");
  TFileVar f;
  Assign(f, "A.DAT");
  // The file exists, so the failure can come only from the mode 7, reported as result 12.
  Reset(f, 1, 7);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(PendingErrorCode, 1001);
  EXPECT_EQ(FileMode, 2);
  EXPECT_NE(Log().find("IOResult 12\r\n"), std::string::npos);
}

TEST_F(CheckedFilesTest, AssignWithEmptyNameLogsLeerAndStaysUnassigned) {
  TFileVar f;
  Assign(f, "");
  EXPECT_FALSE(f.IsAssigned());
  EXPECT_EQ(PendingErrorCode, 1007);
  EXPECT_EQ(Log(), "#0000 : Assign(\"leer\")\r\n");
  // An unassigned variable cannot be opened.
  PendingErrorCode = 0;
  // The code has to be cleared first; otherwise 1007 from Assign would still be pending and could
  // not be told from the code that Reset sets.
  Reset(f, 1, 2);
  EXPECT_EQ(PendingErrorCode, 1001);
}

// The variable is assigned but not opened, so the low-level result is 103 in all cases. Position
// calls end in 1010, block transfers in 1011, Close in 1004 and ReadLn in 1007.
TEST_F(CheckedFilesTest, OperationsOnAClosedFileSetTheirCodes) {
  struct Case {
    const char* what;
    void (*run)(TFileVar&);
    int32_t code;
    const char* logText;
  } cases[] = {
      {"Close", [](TFileVar& f) { Close(f); }, 1004, "\" -> Close()"},
      {"FilePos", [](TFileVar& f) { EXPECT_EQ(FilePos(f), 0); }, 1010, "\" -> FilePos()"},
      {"FileSize", [](TFileVar& f) { EXPECT_EQ(FileSize(f), 0); }, 1010, "\" -> FileSize()"},
      {"Seek", [](TFileVar& f) { Seek(f, 3); }, 1010, "\" -> Seek()"},
      {"Truncate", [](TFileVar& f) { Truncate(f); }, 1010, "\" -> Truncate()"},
      {"BlockRead",
       [](TFileVar& f) {
         char b[4];
         // The count starts at 9 so that the 0 afterwards proves the failed read wrote it. The
         // other output arguments in this table are preloaded for the same reason.
         uint16_t n = 9;
         EXPECT_EQ(BlockRead(f, b, 4, n), 0);
         EXPECT_EQ(n, 0);
       },
       1011, "\" -> BlockRead()"},
      {"BlockWrL",
       [](TFileVar& f) {
         uint32_t n = 9;
         BlockWrL(f, "abcd", 4, n);
         EXPECT_EQ(n, 0u);
       },
       1011, "\" -> BlockWrL()"},
      {"ReadLn",
       [](TFileVar& f) {
         std::string s = "old";
         ReadLn(f, s, 255);
         EXPECT_EQ(s, "");
       },
       1007, "\" -> ReadLn()"},
  };
  for (const Case& c : cases) {
    fs::remove(Path("MENUREC.TXT"));
    PendingErrorCode = 0;
    TFileVar f;
    Assign(f, "X.DAT");
    c.run(f);
    EXPECT_EQ(PendingErrorCode, c.code) << c.what;
    EXPECT_EQ(Log(), std::string("#0000 : IOResult 103\r\n#0000 : ") + c.logText + "\r\n") << c.what;
  }
}

TEST_F(CheckedFilesTest, ANegativeSeekFails) {
  WriteFile("A.DAT", std::string(100, 'x'));
  TFileVar f;
  Assign(f, "A.DAT");
  Reset(f, 10, 0);
  // The file is open here, so the result is 131 for the position below zero and not 103 as for a
  // closed file.
  Seek(f, -1);
  EXPECT_EQ(PendingErrorCode, 1010);
  EXPECT_NE(Log().find("IOResult 131\r\n#0000 : \" -> Seek()\r\n"), std::string::npos);
}

TEST_F(CheckedFilesTest, AStaleIOResultIsReportedByTheNextCheckedCall) {
  WriteFile("A.DAT", "abc");
  TFileVar f;
  Assign(f, "A.DAT");
  // LastIOResult is shared by all files. The 103 left here makes the next Reset set 1001 although
  // its own open succeeds, so whoever uses an unchecked call must take its result before the next
  // checked one.
  unchecked::Seek(f, 0);  // not open: leaves 103
  EXPECT_EQ(LastIOResult, 103);
  Reset(f, 1, 0);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(PendingErrorCode, 1001);
  EXPECT_EQ(LastIOResult, 0);
}

// --- Block transfers in records ----------------------------------------------

TEST_F(CheckedFilesTest, BlockReadReturnsTheRecordsThereAre) {
  WriteFile("REC.DAT", std::string(120 * 13, 'r'));
  // Room for the full request of 5000 records of 13 bytes, although the file holds only 120 of
  // them (1560 bytes). Asking for more than there is counts as a short read, not as an error.
  std::vector<uint8_t> buffer(5000 * 13);
  TFileVar f;
  Assign(f, "REC.DAT");
  Reset(f, 13, 0);
  EXPECT_EQ(FileSize(f), 120);
  uint16_t n = 0;
  EXPECT_EQ(BlockRead(f, buffer.data(), 5000, n), 120);
  EXPECT_EQ(n, 120);
  EXPECT_EQ(FilePos(f), 120);
  // At the end a further read gives 0 records and no error.
  Seek(f, 0);
  uint32_t m = 0;
  EXPECT_EQ(BlockRdL(f, buffer.data(), 5000, m), 120u);
  EXPECT_EQ(BlockRdL(f, buffer.data(), 5000, m), 0u);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_FALSE(Exists("MENUREC.TXT"));
}

TEST_F(CheckedFilesTest, AShortFileHoldsOnlyItsWholeRecords) {
  WriteFile("SHORT.DAT", std::string(20, 's'));  // one record of 13 and 7 bytes
  TFileVar f;
  Assign(f, "SHORT.DAT");
  Reset(f, 13, 0);
  EXPECT_EQ(FileSize(f), 1);
  std::vector<uint8_t> buffer(5 * 13);
  uint16_t n = 0;
  EXPECT_EQ(BlockRead(f, buffer.data(), 5, n), 1);
  // The end is reported although the last 7 bytes fill no record. A loop that reads whole records
  // until Eof therefore stops here.
  EXPECT_TRUE(Eof(f));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CheckedFilesTest, WritePositionSizeAndTruncateCountRecords) {
  TFileVar f;
  Assign(f, "OUT.DAT");
  Rewrite(f, 4);
  uint16_t n = 0;
  EXPECT_EQ(BlockWrite(f, "aaaabbbbccccdddd", 4, n), 4);
  EXPECT_EQ(FileSize(f), 4);
  EXPECT_EQ(FilePos(f), 4);
  // Record 1 starts at byte 4. Writing one record there moves the position to 2, and Truncate cuts
  // at that position: 2 records, 8 bytes, "aaaaXXXX".
  Seek(f, 1);
  uint32_t m = 0;
  EXPECT_EQ(BlockWrL(f, "XXXX", 1, m), 1u);
  Truncate(f);
  EXPECT_EQ(FileSize(f), 2);
  Close(f);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile("OUT.DAT"), "aaaaXXXX");
}

TEST_F(CheckedFilesTest, PositionalTransfersLeaveTheFilePosition) {
  TFileVar f;
  Assign(f, "AT.DAT");
  Rewrite(f, 2);
  uint16_t n = 0;
  EXPECT_EQ(BlockWrite(f, "aabbccdd", 4, n), 4);
  // Record 1 is byte 2, so "XXYY" replaces "bbcc". The position stays at 4, where the ordinary
  // write before it ended.
  EXPECT_EQ(BlockWriteAt(f, 1, "XXYY", 2, n), 2);
  EXPECT_EQ(FilePos(f), 4);
  Close(f);
  EXPECT_EQ(ReadFile("AT.DAT"), "aaXXYYdd");
  Reset(f, 2, 0);
  Seek(f, 3);
  char got[8] = {};
  EXPECT_EQ(BlockReadAt(f, 2, got, 4, n), 2);  // two records are left from record 2
  EXPECT_EQ(std::string(got, 4), "YYdd");
  EXPECT_EQ(FilePos(f), 3);
  EXPECT_EQ(PendingErrorCode, 0);
  // A negative record number in a positional transfer sets the transfer code 1011, not the 1010 of
  // Seek.
  EXPECT_EQ(BlockReadAt(f, -1, got, 1, n), 0);
  EXPECT_EQ(PendingErrorCode, 1011);
}

// More pieces than one system call takes, in an order unlike memory's, and a
// file that ends inside a piece.
TEST_F(CheckedFilesTest, PiecesAreReadAndWrittenInTheirOrder) {
  // Linux takes at most 1024 pieces in one vectored call, so 2500 pieces need at least three. The
  // test thus crosses the seams between calls.
  constexpr uint32_t kPieces = 2500, kEach = 3;  // records of 2 bytes
  std::vector<uint16_t> cells(kPieces * kEach);
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = uint16_t(i);
  std::vector<const void*> backwards(kPieces);
  // File order is the reverse of memory order: file piece 0 is memory piece 2499, whose first cell
  // is 2499 * 3 = 7497.
  for (uint32_t p = 0; p < kPieces; ++p) backwards[p] = &cells[(kPieces - 1 - p) * kEach];
  TFileVar f;
  Assign(f, "PIECES.DAT");
  Rewrite(f, 2);
  EXPECT_EQ(BlockWritePieces(f, backwards.data(), kPieces, kEach), uint64_t(kPieces) * kEach);
  Close(f);
  const std::string bytes = ReadFile("PIECES.DAT");
  ASSERT_EQ(bytes.size(), cells.size() * 2);
  // The file starts with the last piece: cells 7497, 7498, 7499.
  uint16_t first[3];
  std::memcpy(first, bytes.data(), sizeof first);
  EXPECT_EQ(first[0], 7497);
  EXPECT_EQ(first[2], 7499);

  // Read back in the same order, then from a file cut inside piece 1001.
  std::vector<uint16_t> back(cells.size(), 0xFFFF);
  std::vector<void*> into(kPieces);
  for (uint32_t p = 0; p < kPieces; ++p) into[p] = &back[(kPieces - 1 - p) * kEach];
  Reset(f, 2, 0);
  EXPECT_EQ(BlockReadPieces(f, into.data(), kPieces, kEach), uint64_t(kPieces) * kEach);
  Close(f);
  EXPECT_EQ(back, cells);
  // The cut file holds 1001 * 3 + 2 = 3005 records, or 6010 bytes: pieces 0 to 1000 whole and two
  // of the three records of piece 1001.
  WriteFile("CUT.DAT", bytes.substr(0, (1001 * kEach + 2) * 2));
  // Without this refill the values of the first, complete read would still be there and hide a
  // piece that was not read.
  std::fill(back.begin(), back.end(), 0xFFFF);
  Assign(f, "CUT.DAT");
  Reset(f, 2, 0);
  EXPECT_EQ(BlockReadPieces(f, into.data(), kPieces, kEach), 1001u * kEach + 2);
  Close(f);
  // Piece 1001 (memory piece 1498) holds its first two records, piece 1002 nothing.
  EXPECT_EQ(back[1498 * kEach + 1], 1498 * kEach + 1);
  EXPECT_EQ(back[1498 * kEach + 2], 0xFFFF);
  EXPECT_EQ(back[1497 * kEach], 0xFFFF);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CheckedFilesTest, WritingAFileOpenedReadOnlyFails) {
  WriteFile("RO.DAT", "abcd");
  TFileVar f;
  Assign(f, "RO.DAT");
  // Mode 0 opens for reading only. The write then reports result 5 and zero records, and the
  // content on disk stays as it was.
  Reset(f, 1, 0);
  uint16_t n = 7;
  EXPECT_EQ(BlockWrite(f, "zz", 2, n), 0);
  EXPECT_EQ(PendingErrorCode, 1011);
  EXPECT_NE(Log().find("IOResult 5\r\n#0000 : \" -> BlockWrite()"), std::string::npos);
  Close(f);
  EXPECT_EQ(ReadFile("RO.DAT"), "abcd");
}

TEST_F(CheckedFilesTest, BlockRdLLogsTheQuotedName) {
  TFileVar f;
  Assign(f, "Q.DAT");
  uint32_t n = 0;
  char b[2];
  BlockRdL(f, b, 2, n);
  // This call puts the quoted file name behind its own name in the log, which BlockRead and
  // BlockWrL do not.
  EXPECT_NE(Log().find("#0000 : \" -> BlockRdL() \"Q.DAT\"\r\n"), std::string::npos);
}

TEST_F(CheckedFilesTest, ResetOfAFolderIsRefused) {
  fs::create_directory(Path("DIR"));
  TFileVar f;
  Assign(f, "DIR");
  // On POSIX systems a folder can be opened for reading like a file, so a successful system open
  // alone is not enough to accept a name.
  Reset(f, 1, 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(PendingErrorCode, 1001);
}

// --- DOS names -------------------------------------------------------------------

TEST_F(CheckedFilesTest, ExistingFilesAreFoundIgnoringCase) {
  fs::create_directory(Path("Sub"));
  WriteFile("Sub/Data.Bin", "12345678");
  TFileVar f;
  // Backslashes separate folders, and both the folder and the file are matched without regard to
  // case.
  Assign(f, "SUB\\DATA.BIN");
  Reset(f, 4, 0);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(FileSize(f), 2);
  Close(f);
  // Rewriting under another spelling empties the same file, no second one.
  Assign(f, "sub\\data.bin");
  // If the existing spelling were not looked up first, a case-sensitive file system would get a
  // second file beside Data.Bin. The count of entries below shows that it does not.
  Rewrite(f, 1);
  Close(f);
  EXPECT_EQ(ReadFile("Sub/Data.Bin"), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("Sub")), fs::directory_iterator()), 1);
  // A new file gets exactly the name given.
  Assign(f, "sub\\New.TXT");
  Rewrite(f, 1);
  Close(f);
  EXPECT_TRUE(Exists("Sub/New.TXT"));
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CheckedFilesTest, NamesWithOddBytesWork) {
  // Bytes such as 0xE4 and 0xFF are not valid UTF-8 here, so names must travel as plain bytes
  // without any conversion.
  const std::string names[] = {"\xE4\xF6\xFC.DAT", "with blank.dat", "quote\"d.x", "\xFF"};
  for (const std::string& name : names) {
    TFileVar f;
    Assign(f, name);
    Rewrite(f, 1);
    uint16_t n = 0;
    BlockWrite(f, "ok", 2, n);
    Close(f);
    Reset(f, 1, 0);
    char b[2] = {};
    BlockRead(f, b, 2, n);
    EXPECT_EQ(std::string(b, 2), "ok") << name;
    Close(f);
    Erase(f);
    EXPECT_FALSE(Exists(name));
  }
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CheckedFilesTest, QuotedFileNameStopsAtNulAndAt184Characters) {
  TFileVar f;
  // The explicit length 5 keeps the NUL inside the string. The name is set directly, without
  // Assign, to reach the quoting alone.
  f.name = std::string("AB\0CD", 5);
  EXPECT_EQ(QuotedFileName(f), "\"AB\"");
  f.name = std::string(300, 'n');
  EXPECT_EQ(QuotedFileName(f), "\"" + std::string(184, 'n') + "\"");
}

// --- Erase and rename ---------------------------------------------------------------

TEST_F(CheckedFilesTest, EraseOfAMissingFileSets1005) {
  TFileVar f;
  Assign(f, "GONE.TMP");
  Erase(f);
  EXPECT_EQ(PendingErrorCode, 1005);
  EXPECT_EQ(Log(), "#0000 : IOResult 2\r\n#0000 : \" -> Erase()\r\n");
}

TEST_F(CheckedFilesTest, ReNameRefusesToReplaceAnotherFile) {
  WriteFile("A.TMP", "a");
  WriteFile("b.tmp", "b");
  TFileVar f;
  Assign(f, "A.TMP");
  // The target exists only as "b.tmp", so the clash is found without regard to case. A plain POSIX
  // rename would have replaced a file of the same name without a word.
  ReName(f, "B.TMP");
  EXPECT_EQ(PendingErrorCode, 1006);
  EXPECT_NE(Log().find("#0000 : \" -> ReName(B.TMP)\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile("A.TMP"), "a");
  EXPECT_EQ(ReadFile("b.tmp"), "b");
  // To a free name it moves and the variable follows.
  PendingErrorCode = 0;
  ReName(f, "C.TMP");
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(f.name, "C.TMP");
  EXPECT_EQ(ReadFile("C.TMP"), "a");
  EXPECT_FALSE(Exists("A.TMP"));
}

TEST_F(CheckedFilesTest, ReNameFileReplacesTheTargetInOneStep) {
  WriteFile("NEW.PAR", "new");
  // The target is spelled differently from the name given below. The replaced file disappears
  // under its old spelling, and the result carries the new one, so the folder does not end up with
  // both.
  WriteFile("zarn.par", "old");
  ReNameFile("NEW.PAR", "ZARN.PAR");
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(ReadFile("ZARN.PAR"), "new");
  EXPECT_FALSE(Exists("zarn.par"));
  EXPECT_FALSE(Exists("NEW.PAR"));
}

TEST_F(CheckedFilesTest, AFailedReNameFileKeepsTheTarget) {
  WriteFile("ZARN.PAR", "old");
  // The source is missing, so the target must survive untouched. Unlike most failures above, this
  // one logs a single line without an IOResult line before it.
  ReNameFile("MISSING.PAR", "ZARN.PAR");
  EXPECT_EQ(PendingErrorCode, 1006);
  EXPECT_EQ(ReadFile("ZARN.PAR"), "old");
  EXPECT_EQ(Log(), "#0000 : \" -> ReNameFile(MISSING.PAR,ZARN.PAR)\r\n");
}

TEST_F(CheckedFilesTest, SetFAttrSetsAndClearsReadOnly) {
  WriteFile("ATTR.DAT", "x");
  // Bit 0 of a DOS attribute means read-only; on disk it becomes the missing write permission of
  // the owner. The name is found ignoring case here too.
  SetFAttr("attr.dat", 1);
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(fs::status(Path("ATTR.DAT")).permissions() & fs::perms::owner_write, fs::perms::none);
  // Root may write regardless of the permission bits, so the refusal can be shown only for an
  // ordinary user.
  if (!IsRoot()) {
    TFileVar f;
    Assign(f, "ATTR.DAT");
    Reset(f, 1, 2);
    EXPECT_EQ(PendingErrorCode, 1001);
    PendingErrorCode = 0;
  }
  // 0x20 is the DOS archive attribute. Bit 0 is clear in it, which gives the write permission
  // back.
  SetFAttr("ATTR.DAT", 0x20);
  EXPECT_NE(fs::status(Path("ATTR.DAT")).permissions() & fs::perms::owner_write, fs::perms::none);
  SetFAttr("MISSING.DAT", 0);
  EXPECT_EQ(PendingErrorCode, 1009);
}

// --- Text files -----------------------------------------------------------------------

TEST_F(CheckedFilesTest, TextWrittenIsReadBackByLines) {
  TFileVar f;
  Assign(f, "T.TXT");
  RewriteT(f);
  // WriteLn ends the line with CR LF and Write adds nothing, so "sec" and "ond" join to one line.
  unchecked::WriteLn(f, "first");
  unchecked::Write(f, "sec");
  unchecked::WriteLn(f, "ond");
  Close(f);
  EXPECT_EQ(ReadFile("T.TXT"), "first\r\nsecond\r\n");
  ASSERT_TRUE(ResetTX(f));
  std::string s;
  ReadLn(f, s, 255);
  EXPECT_EQ(s, "first");
  ReadLnL(f, s);
  EXPECT_EQ(s, "second");
  EXPECT_TRUE(Eof(f));
  ReadLn(f, s, 255);  // past the end: empty, no error
  EXPECT_EQ(s, "");
  Close(f);
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CheckedFilesTest, ResetTXOfAMissingFileIsFalse) {
  TFileVar f;
  Assign(f, "NONE.TXT");
  EXPECT_FALSE(ResetTX(f));
  // A failed text open has its own code, 1003, where Reset sets 1001.
  EXPECT_EQ(PendingErrorCode, 1003);
  EXPECT_EQ(FileMode, 2);
}

TEST_F(CheckedFilesTest, ReadLnLineEndsAndCut) {
  // LF, CR LF and a lone CR all end a line, and a last line without an end counts as well. A line
  // end at the very end of the file does not produce an extra empty line.
  struct Case {
    const char* bytes;
    int32_t max;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb\n", 255, {"a", "b"}},
      {"a\r\nb", 255, {"a", "b"}},
      {"a\rb\r", 255, {"a", "b"}},
      {"\n\nx", 255, {"", "", "x"}},
      {"abcdefg\nhi\n", 3, {"abc", "hi"}},
      {"abc\n", 0, {""}},
  };
  for (const Case& c : cases) {
    TFileVar f;
    OpenText(f, "L.TXT", c.bytes);
    std::vector<std::string> got;
    // The loop ends only because ReadLn consumes the whole line even when it keeps part of it.
    // With a limit of 0 it returns an empty string and still moves on.
    while (!Eof(f)) {
      std::string s;
      ReadLn(f, s, c.max);
      got.push_back(s);
    }
    EXPECT_EQ(got, c.lines) << c.bytes;
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(CheckedFilesTest, ReadLnIsAtMost255AndReadLnLIsWhole) {
  const std::string longLine(1000, 'z');
  TFileVar f;
  OpenText(f, "LONG.TXT", longLine + "\r\nnext\r\n");
  std::string s;
  // The limit of 4000 is lowered to 255. The other 745 characters are skipped, so the next read
  // starts at "next".
  ReadLn(f, s, 4000);
  EXPECT_EQ(s, std::string(255, 'z'));
  ReadLn(f, s, 255);
  EXPECT_EQ(s, "next");
  Close(f);
  OpenText(f, "LONG.TXT", longLine + "\r\nnext\r\n");
  ReadLnL(f, s);
  EXPECT_EQ(s, longLine);
}

TEST_F(CheckedFilesTest, ReadLnUWidensEveryByte) {
  // A UTF-16 file read byte by byte: every second unit is the low byte.
  TFileVar f;
  // The length 6 carries the zero bytes into the file. Each byte becomes one unit: zeros do not
  // end the line, and 0xE4 becomes 0x00E4 without sign extension.
  OpenText(f, "W.XML", std::string("<\0A\0\xE4\0", 6) + "\n");
  std::u16string s;
  ReadLnU(f, s);
  EXPECT_EQ(s, (std::u16string{u'<', 0, u'A', 0, 0xE4, 0}));
}

TEST_F(CheckedFilesTest, ReadLineCRAndLF) {
  // Kind 1 ends a line at CR and kind 2 at LF, and the other of the two characters is dropped. So
  // "A\rB\nC" read with kind 2 gives "AB" and "C". Zero bytes stay in the line.
  struct Case {
    int32_t kind;
    std::string bytes;
    int32_t max;
    std::vector<std::string> lines;
  } cases[] = {
      {1, "AB\r\nCD", 255, {"AB", "CD"}},
      {2, "AB\r\nCD", 255, {"AB", "CD"}},
      {1, "AB\rCD\r", 255, {"AB", "CD"}},
      {2, "A\rB\nC", 255, {"AB", "C"}},
      {2, "ABCDEFG\nXY", 3, {"ABC", "XY"}},
      {1, std::string("A\0B\rC", 5), 255, {std::string("A\0B", 3), "C"}},
  };
  for (const Case& c : cases) {
    TFileVar f;
    OpenText(f, "C.TXT", c.bytes);
    std::vector<std::string> got;
    while (!Eof(f)) {
      // The old content must be replaced, not appended to.
      std::string s = "junk";
      ReadLineByKind(f, c.kind, s, c.max);
      got.push_back(s);
    }
    EXPECT_EQ(got, c.lines) << c.kind << " " << c.bytes;
    EXPECT_EQ(PendingErrorCode, 0);
  }
}

TEST_F(CheckedFilesTest, ReadLineOfAClosedFileStopsWithACode) {
  TFileVar f;
  Assign(f, "NOT.OPEN");
  std::string s = "x";
  ReadLineLF(f, s, 255);
  EXPECT_EQ(s, "");
  EXPECT_EQ(PendingErrorCode, 1007);
  // The logged call name is ReadLnU although ReadLineLF was called, so a search of the log has to
  // use that text.
  EXPECT_NE(Log().find("#0000 : \" -> ReadLnU()\r\n"), std::string::npos);
}

TEST_F(CheckedFilesTest, TheDestructorClosesTheFile) {
  int fd;
  {
    TFileVar f;
    Assign(f, "D.DAT");
    Rewrite(f, 1);
    fd = f.fd;
    ASSERT_GE(fd, 0);
  }
  // fstat fails on a closed descriptor. Nothing may open a file between the end of the scope and
  // this check, since the system hands out the lowest free number again.
  struct stat st;
  EXPECT_NE(fstat(fd, &st), 0);
}

// --- The session log --------------------------------------------------------------------

TEST_F(CheckedFilesTest, LogNumbersHaveAtLeastFourDigits) {
  struct Case {
    uint16_t number;
    const char* line;
  } cases[] = {
      {0, "#0000 : abc\r\n"},     {7, "#0007 : abc\r\n"},     {613, "#0613 : abc\r\n"},
      {9999, "#9999 : abc\r\n"},  {12345, "#12345 : abc\r\n"}, {65535, "#65535 : abc\r\n"},
  };
  for (const Case& c : cases) {
    fs::remove(Path("MENUREC.TXT"));
    AppendLogLine(c.number, "abc");
    EXPECT_EQ(Log(), c.line);
  }
  // The minus sign counts towards the four places, so the zeros stand before it.
  EXPECT_EQ(LogLineKey(-5), "#00-5");
}

TEST_F(CheckedFilesTest, ALongLogTextIsCutBeforeTheLineEnd) {
  struct Case {
    uint16_t number;
    size_t textLength;
    size_t kept;
  } cases[] = {{0, 245, 245}, {0, 246, 245}, {0, 400, 245}, {12345, 300, 244}};
  for (const Case& c : cases) {
    fs::remove(Path("MENUREC.TXT"));
    AppendLogLine(c.number, std::string(c.textLength, 't'));
    const std::string log = Log();
    EXPECT_LE(log.size(), 255u);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    // The prefix contains no 't', so counting that letter gives the length of the text that was
    // kept.
    EXPECT_EQ(std::count(log.begin(), log.end(), 't'), std::ptrdiff_t(c.kept));
  }
}

TEST_F(CheckedFilesTest, LoggingKeepsThePendingCodeAndCreatesTheLog) {
  PendingErrorCode = 42;
  LastIOResult = 0;
  AppendLogLine(1, "first");
  EXPECT_EQ(Log(), "#0001 : first\r\n");
  EXPECT_EQ(PendingErrorCode, 42);
  // A log that cannot be opened loses the line and nothing else.
  fs::remove(Path("MENUREC.TXT"));
  // A folder in the log's place makes the open fail for root too, unlike the permission bits used
  // further down.
  fs::create_directory(Path("MENUREC.TXT"));
  AppendLogLine(2, "lost");
  EXPECT_EQ(PendingErrorCode, 42);
  EXPECT_EQ(LastIOResult, 0);
  fs::remove(Path("MENUREC.TXT"));
  if (!IsRoot()) {
    WriteFile("MENUREC.TXT", "");
    fs::permissions(Path("MENUREC.TXT"), fs::perms::owner_read);
    AppendLogLine(3, "lost");
    EXPECT_EQ(PendingErrorCode, 42);
    EXPECT_EQ(Log(), "");
  }
  // A failing wrapper still sets its own code.
  TFileVar f;
  Assign(f, "MISSING");
  // For an ordinary user the log is still read-only here, so the failure code must not depend on
  // whether its log line could be written.
  Reset(f, 1, 2);
  EXPECT_EQ(PendingErrorCode, 1001);
}

TEST_F(CheckedFilesTest, ALogInAMissingFolderIsLostQuietly) {
  // The log is looked for in ProgramFolder when the line is written, so changing the variable is
  // enough to send it to a folder that does not exist.
  ProgramFolder = Path("no/such/folder") + "/";
  PendingErrorCode = 5;
  AppendLogLine(0, "x");
  EXPECT_EQ(PendingErrorCode, 5);
  EXPECT_EQ(LastIOResult, 0);
}

TEST_F(CheckedFilesTest, StampedLineCarriesDateAndTime) {
  AppendLogLineStamped("Start");
  const std::string log = Log();
  // "#0000 : Start dd.mm.yy  hh:mm:ss h " and CR LF.
  ASSERT_EQ(log.size(), 8 + 5 + 1 + 10 + 11 + 2u);
  EXPECT_EQ(log.substr(0, 14), "#0000 : Start ");
  EXPECT_EQ(log[16], '.');
  EXPECT_EQ(log.substr(22, 2), "  ");
  EXPECT_EQ(log.substr(26, 1), ":");
  EXPECT_EQ(log.substr(log.size() - 5), " h \r\n");
}

TEST_F(CheckedFilesTest, MarkLogLineAbortedMarksOnce) {
  WriteFile("MENUREC.TXT", "#0001 : other\r\n#0613 : Linie\r\n");
  PendingErrorCode = 1;
  MarkLogLineAborted(613);
  // A successful call clears the pending code, here the 1 set before it.
  EXPECT_EQ(PendingErrorCode, 0);
  EXPECT_EQ(Log(), "#0001 : other\r\n#0613 : Linie : AbbruchEsc\r\n");
  MarkLogLineAborted(613);
  EXPECT_EQ(Log(), "#0001 : other\r\n#0613 : Linie : AbbruchEsc\r\n");
  // A command that is not among the last 80 bytes changes nothing.
  MarkLogLineAborted(77);
  EXPECT_EQ(Log(), "#0001 : other\r\n#0613 : Linie : AbbruchEsc\r\n");
  EXPECT_EQ(PendingErrorCode, 0);
}

TEST_F(CheckedFilesTest, AMarkedLongLineKeepsItsEndAndTheWholeMark) {
  const std::string line = "#0042 : " + std::string(68, 'L') + "\r\n";  // 78 bytes
  WriteFile("MENUREC.TXT", line);
  MarkLogLineAborted(42);
  const std::string marked = line.substr(0, line.size() - 2) + " : AbbruchEsc\r\n";
  EXPECT_EQ(Log(), marked);
  MarkLogLineAborted(42);
  EXPECT_EQ(Log(), marked);
}

TEST_F(CheckedFilesTest, MarkLogLineAbortedWithoutALog) {
  MarkLogLineAborted(613);
  // The code is that of the failed Reset. Error lines may have created a log by now, so only the
  // absence of the mark is checked.
  EXPECT_EQ(PendingErrorCode, 1001);
  EXPECT_EQ(Log().find("AbbruchEsc"), std::string::npos);
}

TEST_F(CheckedFilesTest, TrimSessionLogKeepsTheLastLines) {
  std::string content;
  for (int i = 0; i < 1005; ++i) content += "#0000 : line " + std::to_string(i) + "\r\n";
  WriteFile("MENUREC.TXT", content);
  ASSERT_TRUE(TrimSessionLog(1000));
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1000);
  EXPECT_EQ(log.substr(0, 15), "#0000 : line 5\r");
  EXPECT_EQ(log.substr(log.size() - 19), "#0000 : line 1004\r\n");
  // Short enough: unchanged; a last line without its end counts.
  WriteFile("MENUREC.TXT", "a\r\nb\r\nc");
  ASSERT_TRUE(TrimSessionLog(3));
  EXPECT_EQ(Log(), "a\r\nb\r\nc");
  ASSERT_TRUE(TrimSessionLog(2));
  EXPECT_EQ(Log(), "b\r\nc");
  // Missing: created empty; nothing else is left in the folder.
  fs::remove(Path("MENUREC.TXT"));
  ASSERT_TRUE(TrimSessionLog(1000));
  EXPECT_TRUE(Exists("MENUREC.TXT"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

// The peak resident memory of this process in KiB, from its status file.
long PeakResidentKiB() {
  // VmHWM is the highest resident size so far. atol skips the blanks after the label and stops at
  // the unit; -1 means that there is no such line, which the caller's check for a positive value
  // catches.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

TEST_F(CheckedFilesTest, TrimSessionLogStreamsALongLog) {
  // A log of 32 MiB in lines of ragged lengths, so that lines straddle every
  // chunk boundary.
  constexpr long kLogBytes = 32L << 20;
  long lines = 0;
  {
    // The inner scope closes the stream, so the whole log is on disk before it is trimmed.
    std::ofstream out(Path("MENUREC.TXT"), std::ios::binary);
    std::string block;
    long written = 0;
    while (written < kLogBytes) {
      block.clear();
      while (block.size() < (1u << 20)) {
        block += "#0001 : line " + std::to_string(lines) + std::string(size_t(lines % 97), '.') + "\r\n";
        ++lines;
      }
      out.write(block.data(), std::streamsize(block.size()));
      written += long(block.size());
    }
  }
  // Peak memory counted from here (the kernel resets the mark on request).
  {
    // Writing 5 to clear_refs sets the peak back to the present size, so memory used while
    // building the log does not count. The flush forces the write now, which lets a refusal show
    // in the stream state; the test is then skipped.
    std::ofstream reset("/proc/self/clear_refs");
    reset << "5";
    reset.flush();
    if (!reset) GTEST_SKIP() << "the peak memory mark cannot be reset here";
  }
  const long before = PeakResidentKiB();
  ASSERT_GT(before, 0);
  ASSERT_TRUE(TrimSessionLog(1000));
  const long growth = PeakResidentKiB() - before;
  // The limit of 8 MiB is a quarter of the log, so reading the whole file into memory would fail
  // here.
  EXPECT_LT(growth, 8 * 1024) << "KiB more at the peak while trimming";
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1000);
  // Numbering starts at 0, so the last line is lines - 1 and the first of the 1000 kept is lines -
  // 1000.
  const std::string first = "#0001 : line " + std::to_string(lines - 1000);
  EXPECT_EQ(log.substr(0, first.size()), first);
  const std::string last = "#0001 : line " + std::to_string(lines - 1);
  EXPECT_NE(log.find(last), std::string::npos);
}

// --- The I/O result on screen --------------------------------------------------------------

TEST_F(CheckedFilesTest, CheckIOResultWithoutTheDrawingDeviceOnlyLogs) {
  // Each test runs in a process of its own, where nothing has started the device.
  LastIOResult = 6;
  // The call returns the result and clears it; the second call finds 0 and logs nothing, which
  // leaves a single line.
  EXPECT_EQ(CheckIOResult(), 6);
  EXPECT_EQ(LastIOResult, 0);
  EXPECT_EQ(CheckIOResult(), 0);
  EXPECT_EQ(Log(), "#0000 : IOResult 6\r\n");
}

TEST_F(CheckedFilesTest, CheckIOResultWritesTheNumberOnScreen) {
  zarn::testing::EnsureHeadlessWindow(320, 200);
  // On an all-white picture any pixel of another colour in the top left corner must come from the
  // number drawn there. The low threshold of 10 keeps the check free of the exact letter shapes.
  platform::Framebuffer().Fill(0xFFFFFF);
  LastIOResult = 5;
  EXPECT_EQ(CheckIOResult(), 5);
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) inked += platform::Framebuffer().At(x, y) != 0xFFFFFF;
  EXPECT_GT(inked, 10);
  EXPECT_EQ(Log(), "#0000 : IOResult 5\r\n");
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
