/*
 * Exercises the fixed-width text file, the error texts built on it and the message boxes that show
 * them. Texts are read by record number from a file written into a temporary folder, and failures
 * land in PendingErrorCode. Boxes block until they get an answer, so each test queues its keys or
 * window messages first, calls the box, and then inspects LastMessageBox(). Mouse state,
 * SilentMode, ProductLine and the hooks are global, so the fixture or the test itself has to reset
 * them.
 */
#include "foundation/texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/yes_no_answer.h"
#include "platform/audio.h"
#include "platform/backends.h"
#include "platform/window.h"
#include "support/text_file.h"
#include "support/headless_window.h"
#include "support/snapshot_backend.h"
#include "support/temp_program_folder.h"

namespace zarn {
namespace {
namespace ZARN_UNITY_ID {

namespace fs = std::filesystem;

using zarn::testing::MakeTextFile;

class TextsTest : public zarn::testing::TempProgramFolder {
 protected:
  // The base class goes first because it provides the program folder the tests write to. The mouse
  // state is zeroed because a question waits while buttons count as pressed.
  void SetUp() override {
    TempProgramFolder::SetUp();
    zarn::testing::EnsureHeadlessWindow();
    MouseKeyFlags = 0;
    MouseButtonState = 0;
    SilentMode = 0;
    ProductLine = 0;
    platform::SetAudioSilent(true);
  }
  // Runs in the reverse order of SetUp: the text file is closed before the base class ends the
  // folder it lies in.
  void TearDown() override {
    CloseTextFile();
    ClearKeyQueue();
    SilentMode = 0;
    ProductLine = 0;
    TempProgramFolder::TearDown();
  }
  // Numbers below the record count that are missing from the map become blank records, like record
  // 1 in a file made from texts 0, 2 and 3.
  void UseTexts(const std::map<int, std::string>& texts, int records) {
    WriteFile(kTextFileName, MakeTextFile(texts, records));
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
  }
  void UseShippedTexts() {
    fs::copy_file(fs::path(ZARN_SHIPPED) / kTextFileName, Path(kTextFileName),
                  fs::copy_options::overwrite_existing);
    OpenTextFile();
    ASSERT_TRUE(TextFileVar.IsOpen());
  }
  // Clearing first keeps a key left over from an earlier box from answering the next one.
  static void Keys(std::initializer_list<uint8_t> keys) {
    ClearKeyQueue();
    for (uint8_t k : keys) PushKey(k);
  }
};

// A positive width gives exactly that many characters, cut or padded with blanks; a negative one
// gives at most that many and drops the trailing blanks. "Hello" at 39 gets 34 blanks, while
// record 3 at -20 keeps its two leading blanks and ends after "trail". GetTextRaw behaves like
// width 39, which is why it loses the last digit of the full record.
TEST_F(TextsTest, GetTextReadsTheRecordAtItsWidth) {
  const std::string full40 = "1234567890123456789012345678901234567890";
  UseTexts({{0, "Hello"}, {2, full40}, {3, "  lead and trail  "}}, 4);
  struct Case {
    int16_t n, w;
    std::string expect;
  } cases[] = {
      {0, -39, "Hello"},
      {0, 39, "Hello" + std::string(34, ' ')},
      {0, 3, "Hel"},
      {0, -8, "Hello"},
      {1, -39, ""},  // a blank record
      {1, 5, "     "},
      {2, 40, full40},
      {2, -41, full40},  // wider than a record: the record's 40 characters, no CR LF
      {3, -20, "  lead and trail"},
      {0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetText(c.n, c.w), c.expect) << c.n << " " << c.w;
  }
  EXPECT_EQ(GetTextRaw(0), "Hello" + std::string(34, ' '));
  EXPECT_EQ(GetTextRaw(2), full40.substr(0, 39));
  EXPECT_EQ(GetTextIndented(0, -39), "  Hello");
  EXPECT_EQ(PendingErrorCode, 0);
}

// Reading past the end is no error: what exists of the record is used and the rest counts as
// blanks. The three characters "Par" are padded to ten at width 10 and stand alone at -10, and
// PendingErrorCode stays 0.
TEST_F(TextsTest, NumbersBeyondTheEndReadAsBlanks) {
  std::string bytes = MakeTextFile({{0, "First"}}, 1) + "Par";  // a cut-off second record
  WriteFile(kTextFileName, bytes);
  OpenTextFile();
  EXPECT_EQ(GetText(1, 10), "Par       ");
  EXPECT_EQ(GetText(1, -10), "Par");
  EXPECT_EQ(GetText(500, 12), std::string(12, ' '));
  EXPECT_EQ(GetText(500, -39), "");
  EXPECT_EQ(GetTextRaw(65535), std::string(39, ' '));
  EXPECT_EQ(PendingErrorCode, 0);
}

// Unlike a number past the end, a negative one is an error: the text is empty, PendingErrorCode is
// set and the failing call is named in the log.
TEST_F(TextsTest, NegativeNumberFailsTheCheckedRead) {
  UseTexts({{0, "First"}}, 2);
  EXPECT_EQ(GetText(-1, -39), "");
  EXPECT_EQ(PendingErrorCode, kErrBlock);
  EXPECT_NE(Log().find("-> BlockRdL()"), std::string::npos);
}

// No text file is opened here. The result still has the requested width of six, so a caller that
// lays out columns gets its blanks along with the error code.
TEST_F(TextsTest, ReadingWithoutAnOpenFileFailsWithBlanks) {
  EXPECT_EQ(GetText(5, 6), std::string(6, ' '));
  EXPECT_EQ(PendingErrorCode, kErrBlock);
}

TEST_F(TextsTest, ShippedFileHasFixedRecordsAndTheAuthoredTexts) {
  // Binary mode keeps the CR LF pairs as they are on every platform; a translating read would
  // shorten the records and upset the offsets below.
  std::ifstream in(fs::path(ZARN_SHIPPED) / kTextFileName, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // 4200 records make 4199 the highest number sure to exist, and the last GetText below reads
  // exactly that one.
  ASSERT_GE(bytes.size(), size_t(4200 * kTextRecordSize));
  ASSERT_EQ(bytes.size() % kTextRecordSize, 0u);
  for (size_t at = 0; at < bytes.size(); at += kTextRecordSize) {
    ASSERT_EQ(bytes.substr(at + kTextWidth, 2), "\r\n") << "record " << at / kTextRecordSize;
  }
  UseShippedTexts();
  EXPECT_EQ(GetText(3129, -39), "The settings could not be saved safely.");
  EXPECT_EQ(GetText(100, 5), "Yes  ");
  EXPECT_EQ(GetText(101, 5), "No   ");
  EXPECT_EQ(GetText(4199, -39), "");  // a number without a text, inside the file
  EXPECT_EQ(PendingErrorCode, 0);
}

// Numbers above 10000 are file errors: 10000 is subtracted and the rest is right-aligned in at
// least three places. So 10004 gives "  4", while 11004 and 65535 give 1004 and 55535 uncut. 10000
// itself is still looked up as a text.
TEST_F(TextsTest, ErrorTextsByNumberAndForFileErrors) {
  UseTexts({{1004, "Transform"}, {8, "Write error"}}, 1100);
  EXPECT_EQ(ErrorText(10004), " File-Error IOResult=  4");
  EXPECT_EQ(ErrorText(11004), " File-Error IOResult=1004");
  EXPECT_EQ(ErrorText(10000), "");  // a text number, record 10000 lies beyond the file
  EXPECT_EQ(ErrorText(10001), " File-Error IOResult=  1");
  EXPECT_EQ(ErrorText(65535), " File-Error IOResult=55535");
  EXPECT_EQ(ErrorText(1004), "Transform");

  Keys({13});
  ShowError(10004);
  EXPECT_EQ(LastMessageBox().caption, "Error");
  EXPECT_EQ(LastMessageBox().text, " File-Error IOResult=  4");
  Keys({13});
  ShowError(1004);
  EXPECT_EQ(LastMessageBox().text, "Transform");
  EXPECT_EQ(KeyCount, 0);
}

// The length must stay at 1023 or below so that the NUL fits behind it. From 984, only 39 of 40
// characters go in; from 983, all 40 do. A starting length out of range is clamped first: -5
// counts as 0, and 2000 as 1023, which leaves no room at all.
TEST_F(TextsTest, AppendToTextBufferKeepsRoomForTheNul) {
  struct Case {
    int16_t length;
    size_t add;
    int16_t expectLength;
  } cases[] = {
      {1000, 40, 1023}, {983, 40, 1023}, {984, 40, 1023}, {1023, 1, 1023},
      {0, 300, 255},  // a short string holds at most 255 characters
      {-5, 3, 3},     {2000, 4, 1023}, {10, 0, 10},
  };
  for (const Case& c : cases) {
    char buffer[kTextBufferSize];
    // Filling with 'a' makes both a missing NUL and a missing 'b' visible.
    std::memset(buffer, 'a', sizeof buffer);
    int16_t length = c.length;
    AppendToTextBuffer(buffer, length, std::string(c.add, 'b'));
    EXPECT_EQ(length, c.expectLength) << c.length << "+" << c.add;
    EXPECT_EQ(buffer[length], '\0');
    // Repeats the clamping expected of the function, so the comparison begins where the added text
    // should begin.
    const int16_t start = int16_t(std::clamp<int>(c.length, 0, 1023));
    EXPECT_EQ(std::string(buffer + start, size_t(length - start)),
              std::string(size_t(length - start), 'b'));
  }
}

// Keys are taken from the queue until one gives an answer. A 0 announces an extended key, so {0,
// 77} is one arrow press and not two keys. Escape picks Cancel where there is one, No in a yes/no
// box, Retry among Abort, Retry and Ignore, and OK when it stands alone.
TEST_F(TextsTest, BoxAnswersByKey) {
  struct Case {
    uint16_t flags;
    std::vector<uint8_t> keys;
    int32_t answer;
  } cases[] = {
      {kMbOk, {13}, kIdOk},
      {kMbOk, {27}, kIdOk},
      {kMbOkCancel, {27}, kIdCancel},
      {kMbOkCancel, {'o'}, kIdOk},
      {kMbOkCancel, {'C'}, kIdCancel},
      {kMbYesNo, {13}, kIdYes},
      {kMbYesNo, {'j'}, kIdYes},
      {kMbYesNo, {'Y'}, kIdYes},
      {kMbYesNo, {'n'}, kIdNo},
      {kMbYesNo, {27}, kIdNo},
      {kMbYesNo, {'x', 'o', 13}, kIdYes},  // letters of no button are ignored
      {kMbYesNo, {9, 13}, kIdNo},          // Tab moves the focus
      {kMbYesNo, {0, 77, 32}, kIdNo},      // so does the right arrow; Space presses
      {kMbYesNo, {0, 75, 0, 75, 13}, kIdYes},
      {kMbYesNoCancel, {27}, kIdCancel},
      {kMbYesNoCancel, {'n'}, kIdNo},
      {kMbAbortRetryIgnore, {13}, kIdAbort},
      {kMbAbortRetryIgnore, {'i'}, kIdIgnore},
      {kMbAbortRetryIgnore, {27}, kIdRetry},
      {kMbRetryCancel, {13}, kIdRetry},
      {kMbRetryCancel, {27}, kIdCancel},
      {kMbYesNo | kMbDefaultButton2, {13}, kIdNo},
      {kMbYesNoCancel | kMbDefaultButton3, {13}, kIdCancel},
      {kMbOk | kMbDefaultButton3, {13}, kIdOk},
      {0x000B, {13}, kIdOk},  // an unknown button set shows OK
  };
  for (const Case& c : cases) {
    ClearKeyQueue();
    for (uint8_t k : c.keys) PushKey(k);
    const bool result = ShowMessageBox("Caption", "Question?", c.flags);
    const TMessageBoxRecord& box = LastMessageBox();
    EXPECT_EQ(box.answer, c.answer) << "flags " << c.flags << " first key " << int(c.keys[0]);
    // The boolean result lumps answers together: OK, Yes, Abort and Ignore are true, while No,
    // Cancel and Retry are false. Callers that must tell No from Cancel need the recorded answer.
    const bool expectTrue =
        c.answer == kIdOk || c.answer == kIdYes || c.answer == kIdAbort || c.answer == kIdIgnore;
    EXPECT_EQ(result, expectTrue) << "flags " << c.flags;
    // The bits 0x1030 are added to whatever the caller passed, so a yes/no box with flag 4 is
    // recorded as 0x1034.
    EXPECT_EQ(box.flags, uint16_t(c.flags | 0x1030));
    EXPECT_EQ(KeyCount, 0);
  }
}

TEST_F(TextsTest, ClickOnAButtonAnswers) {
  Keys({13});
  ShowMessageBox("Caption", "Delete it?", kMbYesNoCancel);
  // A first box is shown just to learn where the buttons lie; the later ones use the same texts
  // and flags so that the layout repeats. The list is copied because the next box writes its own
  // record.
  const std::vector<platform::Rect> buttons = LastMessageBox().buttons;
  ASSERT_EQ(buttons.size(), 3u);
  auto centre = [](const platform::Rect& r) {
    return platform::MouseParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  ClearKeyQueue();
  // Posted before the box opens, these messages wait in the queue until the box's own loop fetches
  // them.
  platform::PostMessageTo(MainWindow, platform::kMsgLeftDown, platform::kKeyStateLeft, centre(buttons[1]));
  platform::PostMessageTo(MainWindow, platform::kMsgLeftUp, 0, centre(buttons[1]));
  EXPECT_FALSE(ShowMessageBox("Caption", "Delete it?", kMbYesNoCancel));
  EXPECT_EQ(LastMessageBox().answer, kIdNo);

  // Pressed on one button and released on another is no choice; nor is a
  // release whose press came before the box.
  platform::PostMessageTo(MainWindow, platform::kMsgLeftDown, platform::kKeyStateLeft, centre(buttons[0]));
  platform::PostMessageTo(MainWindow, platform::kMsgLeftUp, 0, centre(buttons[2]));
  platform::PostMessageTo(MainWindow, platform::kMsgLeftUp, 0, centre(buttons[2]));
  // Enter chooses the default Yes. Had one of the releases on the third button counted, the answer
  // would be Cancel instead.
  platform::PostMessageTo(MainWindow, platform::kMsgKeyDown, platform::kVkReturn, platform::KeyParam(28), 13);
  EXPECT_TRUE(ShowMessageBox("Caption", "Delete it?", kMbYesNoCancel));
  EXPECT_EQ(LastMessageBox().answer, kIdYes);
}

// A box cannot act on a close request itself: it takes the request as its negative answer, Cancel
// if it has that button and otherwise No, and leaves the close for the next PumpMessages. That is
// why the counter is still 0 right after the first box.
TEST_F(TextsTest, CloseRequestAnswersNoAndIsPassedOnAfterTheBox) {
  int closes = 0;
  CloseHook = [&] { ++closes; };
  ClearKeyQueue();
  platform::PostMessageTo(MainWindow, platform::kMsgClose, 0, 0);
  EXPECT_FALSE(ShowMessageBox("Caption", "Save?", kMbYesNoCancel));
  EXPECT_EQ(LastMessageBox().answer, kIdCancel);
  EXPECT_EQ(closes, 0);
  PumpMessages();
  EXPECT_EQ(closes, 1);

  // While the question waits for the mouse buttons to be released.
  MouseKeyFlags = 1;
  MouseButtonState = 2;
  platform::PostMessageTo(MainWindow, platform::kMsgClose, 0, 0);
  EXPECT_FALSE(AskYesNo("Really?"));
  EXPECT_EQ(LastMessageBox().answer, kIdNo);
  PumpMessages();
  EXPECT_EQ(closes, 2);
  // The hook refers to the local counter and must be gone before the test returns.
  CloseHook = nullptr;
  MouseKeyFlags = 0;
  MouseButtonState = 0;
}

// A question whose No throws work away tells a close or Escape from No; the
// plain yes/no question keeps answering them as No.
TEST_F(TextsTest, AskYesNoOrLeaveTellsALeftQuestionFromNo) {
  int closes = 0;
  CloseHook = [&] { ++closes; };
  const struct {
    const char* what;
    uint8_t key;  // 0: a close request instead
    TYesNoAnswer answer;
  } cases[] = {{"Y", 'y', TYesNoAnswer::kYes},
               {"N", 'n', TYesNoAnswer::kNo},
               {"Enter on the default Yes", 13, TYesNoAnswer::kYes},
               {"Escape", 27, TYesNoAnswer::kLeft},
               {"a close", 0, TYesNoAnswer::kLeft}};
  // Each input goes through both questions. Escape and a close give kLeft in one and plain false
  // in the other, the same false that 'n' gives.
  for (const auto& c : cases) {
    for (const bool plain : {false, true}) {
      ClearKeyQueue();
      if (c.key != 0)
        Keys({c.key});
      else
        platform::PostMessageTo(MainWindow, platform::kMsgClose, 0, 0);
      if (plain)
        EXPECT_EQ(AskYesNo("Discard?"), c.answer == TYesNoAnswer::kYes) << c.what;
      else
        EXPECT_EQ(AskYesNoOrLeave("Discard?"), c.answer) << c.what;
      // Delivers the close that the box held back, so that it is counted here and does not linger
      // until the next question.
      PumpMessages();
    }
  }
  // The close came back to the window after each box.
  EXPECT_EQ(closes, 2);

  // No window to show the box in: no answer either.
  const uint8_t drawing = DrawingState;
  DrawingState = 0;
  // With DrawingState 0 no box can appear, and the result is kLeft rather than kNo, so the caller
  // does not take it for permission to discard.
  EXPECT_EQ(AskYesNoOrLeave("Discard?"), TYesNoAnswer::kLeft);
  DrawingState = drawing;
  CloseHook = nullptr;
}

// The box changes colour, viewport, clipping and text alignment while it draws, and all of them
// must be back afterwards. The frame gets a pattern that varies with x and y, so a background put
// back at the wrong place would show.
TEST_F(TextsTest, ScreenAndDrawingStateAreRestored) {
  platform::Surface& frame = platform::Framebuffer();
  for (int32_t y = 0; y < frame.height; ++y) {
    for (int32_t x = 0; x < frame.width; ++x) frame.At(x, y) = platform::Pixel((x * 7) ^ (y * 13));
  }
  // A full copy; the reference above follows the live frame and would compare equal to itself.
  const platform::Surface before = frame;
  SetViewPort(100, 50, 400, 300);
  SetColor(12);
  SetTextJustify(1, 0);
  const platform::Point origin = CurrentCanvas().Origin();
  const platform::Rect clip = CurrentCanvas().ClipRect();
  int16_t viewPort[4];
  std::memcpy(viewPort, RememberedViewPort, sizeof viewPort);

  Keys({13});
  ShowMessageBox("Caption", "Line one\r\nLine two", kMbOkCancel);

  EXPECT_EQ(frame.pixels, before.pixels);
  EXPECT_EQ(CurrentColourNumber, 12);
  EXPECT_EQ(CurrentCanvas().Origin().x, origin.x);
  EXPECT_EQ(CurrentCanvas().Origin().y, origin.y);
  EXPECT_EQ(CurrentCanvas().ClipRect().left, clip.left);
  EXPECT_EQ(CurrentCanvas().ClipRect().bottom, clip.bottom);
  EXPECT_EQ(CurrentCanvas().alignH, platform::AlignH::Centre);
  EXPECT_EQ(std::memcmp(viewPort, RememberedViewPort, sizeof viewPort), 0);
  // No bitmap may stay alive once the box has closed, or each further box would add to them.
  EXPECT_EQ(LiveBitmapCount(), 0u);
  SetFullViewPort();
  SetTextJustify(0, 2);
}

TEST_F(TextsTest, BoxShowsCaptionIconTextAndButtons) {
  platform::Framebuffer().Fill(0x00FFFFFF);
  platform::Surface shot;
  // The screen is restored when the box closes, so its look can only be checked on a picture taken
  // while it is open. The backend is given the surface for that picture and the Enter key that
  // ends the box.
  platform::UseBackend(std::make_unique<zarn::testing::SnapshotBackend>(&shot, "Enter"));
  ClearKeyQueue();
  const bool yes = ShowMessageBox("Zarn", "Overwrite the file?\r\nIts old content is lost.", kMbYesNo);
  // The headless backend returns before the first check, because a failing ASSERT leaves the test
  // at once and the other backend holds a pointer to the local surface.
  platform::UseHeadlessBackend(800, 600);
  EXPECT_TRUE(yes);
  ASSERT_EQ(shot.width, platform::Framebuffer().width);
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/message_box.bmp");
  }

  const TMessageBoxRecord& box = LastMessageBox();
  const platform::Rect b = box.box;
  ASSERT_FALSE(b.Empty());
  // Centred in the client area.
  EXPECT_NEAR((b.left + b.right) / 2, shot.width / 2, 1);
  EXPECT_NEAR((b.top + b.bottom) / 2, shot.height / 2, 1);
  // Counts the pixels that satisfy the test, with the rectangle clipped to the picture so that no
  // access falls outside it.
  auto count = [&](const platform::Rect& r, auto pred) {
    int n = 0;
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, shot.height); ++y) {
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, shot.width); ++x) {
        if (pred(shot.At(x, y) & platform::kPixelMask)) ++n;
      }
    }
    return n;
  };
  // Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. 0xFFFF00 passes as yellow,
  // while white fails because its blue is 255.
  auto yellow = [](platform::Pixel p) { return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 80; };
  auto dark = [](platform::Pixel p) { return ((p >> 16) & 0xFF) < 90 && ((p >> 8) & 0xFF) < 90 && (p & 0xFF) < 90; };
  auto white = [](platform::Pixel p) { return p == 0x00FFFFFF; };
  // The warning icon: a yellow triangle at the left below the caption bar.
  const platform::Rect iconArea{b.left, b.top + 20, b.left + 60, b.top + 80};
  EXPECT_GT(count(iconArea, yellow), 150);
  // Dark text right of the icon, white caption text on the bar.
  EXPECT_GT(count(platform::Rect{b.left + 60, b.top + 24, b.right, b.top + 80}, dark), 40);
  EXPECT_GT(count(platform::Rect{b.left, b.top + 1, b.right, b.top + 21}, white), 20);
  // Two buttons, each with its label.
  ASSERT_EQ(box.buttons.size(), 2u);
  for (const platform::Rect& r : box.buttons) {
    EXPECT_GE(r.left, b.left);
    EXPECT_LE(r.right, b.right);
    // The margin of three pixels keeps the button's border out of the count, leaving the dark
    // pixels of the label.
    EXPECT_GT(count(platform::Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, dark), 10);
  }
  // Outside the box nothing changed.
  EXPECT_EQ(count(platform::Rect{0, 0, shot.width, b.top}, white), shot.width * b.top);
}

