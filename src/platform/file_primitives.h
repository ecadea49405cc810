// A routine that renames, copies or erases a file given by its name (or by a
// file variable assigned to it). Each header that declares such routines
// lists them beside their declarations in a table of these rows; this one
// lists the standard library's and the system's. The source check of the
// current relief finds its moves through the tables, and finds a table
// that it does not read, and a routine named like a file move that no
// table lists.
#pragma once

#include <cstdint>
#include <string_view>

namespace zarn::platform {

enum class TFileDeed : uint8_t { Rename, Copy, Erase };

struct TFileRoutine {
  std::string_view Qualifier;  // the namespace a call may name it through, "" none
  std::string_view Name;
  TFileDeed Deed;
  uint8_t Argument;  // the argument naming the file renamed, copied or erased, from 0
};

inline constexpr TFileRoutine kSystemFileRoutines[] = {
    {"std::", "rename", TFileDeed::Rename, 0},
    {"std::", "remove", TFileDeed::Erase, 0},
    {"std::filesystem::", "rename", TFileDeed::Rename, 0},
    {"std::filesystem::", "copy_file", TFileDeed::Copy, 0},
    {"std::filesystem::", "copy", TFileDeed::Copy, 0},
    {"std::filesystem::", "remove", TFileDeed::Erase, 0},
    {"std::filesystem::", "remove_all", TFileDeed::Erase, 0},
    {"::", "unlink", TFileDeed::Erase, 0},
};

}  // namespace zarn::platform
