// The headless backend: a framebuffer without a screen, fed by a script.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/backends.h"
#include "platform/clock.h"
#include "platform/file_stops.h"
#include "platform/serial_port.h"
#include "platform/text_render.h"

namespace zarn::platform {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct NamedKey {
  const char* name;
  KeyInfo info;
};

const NamedKey kNamedKeys[] = {
    {"enter", {kVkReturn, 28, false, 13, 13}},   {"return", {kVkReturn, 28, false, 13, 13}},
    {"esc", {kVkEscape, 1, false, 27, 27}},      {"escape", {kVkEscape, 1, false, 27, 27}},
    {"tab", {kVkTab, 15, false, 9, 9}},          {"backspace", {kVkBack, 14, false, 8, 8}},
    {"space", {kVkSpace, 57, false, ' ', ' '}},  {"delete", {kVkDelete, 83, true, 0, 0}},
    {"del", {kVkDelete, 83, true, 0, 0}},        {"insert", {kVkInsert, 82, true, 0, 0}},
    {"up", {kVkUp, 72, true, 0, 0}},             {"down", {kVkDown, 80, true, 0, 0}},
    {"left", {kVkLeft, 75, true, 0, 0}},         {"right", {kVkRight, 77, true, 0, 0}},
    {"home", {kVkHome, 71, true, 0, 0}},         {"end", {kVkEnd, 79, true, 0, 0}},
    {"pgup", {kVkPrior, 73, true, 0, 0}},        {"pageup", {kVkPrior, 73, true, 0, 0}},
    {"pgdn", {kVkNext, 81, true, 0, 0}},         {"pagedown", {kVkNext, 81, true, 0, 0}},
    {"f11", {kVkF11, 87, false, 0, 0}},          {"f12", {kVkF12, 88, false, 0, 0}},
};

// Scan codes of the letter keys A..Z and the digit row 1..9, 0.
const uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
const char kDigitShifted[10] = {'=', '!', '"', '\xA7', '$', '%', '&', '/', '(', ')'};

}  // namespace

bool LookupKeyName(const std::string& name, KeyInfo& out) {
  std::string n = Lower(name);
  for (const NamedKey& k : kNamedKeys) {
    if (n == k.name) {
      out = k.info;
      return true;
    }
  }
  if (n.size() >= 2 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
    int f = std::atoi(n.c_str() + 1);
    if (f >= 1 && f <= 10) {
      out = KeyInfo{uint32_t(kVkF1 + f - 1), uint32_t(58 + f), false, 0, 0};
      return true;
    }
    return false;
  }
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') {
    int i = n[0] - 'a';
    out = KeyInfo{uint32_t('A' + i), kLetterScan[i], false, uint8_t('a' + i), uint8_t('A' + i)};
    return true;
  }
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') {
    int d = n[0] - '0';
    out = KeyInfo{uint32_t('0' + d), uint32_t(d == 0 ? 11 : d + 1), false, uint8_t(n[0]),
                  uint8_t(kDigitShifted[d])};
    return true;
  }
  return false;
}

void QueueKeyStroke(std::deque<Message>& queue, WindowHandle window, const KeyInfo& key,
                    bool shift, bool ctrl, bool alt) {
  auto post = [&](uint32_t msg, uint32_t vk, uint32_t scan, uint32_t flags, uint32_t ch) {
    queue.push_back(Message{window, msg, vk, KeyParam(scan, flags), ch});
  };
  const uint32_t ext = key.extended ? kKeyExtendedBit : 0;
  const uint32_t altBit = alt ? kKeyAltBit : 0;
  const uint32_t down = alt ? kMsgSysKeyDown : kMsgKeyDown;
  const uint32_t up = alt ? kMsgSysKeyUp : kMsgKeyUp;
  if (alt) post(kMsgSysKeyDown, kVkMenu, 56, kKeyAltBit, 0);
  if (ctrl) post(down, kVkControl, 29, altBit, 0);
  if (shift) post(down, kVkShift, 42, altBit, 0);
  uint32_t ch = shift ? key.shifted : key.plain;
  if (ctrl && !alt) {
    // Ctrl with a letter types its control character; other keys type nothing.
    ch = (key.vk >= 'A' && key.vk <= 'Z') ? key.vk - 'A' + 1 : (ch < 32 ? ch : 0);
  }
  // F10 and every key with Alt arrive as system keys.
  bool sys = alt || key.vk == kVkF10;
  post(sys ? kMsgSysKeyDown : kMsgKeyDown, key.vk, key.scan, ext | altBit, ch);
  post(sys ? kMsgSysKeyUp : kMsgKeyUp, key.vk, key.scan,
       ext | altBit | kKeyPreviousBit | kKeyTransitionBit, 0);
  if (shift) post(up, kVkShift, 42, altBit | kKeyPreviousBit | kKeyTransitionBit, 0);
  if (ctrl) post(up, kVkControl, 29, altBit | kKeyPreviousBit | kKeyTransitionBit, 0);
  if (alt) post(kMsgKeyUp, kVkMenu, 56, kKeyPreviousBit | kKeyTransitionBit, 0);
}