// Other icon bits from the caller do not displace the warning: 0x10 becomes 0x30, and 0x40 becomes
// 0x70, which still contains 0x30.
TEST_F(TextsTest, EveryBoxCarriesTheWarningIcon) {
  for (uint16_t flags : {uint16_t(0x0010), uint16_t(0x0040), uint16_t(0x0004), uint16_t(0x2001)}) {
    Keys({27});
    ShowMessageBox("c", "t", flags);
    EXPECT_EQ(LastMessageBox().flags & 0x30, 0x30) << flags;
    EXPECT_EQ(LastMessageBox().flags & 0x1000, 0x1000) << flags;
  }
}

TEST_F(TextsTest, LongTextsAreWrappedInsideTheScreen) {
  char buffer[kTextBufferSize] = {};
  int16_t length = 0;
  // Ten pieces of 15 characters and seventy of 16 make 1270, more than the buffer takes, so the
  // text is cut at 1023.
  for (int i = 0; i < 80; ++i) AppendToTextBuffer(buffer, length, "word" + std::to_string(i) + " and more ");
  ASSERT_EQ(length, 1023);
  platform::Surface shot;
  platform::UseBackend(std::make_unique<zarn::testing::SnapshotBackend>(&shot, "Enter"));
  ClearKeyQueue();
  ShowWarningBuffer(buffer);
  platform::UseHeadlessBackend(800, 600);
  if (const char* dir = std::getenv("ZARN_TEST_SNAPSHOTS")) {
    platform::SaveSurfaceBmp(shot, std::string(dir) + "/long_warning.bmp");
  }
  const platform::Rect b = LastMessageBox().box;
  const platform::Size client = platform::ClientSize();
  EXPECT_GE(b.left, 0);
  EXPECT_GE(b.top, 0);
  EXPECT_LE(b.right, client.cx);
  EXPECT_LE(b.bottom, client.cy);
  // Wrapping affects the display only: the recorded text keeps its full length.
  EXPECT_EQ(LastMessageBox().text.size(), 1023u);
  EXPECT_EQ(LastMessageBox().caption, "Zarn");
}

