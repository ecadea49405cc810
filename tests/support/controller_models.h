// Models of the controllers the serial drivers speak to, for the simulated
// controller (simulated_controller.h): each parses what its controller
// receives, keeps the state the driver relies on and answers as that
// controller does. The text-only machines (MIMAKI, vav, Gravograph, Roland)
// never answer; their tests read the controller's received bytes with the
// splitting helpers below.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <deque>
#include <string>
#include <vector>

#include "support/simulated_controller.h"

namespace zarn::testing {

// The texts of a byte stream, each ended by `terminator` (a last text
// without it is kept too).
inline std::vector<std::string> SplitTexts(const std::string& stream, char terminator) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : stream) {
    if (c == terminator) {
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s.push_back(char(uint8_t(v)));
  return s;
}

// LANG MCG: command bytes with their argument lengths; the position from the
// reference, absolute and relative moves; answers to 'l', 0x8E, '5', '7'.
class McgModel : public ControllerModel {
 public:
  struct Command {
    uint8_t code;
    std::string args;
  };
  // The surface the probe touches: contact once the Z position (in steps)
  // reaches it.
  void SetSurfaceZ(int32_t steps) {
    surface_ = steps;
    hasSurface_ = true;
  }
  // A work piece standing on the table: contact while X and Y (in steps)
  // lie inside the box, edges included, whatever the Z.
  void SetWorkPieceXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    piece_[0] = x1, piece_[1] = y1, piece_[2] = x2, piece_[3] = y2;
    hasPiece_ = true;
    bore_ = false;
  }
  // A square bore: contact once X or Y (in steps) leaves the box.
  void SetBoreXY(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    SetWorkPieceXY(x1, y1, x2, y2);
    bore_ = true;
  }
  // The reply to '5' in place of the position (cut to `length` bytes).
  void SetPositionReply(const std::string& reply) { positionReply_ = reply; }
  void SetMeasureReply(uint16_t steps) { measure_ = steps; }
  void SetBusyPolls(int n) { busyPolls_ = n; }

  const std::vector<Command>& Commands() const { return commands_; }
  struct Position {
    int32_t x, y, z;
    bool operator==(const Position&) const = default;
  };
  // A modelled surface: its Z (in steps, positive downwards) under each X
  // and Y. A measuring request ('7') then answers the travel from the
  // present Z down to it, and the point is kept in Probes().
  void SetSurface(std::function<int32_t(int32_t x, int32_t y)> surfaceZ) { surfaceAt_ = std::move(surfaceZ); }
  const std::vector<Position>& Probes() const { return probes_; }
  // Where the machine stood after each relative move (the feed moves of a
  // job), and after every move of any kind, in steps.
  const std::vector<Position>& Feeds() const { return feeds_; }
  const std::vector<Position>& Path() const { return path_; }
  int32_t X() const { return pos_[0]; }
  int32_t Y() const { return pos_[1]; }
  int32_t Z() const { return pos_[2]; }

  void Take(uint8_t byte, const Answer& answer) override {
    if (!inCommand_) {
      current_ = Command{byte, {}};
      inCommand_ = true;
      need_ = ArgumentCount(byte);
    } else {
      current_.args.push_back(char(byte));
    }
    if (int(current_.args.size()) < need_) return;
    inCommand_ = false;
    commands_.push_back(current_);
    Apply(current_, answer);
  }

  static int ArgumentCount(uint8_t code) {
    switch (code) {
      case 'a': case 'b': case 0x60: case 'f': case 'A': case 'h': case 'g': case '{': case 't':
        return 1;
      case 0x80: return 2;
      case '0': return 9;
      default: break;
    }
    if (code >= 0x18 && code <= 0x1F) return 3;
    if (code >= 0x28 && code <= 0x2F) return 6;
    return 0;
  }

 private:
  static int32_t From24(const std::string& b, size_t at) {
    const int32_t low = (uint8_t(b[at]) & 0x7F) * 65536 + uint8_t(b[at + 1]) * 256 + uint8_t(b[at + 2]);
    return uint8_t(b[at]) > 0x7F ? low - 8388608 : low;
  }
  static std::string To24(int32_t v) {
    const uint32_t u = uint32_t(v) & 0xFFFFFF;
    return Bytes({int(u >> 16), int((u >> 8) & 0xFF), int(u & 0xFF)});
  }

  void Apply(const Command& c, const Answer& answer) {
    const uint8_t code = c.code;
    if (code == 'A') pos_[0] = pos_[1] = pos_[2] = 0;
    if (code == '0')
      for (int i = 0; i < 3; ++i) pos_[i] = From24(c.args, size_t(3 * i));
    if ((code >= 0x18 && code <= 0x1F) || (code >= 0x28 && code <= 0x2F)) {
      const bool wide = code >= 0x28;
      for (int i = 0; i < 3; ++i) {
        const int32_t d = wide ? uint8_t(c.args[2 * i]) * 256 + uint8_t(c.args[2 * i + 1])
                               : uint8_t(c.args[i]);
        pos_[i] += (code & (0x04 >> i)) ? -d : d;
      }
      feeds_.push_back({pos_[0], pos_[1], pos_[2]});
    }
    if (code == 'A' || code == '0' || (code >= 0x18 && code <= 0x1F) || (code >= 0x28 && code <= 0x2F))
      path_.push_back({pos_[0], pos_[1], pos_[2]});
    if (code == 'l') {
      if (busyPolls_ > 0) {
        --busyPolls_;
        answer("B", 0);
      } else {
        answer(" ", 0);
      }
    }
    if (code == 0x8E) answer(std::string(1, Touching() ? '\x20' : '\x00'), 0);
    if (code == '5') answer(positionReply_.empty() ? To24(pos_[0]) + To24(pos_[1]) + To24(pos_[2])
                                                   : positionReply_, 0);
    if (code == '7' && surfaceAt_) {
      probes_.push_back({pos_[0], pos_[1], pos_[2]});
      const int32_t travel = std::clamp(surfaceAt_(pos_[0], pos_[1]) - pos_[2], 0, 65535);
      answer(Bytes({travel >> 8, travel & 0xFF}), 0);
    } else if (code == '7') {
      answer(Bytes({measure_ >> 8, measure_ & 0xFF}), 0);
    }
  }

  bool Touching() const {
    if (hasSurface_ && pos_[2] >= surface_) return true;
    if (!hasPiece_) return false;
    const bool inside = pos_[0] >= piece_[0] && pos_[0] <= piece_[2] && pos_[1] >= piece_[1] &&
                        pos_[1] <= piece_[3];
    return bore_ ? !inside : inside;
  }

  std::vector<Command> commands_;
  std::vector<Position> feeds_, path_;
  Command current_{};
  bool inCommand_ = false;
  int need_ = 0;
  int32_t pos_[3] = {0, 0, 0};
  int32_t surface_ = 0;
  bool hasSurface_ = false;
  int32_t piece_[4] = {0, 0, 0, 0};
  bool hasPiece_ = false;
  bool bore_ = false;
  std::string positionReply_;
  int measure_ = 0;
  int busyPolls_ = 0;
  std::function<int32_t(int32_t, int32_t)> surfaceAt_;
  std::vector<Position> probes_;
};