std::string Utf8ToCp1252(const std::string& utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    char32_t cp = 0;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out += '?';
      ++i;
      continue;
    }
    bool ok = i + len <= utf8.size();
    for (size_t k = 1; ok && k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += char(UnicodeToCp1252(cp));
    i += len;
  }
  return out;
}

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    char32_t cp = Cp1252ToUnicode(c);
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

namespace {

// A scripted run's clock: time passes by the program's own waits and by its
// looks for input, never by the machine's speed, so that a script meets the
// same double clicks, held-button repeats, hover help and progress steps on a
// loaded machine as on an idle one. A wait sleeps only while a serial port is
// open: a peer on its other end answers in real time, and nothing else the
// program waits for does.
class ScriptClock : public Clock {
 public:
  uint64_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override {
    now_ += ms;
    if (AnySerialPortOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void Poll() { now_ += kScriptPollMs; }

 private:
  uint64_t now_ = 1000;
};

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend(int32_t w, int32_t h, const std::string& scriptPath) : w_(w), h_(h) {
    if (w_ <= 0 || h_ <= 0) {
      w_ = 1280;
      h_ = 800;
      if (const char* size = std::getenv("ZARN_SIZE")) {
        int sw = 0, sh = 0;
        if (std::sscanf(size, "%dx%d", &sw, &sh) == 2 && sw >= 64 && sh >= 64 && sw <= 8192 &&
            sh <= 8192) {
          w_ = sw;
          h_ = sh;
        }
      }
    }
    if (!scriptPath.empty()) LoadScript(scriptPath);
  }
  ~HeadlessBackend() override {
    if (&CurrentClock() == &clock_) SetClock(nullptr);
  }

  bool Open(const std::string&, int32_t& w, int32_t& h, ShowMode) override {
    w = w_;
    h = h_;
    return true;
  }

  void Poll(std::deque<Message>& queue, uint32_t waiting) override {
    if (scripted_) clock_.Poll();
    if (warped_) {
      warped_ = false;
      queue.push_back(Message{1, kMsgMouseMove, ButtonBits(), MouseParam(mouseX_, mouseY_), 0});
      return;
    }
    if (!later_.empty()) {
      // The rest of a click comes one message at a time, each after the
      // program has looked for input a number of times and found nothing, as
      // a hand rests on the mouse: the pointer stands over its target before
      // the press, and the button is held while the program takes up the
      // press (its poll of the mouse and keys pumps the messages more than
      // once, and a command may poll on its way to the pick).
      if (waiting < kScriptHoldPolls) return;
      queue.push_back(later_.front());
      later_.pop_front();
      return;
    }
    if (!typing_.empty()) {
      TypeNext(queue, waiting);
      return;
    }
    if (!scripted_) {
      // Nothing will ever arrive; rest while the program only waits (never
      // in a computation's look for Escape).
      if (waiting > 200 && PollMayRest()) SleepMs(2);
      return;
    }
    if (settleLeft_ > 0) {
      // A computation's look for Escape starts the count again.
      settleLeft_ = PollMayRest() ? settleLeft_ - 1 : settleRounds_;
      return;
    }
    if (idleLeft_ > 0) {
      --idleLeft_;
      return;
    }
    while (queue.empty()) {
      if (next_ >= steps_.size()) {
        ScriptEnded(queue);
        return;
      }
      const std::string line = steps_[next_++];
      if (!RunStep(line, queue)) return;  // an idle step lets one empty poll pass
    }
  }

  void Present(const Surface& frame) override { last_ = &frame; }
  void SetTitle(const std::string& utf8) override { title_ = utf8; }
  Point WindowOrigin() override { return Point{50, 50}; }
  void WarpPointer(int32_t x, int32_t y) override {
    // A real pointer reports its new place with a move; so does this one.
    mouseX_ = x;
    mouseY_ = y;
    warped_ = true;
  }
  void SetCapture(bool) override {}
  void Close() override {}

 private:
  void LoadScript(const std::string& path) {
    scripted_ = true;
    SetClock(&clock_);
    // The program changes into its program folder at start; the script and
    // its pictures are named from the folder it was started in.
    base_ = StartFolder();
    std::filesystem::path file(path);
    if (file.is_relative()) file = base_ / file;
    std::ifstream in(file);
    if (!in) {
      std::fprintf(stderr, "zarn: cannot read the script %s\n", path.c_str());
      return;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t a = line.find_first_not_of(" \t");
      if (a == std::string::npos || line[a] == '#') continue;
      steps_.push_back(line.substr(a));
    }
  }

  // The next character of a text step: once the program has looked for
  // input in vain and its key queue is empty, as a typist waits for the
  // screen. A program that takes no keys at all gets them all the same
  // after a long wait, so that the script goes on.
  void TypeNext(std::deque<Message>& queue, uint32_t waiting) {
    const bool taken = waiting >= kScriptTypePolls && TypedKeysTaken();
    if (!taken && ++typingStall_ < kScriptTypeStallPolls) return;
    queue.push_back(Message{1, kMsgChar, uint8_t(typing_.front()), KeyParam(0), 0});
    typing_.pop_front();
    typingStall_ = 0;
  }

  void ScriptEnded(std::deque<Message>& queue) {
    // Ask the program to close; if it keeps waiting, end it.
    ++endPolls_;
    if (endPolls_ == 1) {
      queue.push_back(Message{1, kMsgClose, 0, 0, 0});
    } else if (endPolls_ > 2000) {
      std::fprintf(stderr, "zarn: the script has ended but the program still waits for input\n");
      queue.push_back(Message{0, kMsgQuit, 255, 0, 0});
    }
  }

  uint32_t ButtonBits() const {
    return (left_ ? kKeyStateLeft : 0) | (right_ ? kKeyStateRight : 0) |
           (middle_ ? kKeyStateMiddle : 0);
  }

  void Fail(const std::string& line, const char* why) {
    std::fprintf(stderr, "zarn: script step \"%s\": %s\n", line.c_str(), why);
  }

  // Posts the messages of one step; false for a step that waits one empty poll.
  bool RunStep(const std::string& line, std::deque<Message>& queue) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    verb = Lower(verb);
    auto mouse = [&](uint32_t msg, uint32_t extra) {
      queue.push_back(
          Message{1, msg, ButtonBits() | extra | modBits_, MouseParam(mouseX_, mouseY_), 0});
    };
    if (verb == "idle") {
      // "idle N" lets N rounds of waiting pass.
      long rounds = 1;
      if (in >> rounds) {
        if (rounds < 1 || rounds > 1000000) {
          Fail(line, "the number of idle rounds must be 1 to 1000000");
          rounds = 1;
        }
      }
      idleLeft_ = uint32_t(rounds - 1);
      return false;
    }
    if (verb == "settle") {
      // "settle N" waits until the program has waited for input N rounds in
      // a row (20 when not given): however long a computation looks for
      // Escape, the next step comes once it is done.
      long rounds = 20;
      if (in >> rounds) {
        if (rounds < 1 || rounds > 1000000) {
          Fail(line, "the number of settle rounds must be 1 to 1000000");
          rounds = 20;
        }
      }
      settleRounds_ = settleLeft_ = uint32_t(rounds);
      return false;
    }
    if (verb == "key") {
      std::string spec;
      in >> spec;
      bool shift = false, ctrl = false, alt = false;
      for (;;) {
        std::string l = Lower(spec);
        if (l.rfind("ctrl+", 0) == 0) {
          ctrl = true;
        } else if (l.rfind("alt+", 0) == 0) {
          alt = true;
        } else if (l.rfind("shift+", 0) == 0) {
          shift = true;
        } else {
          break;
        }
        spec = spec.substr(spec.find('+') + 1);
      }
      KeyInfo key;
      if (!LookupKeyName(spec, key)) {
        Fail(line, "unknown key");
        return true;
      }
      QueueKeyStroke(queue, 1, key, shift, ctrl, alt);
      return true;
    }
    if (verb == "text") {
      size_t q1 = line.find('"');
      size_t q2 = line.rfind('"');
      if (q1 == std::string::npos || q2 <= q1) {
        Fail(line, "the text needs double quotes");
        return true;
      }
      // The characters come one at a time as the program takes them up (see
      // TypeNext): the key queue holds only 16, and a window may empty it
      // between keys.
      for (char c : Utf8ToCp1252(line.substr(q1 + 1, q2 - q1 - 1))) typing_.push_back(c);
      typingStall_ = 0;
      return false;
    }
    if (verb == "move" || verb == "click" || verb == "press" || verb == "release") {
      int x = 0, y = 0;
      if (!(in >> x >> y)) {
        Fail(line, "expects X and Y");
        return true;
      }
      std::string button = "left", word;
      modBits_ = 0;
      while (in >> word) {
        word = Lower(word);
        if (word == "left" || word == "right" || word == "middle") button = word;
        if (word == "shift") modBits_ |= kKeyStateShift;
        if (word == "ctrl") modBits_ |= kKeyStateCtrl;
      }
      const bool moved = x != mouseX_ || y != mouseY_;
      mouseX_ = x;
      mouseY_ = y;
      mouse(kMsgMouseMove, 0);
      if (verb == "move") return true;
      // Now the move, and the press too when the pointer was there already;
      // the rest of the step follows round by round.
      const size_t now = verb == "release" || !moved ? 2 : 1;
      uint32_t downMsg = button == "right" ? kMsgRightDown
                         : button == "middle" ? kMsgMiddleDown
                                              : kMsgLeftDown;
      bool& held = button == "right" ? right_ : button == "middle" ? middle_ : left_;
      if (verb == "click" || verb == "press") {
        held = true;
        mouse(downMsg, 0);
      }
      if (verb == "click" || verb == "release") {
        held = false;
        // The released button's own bit is already clear in the up message.
        mouse(downMsg + 1, 0);
      }
      while (queue.size() > now) {
        later_.push_front(queue.back());
        queue.pop_back();
      }
      modBits_ = 0;
      return true;
    }
    if (verb == "wheel") {
      int n = 0;
      in >> n;
      int delta = std::clamp(n, -273, 273) * 120;
      queue.push_back(Message{1, kMsgWheel, (uintptr_t(uint16_t(int16_t(delta))) << 16) | ButtonBits(),
                              MouseParam(mouseX_, mouseY_), 0});
      return true;
    }
    if (verb == "close") {
      queue.push_back(Message{1, kMsgClose, 0, 0, 0});
      return true;
    }
    if (verb == "stops") {
      // The file-changing calls from here on are counted (crash points).
      ArmFileStops();
      return false;
    }
    if (verb == "snapshot") {
      std::string file;
      std::getline(in >> std::ws, file);
      if (file.empty()) {
        Fail(line, "expects a file name");
        return true;
      }
      if (std::filesystem::path(file).is_relative()) file = (base_ / file).string();
      PresentFrame(true);
      if (!SaveSurfaceBmp(Framebuffer(), file)) Fail(line, "cannot write the picture");
      return true;
    }
    Fail(line, "unknown step");
    return true;
  }

  int32_t w_, h_;
  ScriptClock clock_;
  bool scripted_ = false;
  std::vector<std::string> steps_;
  size_t next_ = 0;
  uint32_t endPolls_ = 0;
  uint32_t idleLeft_ = 0;  // rounds an "idle N" step still lets pass
  uint32_t settleLeft_ = 0, settleRounds_ = 0;  // a "settle N" step's waiting rounds
  int32_t mouseX_ = 0, mouseY_ = 0;
  bool left_ = false, right_ = false, middle_ = false;
  bool warped_ = false;
  std::deque<Message> later_;  // the rest of a click, one message at a time
  std::deque<char> typing_;    // the characters of a text step still to type
  uint32_t typingStall_ = 0;   // polls the next character has waited
  uint32_t modBits_ = 0;
  const Surface* last_ = nullptr;
  std::string title_;
  std::filesystem::path base_;  // relative snapshot names are taken from here
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(int32_t w, int32_t h, const std::string& scriptPath) {
  return std::make_unique<HeadlessBackend>(w, h, scriptPath);
}

}  // namespace zarn::platform