// The invalidated client area is repainted while the box is open. Closing must then uncover the
// fresh colour; putting back pixels saved before the repaint would leave the black from Fill(0).
TEST_F(TextsTest, RepaintDuringTheBoxKeepsTheNewView) {
  const uint8_t keptViewType = ViewType;
  ViewType = 2;
  RepaintHook = [] { FillBarRGB(0, 0, ScreenLastColumn, ScreenLastRow, 0x00336699); };
  platform::Framebuffer().Fill(0);
  platform::InvalidateClient(nullptr);
  Keys({13});
  ShowMessageBox("Caption", "Text", kMbOk);
  const platform::Rect b = LastMessageBox().box;
  const platform::Surface& frame = platform::Framebuffer();
  // Under the box lies the repainted view, not the screen from before.
  EXPECT_EQ(frame.At((b.left + b.right) / 2, (b.top + b.bottom) / 2) & platform::kPixelMask,
            platform::RgbToPixel(0x00336699));
  RepaintHook = nullptr;
  ViewType = keptViewType;
}

TEST_F(TextsTest, QuestionsAndWarnings) {
  UseTexts({{29, "Abort the current operation?"}}, 40);
  bool answer = false;
  Keys({'y'});
  // The return value and the answer parameter agree here. The parameter starts as false, so the
  // second check shows that it was written.
  EXPECT_TRUE(AskYesNoText(29, answer));
  EXPECT_TRUE(answer);
  EXPECT_EQ(LastMessageBox().caption, "Zarn");
  EXPECT_EQ(LastMessageBox().text, "Abort the current operation?");
  EXPECT_EQ(LastMessageBox().flags, 0x1034);

  Keys({27});
  AskYesNoTwoLines("First line", "Second line", answer);
  // The answer was true from the first question, so Escape has to overwrite it.
  EXPECT_FALSE(answer);
  EXPECT_EQ(LastMessageBox().text, "First line\r\nSecond line");

  Keys({13});
  ShowWarning("Careful");
  EXPECT_EQ(LastMessageBox().caption, "Zarn");
  EXPECT_EQ(LastMessageBox().flags, 0x1030);
  EXPECT_EQ(KeyCount, 0);

  ProductLine = 12;
  Keys({13});
  ShowWarning("Careful");
  EXPECT_EQ(LastMessageBox().caption, "Plexa");
}

