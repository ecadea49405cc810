// Records the calls of a table of std::function routines: each entry
// replaced by a recorder writes "Name(arg,arg)" into a list, so a test sees
// which routines a command reached, in what order and with what. File names
// are recorded without their folder; the work area and the layer
// visibility table by name.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/element_file_utils.h"
#include "foundation/element_records.h"
#include "foundation/settings_file.h"
#include "ui/view_content.h"

namespace zarn::testing {

inline std::string RecordedArg(const std::string& s) {
  const size_t slash = s.find_last_of('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}
inline std::string RecordedArg(bool b) { return b ? "true" : "false"; }
inline std::string RecordedArg(float f) { return std::to_string(int64_t(f)); }
template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
std::string RecordedArg(T v) {
  return std::to_string(int64_t(v));
}
inline std::string RecordedArg(const TBoxRec& box) {
  return std::memcmp(&box, &WorkArea, sizeof box) == 0 ? "WorkArea" : "box";
}
inline std::string RecordedArg(uint8_t (&flags)[kLayerTableSize]) {
  return &flags == &LayerVisible ? "LayerVisible" : "flags";
}

// An argument vector: its elements, each like a file name.
inline std::string RecordedArg(const std::vector<std::string>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + RecordedArg(v[i]);
  return s;
}

class RoutineRecorder {
 public:
  // Every call in order.
  std::vector<std::string> calls;
  // Results of the routines that answer true or false (false unless set).
  std::map<std::string, bool> answers;
  // Runs after a routine was recorded, by the routine's name.
  std::map<std::string, std::function<void()>> effects;

  std::string Joined() const {
    std::string s;
    for (const std::string& c : calls) s += (s.empty() ? "" : "; ") + c;
    return s;
  }

  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c.rfind(prefix + "(", 0) == 0 ? 1 : 0;
    return n;
  }

  template <typename R, typename... A>
  void Install(std::function<R(A...)>& entry, const char* name) {
    entry = [this, name](A... args) -> R {
      std::string s = std::string(name) + "(";
      bool first = true;
      ((s += first ? "" : ",", s += RecordedArg(args), first = false), ...);
      calls.push_back(s + ")");
      auto effect = effects.find(name);
      if (effect != effects.end()) effect->second();
      if constexpr (std::is_same_v<R, bool>) {
        auto answer = answers.find(name);
        return answer != answers.end() && answer->second;
      } else if constexpr (!std::is_void_v<R>) {
        return R{};
      }
    };
  }
};

}  // namespace zarn::testing
