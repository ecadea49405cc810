// The main window of a benchmark run, on the headless backend: opened once
// per process by whichever benchmark needs it first.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/drawing_device.h"
#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "platform/audio.h"
#include "platform/window.h"

namespace zarn::bench {

inline void EnsureMainWindow() {
  if (MainWindow != 0) return;
  platform::SetAudioSilent(true);
  platform::UseHeadlessBackend(800, 600);
  InitGreyImageHeader();
  CreateMainWindow(0, 2);
  BeginDrawing();
}

// The main window with its drawing device on the whole client area.
inline void EnsureDrawingWindow() {
  EnsureMainWindow();
  GetClientSize(ScreenLastColumn, ScreenLastRow);
  SetFullViewPort();
}

// A program folder of the benchmark's own under the temporary folder, made
// the current, program and working folder while the object lives.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() /
              ("zarn-bench-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
    ProgramFolder = WorkFolder = path_.string() + "/";
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace zarn::bench