// Silent mode suppresses warnings, numbered errors and questions, and a suppressed question counts
// as No even with a 'y' waiting. ShowErrorText is the exception and still opens its box. The
// running shownCount tells a suppressed box from one that was shown and answered.
TEST_F(TextsTest, SilentModeShowsNoWarningsAndAnswersNo) {
  SilentMode = 1;
  const uint32_t shown = LastMessageBox().shownCount;
  char buffer[kTextBufferSize] = "text";
  Keys({'y'});
  ShowWarning("w");
  ShowError(10004);
  ShowWarningBuffer(buffer);
  // Starts as true so that an answer left untouched would fail the check.
  bool answer = true;
  AskYesNoTwoLines("a", "b", answer);
  EXPECT_FALSE(answer);
  EXPECT_EQ(LastMessageBox().shownCount, shown);
  EXPECT_EQ(KeyCount, 1);  // nothing took the key
  PushKey(13);             // the error box ignores the 'y' and takes Enter
  ShowErrorText("still shown");
  EXPECT_EQ(LastMessageBox().shownCount, shown + 1);
  EXPECT_EQ(KeyCount, 0);
}

// Kinds outside 2 to 6 beep as well, once each. The counter runs on across kinds, so only its
// growth is compared.
TEST_F(TextsTest, BeepByKindBeepsOnceForEveryKind) {
  for (int16_t kind : {2, 3, 4, 5, 6, 0, 1, 7, -1}) {
    const int before = platform::BeepCount();
    BeepByKind(kind);
    EXPECT_EQ(platform::BeepCount(), before + 1) << kind;
  }
}

}  // namespace ZARN_UNITY_ID
}  // namespace
}  // namespace zarn