// Kuhlmann: commands found in the byte stream, answered as soon as " OS",
// "OX ", "OE", "LI 5 " or "OT" has arrived. The Z position comes from the
// "Z x y z" lines (the third number is -Z).
class KuhlmannModel : public ControllerModel {
 public:
  std::string StateReply = "S 1 B\r\n";  // ends with "B": no "OX " exchange
  std::string OxReply = "OX 3000\r\n";
  uint64_t OxReplyDelayMs = 0;
  std::string OeReply = "OE 0\r\n";
  // The replies to "OT", in order; the last one repeats.
  std::deque<std::string> OtReplies{"OT 1.5 -2.25 3\r\n"};
  double SurfaceZ = 1e9;  // contact from this Z on

  double Z() const { return z_; }
  int ProbeQueries() const { return probes_; }

  void Take(uint8_t byte, const Answer& answer) override {
    stream_.push_back(char(byte));
    line_.push_back(char(byte));
    if (byte == 10) {
      // Lines without an end of their own ("LI 5 ") can stand before it.
      if (const size_t at = line_.rfind("Z "); at != std::string::npos) {
        const char* p = line_.c_str() + at + 2;
        char* end = nullptr;
        std::strtod(p, &end);
        std::strtod(end, &end);
        z_ = -std::strtod(end, &end);
      }
      line_.clear();
    }
    if (EndsWith(" OS")) answer(StateReply, 0);
    else if (EndsWith("OX ")) answer(OxReply, OxReplyDelayMs);
    else if (EndsWith("OE")) answer(OeReply, 0);
    else if (EndsWith("LI 5 ")) {
      ++probes_;
      answer(z_ >= SurfaceZ - 1e-6 ? "0" : "1", 0);
    } else if (EndsWith("OT")) {
      answer(OtReplies.front(), 0);
      if (OtReplies.size() > 1) OtReplies.pop_front();
    }
  }

 private:
  bool EndsWith(const std::string& s) const {
    return stream_.size() >= s.size() && stream_.compare(stream_.size() - s.size(), s.size(), s) == 0;
  }
  std::string stream_, line_;
  double z_ = 0;
  int probes_ = 0;
};

// PC - NC: CR-ended lines; the reply to "$Hzxy" after a delay, since the
// driver purges its input right after sending it.
class PcNcModel : public ControllerModel {
 public:
  uint64_t HomeReplyDelayMs = 20;
  bool Silent = false;
  void Take(uint8_t byte, const Answer& answer) override {
    if (byte != 13) {
      line_.push_back(char(byte));
      return;
    }
    if (line_ == "$Hzxy" && !Silent) answer("H0\r", HomeReplyDelayMs);
    line_.clear();
  }

 private:
  std::string line_;
};

// A text-only machine whose buffer fills: once it has taken `bytes` bytes it
// holds the sender with XOFF and never lets go.
class XoffAfterBytes : public ControllerModel {
 public:
  explicit XoffAfterBytes(size_t bytes) : left_(bytes) {}
  void Take(uint8_t, const Answer& answer) override {
    if (left_ > 0 && --left_ == 0) answer("\x13", 0);
  }

 private:
  size_t left_;
};

}  // namespace zarn::testing
