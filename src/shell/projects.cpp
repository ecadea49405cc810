/*
 * Packs the project folder into a .PRO file and unpacks such a file in its place, together with
 * the notes of the sign header. The file holds a two-byte version, in version 2 a title and note
 * block of fixed size, and then the archive. Opening and starting a project first pass
 * ReadyToReplaceProject, since both delete the folder's files; it saves the project's own drawing
 * and can have PackProject write the old project out. Opening unpacks into a folder beside the
 * project and replaces the old files once the archiver has succeeded. The drawing is then read
 * from the project folder.
 */
#include "shell/projects.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drawing/drawing_commands.h"
#include "drawing/drawing_file.h"
#include "drawing/selection.h"
#include "fonts/text_line_file.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/settings_file.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "shell/lha_archive.h"
#include "ui/about_box.h"
#include "ui/file_selection.h"
#include "ui/info_panel.h"
#include "ui/project_folder_panel.h"
#include "ui/status_line.h"
#include "ui/view_commands.h"
#include "ui/window_title.h"
#include "ui/work_file_cleanup.h"

namespace zarn {

namespace {

namespace fs = std::filesystem;

constexpr int16_t kLastDrawingFolderSection = 9;
// One length byte and up to 255 characters.
constexpr size_t kSectionString = 256;
constexpr float kTitleVersion = 8011;

std::string ReadShortSection(int16_t section) {
  uint8_t buffer[kSectionString];
  ReadSection(section, buffer, sizeof buffer);
  return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

// Longer names are cut at 255 characters, and the rest of the section is written as zeros.
void WriteShortSection(int16_t section, const std::string& s) {
  uint8_t buffer[kSectionString] = {};
  const size_t n = std::min<size_t>(s.size(), kSectionString - 1);
  buffer[0] = uint8_t(n);
  std::memcpy(buffer + 1, s.data(), n);
  WriteSection(section, buffer, sizeof buffer);
}

std::string FolderOf(const std::string& name) {
  std::string folder;
  GetPathPart(name, 'D', folder);
  return folder;
}

std::string UpperExt(const std::string& name) {
  std::string ext;
  GetPathPart(name, 'E', ext);
  UpperCaseUmlauts(ext);
  return ext;
}

// Whether the file lies directly in the project folder.
bool InProjectFolder(const std::string& name) {
  std::error_code ec;
  // parent_path takes off the closing slash of the folder name. weakly_canonical also accepts
  // names that do not exist yet, as when a new project file is to be saved.
  const fs::path folder = fs::weakly_canonical(fs::path(ProjectFolderPath()).parent_path(), ec);
  const fs::path parent = fs::weakly_canonical(fs::absolute(name, ec).parent_path(), ec);
  return !ec && folder == parent;
}

bool ProjectFolderHasFiles() { return !ProjectFolderNames().empty(); }

// The drawing is the project's: its name is a drawing file in the project
// folder.
bool IsProjectsDrawing(const std::string& name) {
  // The extension is compared in capitals, so ".sld" counts as well.
  return UpperExt(name) == ".SLD" && InProjectFolder(name);
}

void DeleteProjectFiles() {
  std::error_code ec;
  for (const std::string& name : ProjectFolderNames()) fs::remove(ProjectFolderPath() + name, ec);
}

std::array<std::string, 4> CurrentNotes() {
  std::array<std::string, 4> notes;
  for (int i = 0; i < 4; ++i)
    notes[size_t(i)] = std::string(reinterpret_cast<const char*>(&SignHeader.Notes[i][1]),
                                   std::min<uint8_t>(SignHeader.Notes[i][0], 50));
  return notes;
}

// A note is a length byte and at most 50 characters. The field is zeroed first so that nothing of
// a longer old note stays behind the new one.
void SetNotes(const std::array<std::string, 4>& notes) {
  for (int i = 0; i < 4; ++i) {
    const std::string& s = notes[size_t(i)];
    std::memset(SignHeader.Notes[i], 0, sizeof SignHeader.Notes[i]);
    SignHeader.Notes[i][0] = uint8_t(std::min<size_t>(s.size(), 50));
    std::memcpy(&SignHeader.Notes[i][1], s.data(), SignHeader.Notes[i][0]);
  }
}

// The question before the project folder's files go: 0 cancel, 1 save the
// project first, 2 go on without saving.
int16_t AskProjectReplace() {
  int16_t answer = 0;
  ButtonMessageBox(GetText(9895, -29),
                   GetText(2455, -39) + " PROJECT \r\n" + GetText(40, -39), GetText(100, -12),
                   "SpeichUnter", GetText(101, -12), "LOESCHEN", GetText(609, -12), "Abbruch",
                   0, 0, answer);
  return answer;
}

void AfterProjectDrawing() {
  UpdateAllLayerCounts();
  ZoomToExtents("", 2);
}

}  // namespace

std::string ProjectTitleLine() {
  std::string title = " Vornek-Project \r\n" + GetVersionLine();
  // resize pads or cuts, so the line has exactly kProjectTitleBytes with its line end; the note
  // block behind it is found by that fixed offset.
  title.resize(kProjectTitleBytes - 2, ' ');
  return title + "\r\n";
}

// Four notes of 50 characters need 206 bytes with the three line ends between them. A shorter
// block is filled with blanks, a longer one would be cut.
std::string ProjectNoteBlock(const std::array<std::string, 4>& notes) {
  std::string block;
  for (size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) block += "\r\n";
    block += notes[i];
  }
  block.resize(kProjectNoteBytes, ' ');
  return block;
}

// The carriage return moves on to the next note and the line feed is skipped, so a line end counts
// once. Characters beyond 50 in a line are dropped.
std::array<std::string, 4> ParseProjectNotes(const std::string& block) {
  std::array<std::string, 4> notes;
  size_t line = 0;
  for (char c : block) {
    if (line >= notes.size()) break;
    if (c == '\n') continue;
    if (c == '\r') {
      ++line;
      continue;
    }
    if (notes[line].size() < 50) notes[line].push_back(c);
  }
  // The block is padded with blanks behind the last line.
  if (line < notes.size()) {
    // Blanks are taken off the last line reached and nowhere else; earlier notes keep theirs, but
    // blanks that belonged to the last note are lost with the padding.
    std::string& last = notes[line];
    while (!last.empty() && last.back() == ' ') last.pop_back();
  }
  return notes;
}

int32_t RunArchiver(const std::vector<std::string>& args) {
  const int32_t result = RunArchiverArgs(args);
  // The warning is given here, so the callers just clean up after a failure and show no message of
  // their own.
  if (result != kArchiverOk) ShowWarning(GetText(9896, -39) + " " + std::to_string(result) + "!");
  return result;
}

bool WriteProjectFile(const std::string& archive, const std::string& proName, uint16_t version) {
  std::ifstream in(archive, std::ios::binary);
  if (!in) return false;
  // The version goes out low byte first: 2 becomes the bytes 2 and 0.
  std::vector<uint8_t> out{uint8_t(version), uint8_t(version >> 8)};
  if (version == 2) {
    const std::string head = ProjectTitleLine() + ProjectNoteBlock(CurrentNotes());
    out.insert(out.end(), head.begin(), head.end());
  }
  out.insert(out.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // The file is put together in memory, so a failed read returns before proName is touched.
  if (in.bad()) return false;
  return WriteFileSafely(proName, out);
}

bool ExtractProjectFile(const std::string& proName, const std::string& archive, uint16_t& version,
                        std::array<std::string, 4>& notes) {
  // Stays 0 when the file cannot be opened or has fewer than two bytes. UnpackProjectFile chooses
  // its warning by this value: 1 or 2 means damaged, anything else an unknown version.
  version = 0;
  std::ifstream in(proName, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || bytes.size() < 2) return false;
  version = uint16_t(bytes[0] | (bytes[1] << 8));
  // In version 1 the archive follows the version directly, and notes is left as the caller passed
  // it.
  size_t start = 2;
  if (version == 2) {
    if (bytes.size() < kProjectHeaderBytes) return false;
    notes = ParseProjectNotes(std::string(bytes.begin() + 2 + kProjectTitleBytes,
                                          bytes.begin() + kProjectHeaderBytes));
    start = kProjectHeaderBytes;
  } else if (version != 1) {
    return false;
  }
  return WriteFileSafely(archive, std::vector<uint8_t>(bytes.begin() + long(start), bytes.end()));
}

std::string DosUmlautsToAnsi(const std::string& name) {
  // The two tables belong together by position: byte 129 becomes 252, the first entry of each.
  // Bytes that are not listed stay as they are.
  static const uint8_t kDos[] = {129, 132, 142, 148, 153, 154, 225};
  static const uint8_t kAnsi[] = {252, 228, 196, 246, 214, 220, 223};
  std::string out = name;
  for (char& c : out)
    for (size_t i = 0; i < sizeof kDos; ++i)
      if (static_cast<uint8_t>(c) == kDos[i]) {
        c = char(kAnsi[i]);
        break;
      }
  return out;
}

void FixUmlautNames(const std::string& folder) {
  std::error_code ec;
  // The names are collected before the first rename, because a folder changed during the walk may
  // show an entry twice or not at all.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  for (const fs::path& p : files) {
    const std::string name = p.filename().string();
    const std::string stem = NameWithoutExt(name);
    const std::string fixed = DosUmlautsToAnsi(stem) + name.substr(stem.size());
    // A file that already has the corrected name is kept, and the other one stays under its old
    // name.
    if (fixed != name && !fs::exists(p.parent_path() / fixed, ec))
      fs::rename(p, p.parent_path() / fixed, ec);
  }
}

// Returns 0 for no match, 1 for exactly one and 2 for more. The name comes without its folder and
// is also set for 2, to the first match.
int16_t FindSingleFile(const std::string& pattern, std::string& name) {
  TSearchRec rec;
  if (SearchFirst(pattern, kAttrArchive | kAttrReadOnly, rec) != 0) {
    SearchClose(rec);
    return 0;
  }
  // Taken before SearchNext, which works on the same record.
  name = rec.name;
  const int16_t result = SearchNext(rec) == 0 ? 2 : 1;
  SearchClose(rec);
  return result;
}

bool UnpackProjectFile(const std::string& proName) {
  const std::string project = ProjectFolderPath();
  std::string base = project;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // A neighbour of the project folder: "work/P/" gives "work/P.new/". Both have the same parent,
  // so the files can be moved by renaming.
  const std::string fresh = base + ".new/";
  const std::string archive = WorkFolder + kWorkArchiveName;
  std::error_code ec;
  // Remains of an interrupted run would otherwise be moved into the project as well.
  fs::remove_all(fresh, ec);
  uint16_t version = 0;
  std::array<std::string, 4> notes = CurrentNotes();
  if (!ExtractProjectFile(proName, archive, version, notes)) {
    fs::remove(archive, ec);
    ShowWarning(GetText(version == 1 || version == 2 ? kTextProjectDamaged : kTextProjectVersion,
                        -39));
    ResetStatusLine();
    return false;
  }
  const int32_t result = RunArchiver({"X", archive, fresh});
  fs::remove(archive, ec);
  if (result != kArchiverOk) {
    fs::remove_all(fresh, ec);
    ResetStatusLine();
    return false;
  }
  // The unpacked project takes the place of the old one's files.
  fs::create_directories(project, ec);
  // From here on the old project is gone; the steps that return false all lie before this point.
  DeleteProjectFiles();
  for (fs::directory_iterator it(fresh, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = fs::path(project) / it->path().filename();
    // Kept apart from ec, which the loop tests, so that an error on a single entry does not end
    // the walk.
    std::error_code ignore;
    // A file cannot be renamed onto a folder, nor a folder onto one that still has contents.
    if (fs::is_directory(target, ignore)) fs::remove_all(target, ignore);
    fs::rename(it->path(), target, ignore);
  }
  fs::remove_all(fresh, ec);
  FixUmlautNames(project);
  // Set at the end, so a failed unpacking leaves the current notes alone; version 1 brings none.
  if (version == 2) SetNotes(notes);
  return true;
}

void OpenProjectDrawing(const std::string& fileName) {
  // The current name and the title change only after the file has been read.
  if (!ReadDrawingFile(fileName, 0)) return;
  SetCurrentDrawingName(fileName);
  UpdateWindowTitle(kTitleVersion);
  AfterProjectDrawing();
}

bool SaveProjectDrawing() {
  // An empty drawing counts as saved, because the callers take false as the reason to stop.
  if (!DrawingHasContent()) return true;
  const std::string name = CurrentDrawingName();
  if (!IsProjectsDrawing(name)) SetCurrentDrawingName(ProjectFolderPath() + kProjectDrawingName);
  if (SaveDrawing(0)) return true;
  // The drawing keeps the name of the file that holds it.
  SetCurrentDrawingName(name);
  return false;
}

namespace {

// The project drawing saved (`withDrawing`) and the project folder packed
// into a .PRO; false when either was wanted and did not happen.
bool PackProject(bool withDrawing) {
  if (withDrawing && !SaveProjectDrawing()) return false;
  // Tested after the drawing is saved, since that may put the first file into the folder. An empty
  // folder is a success without a .PRO file.
  if (!ProjectFolderHasFiles()) return true;
  WriteStatusLine(0, CurrentNotes()[0], kStatusWhite, kStatusBlack);
  WriteStatusLine(1, GetText(9895, -39) + ": " + GetText(606, -39), kStatusWhite, kStatusBlack);
  OpenProjectFolderPanel();
  std::string name;
  SelectFileName(ReadShortSection(kLastProjectFolderSection), ".PRO", 0, 1, name);
  if (name.empty()) {
    CloseProjectFolderPanel();
    ResetStatusLine();
    return false;
  }
  std::error_code ec;
  if (InProjectFolder(name)) {
    // A project file inside the folder it packs would pack itself.
    ShowWarning(GetText(2311, -39) + "\r\n" + GetText(2312, -39));
    fs::remove(name, ec);
    ResetStatusLine();
    CloseProjectFolderPanel();
    return false;
  }
  // The folder is remembered before packing, so it holds for the next dialog even when the
  // archiver fails. OpenProject uses the same section.
  WriteShortSection(kLastProjectFolderSection, FolderOf(name));
  const std::string archive = ProjectFolderPath() + kWorkArchiveName;
  // An archive left over from an earlier run goes first, so that the new one starts empty.
  fs::remove(archive, ec);
  bool packed = RunArchiver({"A", archive, ProjectFolderPath()}) == kArchiverOk;
  if (packed && !WriteProjectFile(archive, name, 2)) {
    ShowError(8);
    packed = false;
  }
  fs::remove(archive, ec);
  ResetStatusLine();
  CloseProjectFolderPanel();
  return packed;
}

// Before a project replaces the work files: the user's selection home and,
// when it `clears` them, the route's question. The project's own drawing
// is saved in place and asked about with the project, the relief alone
// first; any other drawing is asked about under its own name and never
// moved into the project folder, which the project question's Yes packs
// as it stands. False when any of them stops the command.
bool ReadyToReplaceProject(bool withPanel, bool clears) {
  const bool own = IsProjectsDrawing(CurrentDrawingName());
  const TClearQuestion question = own ? TClearQuestion::kProject : TClearQuestion::kNotProjects;
  if (clears ? !GoesOn(ReadyToClearDrawing(question, true)) : !TakeSelectionHome()) return false;
  // Saved before the question, so that the answer Yes can call PackProject without the drawing and
  // still pack its latest state.
  if (own && !SaveProjectDrawing()) return false;
  // An empty folder has nothing to lose, so no question is asked.
  if (!ProjectFolderHasFiles()) return true;
  if (withPanel) OpenProjectFolderPanel();
  const int16_t answer = AskProjectReplace();
  if (withPanel) CloseProjectFolderPanel();
  // A close, Escape or Cancel keeps the project; so does a wanted archive
  // that was not written.
  if (answer == 1) return PackProject(false);
  return answer == 2;
}

}  // namespace

// The result is not needed: no step follows that depends on it.
void SaveProjectArchive() { (void)PackProject(true); }

void OpenProject() {
  if (!ReadyToReplaceProject(false, true)) return;
  WriteStatusLine(1, GetText(9895, -39) + ": " + GetText(598, -39), kStatusWhite, kStatusBlack);
  std::string name;
  SelectFileName(ReadShortSection(kLastProjectFolderSection), "", 14, 0, name);
  if (name.empty()) {
    ResetStatusLine();
    return;
  }
  WriteShortSection(kLastProjectFolderSection, FolderOf(name));
  std::string ext;
  GetPathPart(name, 'E', ext);
  if (ext != ".PRO" && ext != ".pro") {
    // Anything without the project extension is loaded as a plain drawing, and the project folder
    // keeps its files.
    if (LoadDrawing(name)) AfterProjectDrawing();
    ResetStatusLine();
    return;
  }
  // Unpacking deletes the project folder's files, and a project file lying there could go with
  // them.
  if (InProjectFolder(name)) {
    ShowWarning(GetText(2309, -39) + "\r\n" + GetText(2310, -39));
    ResetStatusLine();
    return;
  }
  if (UnpackProjectFile(name)) {
    WriteShortSection(kLastDrawingFolderSection, ProjectFolderPath());
    ClearStatusLine();
    const std::string drawing = ProjectFolderPath() + kProjectDrawingName;
    std::string single;
    // The drawing under the project's own name comes first, then a single .SLD file; with several
    // the user chooses, and with none the project opens without a drawing.
    if (IsFilePresent(drawing)) {
      OpenProjectDrawing(drawing);
    } else {
      const int16_t found = FindSingleFile(ProjectFolderPath() + "*.SLD", single);
      if (found == 1) OpenProjectDrawing(ProjectFolderPath() + single);
      else if (found == 2) OpenDrawingDialog(0);
    }
  }
  ResetStatusLine();
}

void NewProject() {
  // Noted once before the call, which may itself save a drawing into the folder. The same value
  // decides whether the user is asked about clearing and whether the work files are cleared, so
  // the two stay in step; with an empty folder the work files are kept.
  const bool replaces = ProjectFolderHasFiles();
  if (!ReadyToReplaceProject(true, replaces)) return;
  if (replaces) ClearWorkFiles(kClearEverything);
  DeleteProjectFiles();
}

}  // namespace zarn
