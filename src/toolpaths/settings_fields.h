// One settings section read into memory, its fields read and changed by
// byte offset, and written back so that only the bytes changed here reach
// the settings image: several commands share sections 0, 5 and 35, and one
// never clears the bytes another owns.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/settings_file.h"

namespace zarn {

class TSectionImage {
 public:
  explicit TSectionImage(int16_t section)
      : section_(section),
        size_(uint16_t(GetSectionOffset(int16_t(section + 1)) - GetSectionOffset(section))),
        bytes_(size_),
        read_(size_) {
    ReadSection(section_, bytes_.data(), size_);
    read_ = bytes_;
  }
  template <typename T>
  T Get(size_t at) const {
    T v{};
    if (at + sizeof(T) <= bytes_.size()) std::memcpy(&v, bytes_.data() + at, sizeof(T));
    return v;
  }
  template <typename T>
  void Set(size_t at, T v) {
    if (at + sizeof(T) <= bytes_.size()) std::memcpy(bytes_.data() + at, &v, sizeof(T));
  }
  float F(size_t at) const { return Get<float>(at); }
  void SetF(size_t at, float v) { Set<float>(at, v); }
  // Writes back the bytes that differ from what was read, over the section
  // as it stands now.
  void Write() {
    std::vector<uint8_t> now(size_);
    ReadSection(section_, now.data(), size_);
    for (size_t i = 0; i < size_; ++i)
      if (bytes_[i] != read_[i]) now[i] = bytes_[i];
    WriteSection(section_, now.data(), size_);
    read_ = bytes_;
  }

 private:
  int16_t section_;
  uint16_t size_;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> read_;
};

}  // namespace zarn
