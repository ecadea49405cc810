// The routines that rename, copy or erase a file given by its name (or by a
// file variable assigned to it), from here, the checked and silent file
// routines up to the copies of the drawing and relief rooms, and the
// standard library's. A new such routine is added here too: the source
// check of the current relief finds its moves through this list.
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

inline constexpr TFileRoutine kFileRoutines[] = {
    // The standard library's and the system's.
    {"std::", "rename", TFileDeed::Rename, 0},
    {"std::", "remove", TFileDeed::Erase, 0},
    {"std::filesystem::", "rename", TFileDeed::Rename, 0},
    {"std::filesystem::", "copy_file", TFileDeed::Copy, 0},
    {"std::filesystem::", "copy", TFileDeed::Copy, 0},
    {"std::filesystem::", "remove", TFileDeed::Erase, 0},
    {"std::filesystem::", "remove_all", TFileDeed::Erase, 0},
    {"::", "unlink", TFileDeed::Erase, 0},
    // platform/files.h
    {"platform::", "RenameReplacing", TFileDeed::Rename, 0},
    // foundation/checked_files.h: the checked routines and the unchecked ones.
    {"", "Erase", TFileDeed::Erase, 0},
    {"", "ReName", TFileDeed::Rename, 0},
    {"", "ReNameFile", TFileDeed::Rename, 0},
    {"unchecked::", "Erase", TFileDeed::Erase, 0},
    {"unchecked::", "Rename", TFileDeed::Rename, 0},
    // foundation/silent_files.h
    {"", "DeleteFileQuiet", TFileDeed::Erase, 0},
    {"", "RenameFileQuiet", TFileDeed::Rename, 0},
    // foundation/element_file_utils.h
    {"", "DeleteFileIfExists", TFileDeed::Erase, 0},
    {"", "RenameWorkFile", TFileDeed::Rename, 0},
    // foundation/folders.h
    {"", "CopyFileAtomically", TFileDeed::Copy, 0},
    // drawing/element_utils.h, drawing/drawing_layers.h, drawing/selection.h,
    // drawing/toolpath_files.h
    {"", "CopyFileBytes", TFileDeed::Copy, 0},
    {"", "CopyElementFileRaw", TFileDeed::Copy, 0},
    {"", "CopyFileBytesQuiet", TFileDeed::Copy, 0},
    {"", "EraseFileIfPresent", TFileDeed::Erase, 0},
    {"", "CopyComplete", TFileDeed::Copy, 0},
    {"", "CopyToTargetDisk", TFileDeed::Copy, 1},
    // ui/picture_files.h
    {"", "DeleteFileIfPresent", TFileDeed::Erase, 0},
    // machining/cam_edit_database.h
    {"", "CopyFileWhole", TFileDeed::Copy, 0},
    // relief/model/files: relief_commands.h (and its own block copy),
    // float_relief.h, restore_copies.h
    {"", "CopyFileBlocks", TFileDeed::Copy, 0},
    {"", "CopyBlocks", TFileDeed::Copy, 0},
    {"", "CopyFloatRelief", TFileDeed::Copy, 0},
    {"", "KeepRestoreCopy", TFileDeed::Copy, 0},
    // signs/scale/scale_files.h, shell/language_files.h
    {"", "CopyFileBlockwise", TFileDeed::Copy, 0},
    {"", "CopyLanguageFile", TFileDeed::Copy, 0},
};

}  // namespace zarn::platform
