/*
 * Runs the file selection from a kind number or an extension to a checked file name.
 * SelectFileName builds the filter and the accepted extensions, hands the dialog its texts and
 * callbacks, and checks the returned name against the same accepted list; an empty name stands for
 * both cancel and refusal. The string helpers cut filters and paths into parts, and the note
 * helpers convert between text with line breaks and a fixed block of length-prefixed lines.
 * DrawFilePreview and BrowseLibraryCallback are called back by the dialog, so they run between the
 * setting and clearing of FileDialogOpen.
 */
#include "ui/file_selection.h"

#include <filesystem>
#include <fstream>

#include "foundation/folders.h"
#include "foundation/main_window.h"
#include "foundation/short_strings.h"
#include "foundation/texts.h"
#include "platform/files.h"
#include "ui/file_dialog.h"
#include "ui/library_browser.h"
#include "ui/project_folder_panel.h"
#include "ui/file_previews.h"
#include "ui/pointer_input.h"

namespace zarn {

namespace {

// One row for each kind, indexed directly by the kind number, so the order of the rows is part of
// the interface.
struct TKindFilter {
  // Pairs of description and pattern separated by bars, in the form ParseDialogFilter takes apart;
  // several patterns of one entry are joined by semicolons.
  const char* Filter;
  // Extensions run together with their dots, walked by NextFilterExtension. Trailing spaces, as in
  // ".AI ", are dropped there before comparing.
  const char* Accepted;
};

// Kinds 1 to 28 (kind 10 only when its extension is a wildcard).
const TKindFilter kKindFilters[] = {
    {nullptr, nullptr},
    {"Vornek-Data LG1, Z2R|*.lg1;*.z2r|LG1|*.lg1|Z2R|*.z2r|", ".LG1.Z2R"},
    {"LG1|*.lg1|", ".LG1"},
    {"Z2R|*.z2r|", ".Z2R"},
    {"Vornek-Data SLD, LG1, Z2R|*.sld;*.lg1;*.z2r|SLD|*.sld|LG1|*.lg1|Z2R|*.z2r|",
     ".SLD.LG1.Z2R"},
    {"PLI|*.pli|", ".PLI"},
    {"ZRL|*.zrl|", ".ZRL"},
    {"PCX|*.pcx|", ".PCX"},
    {"PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|", ".PCX.TIF.BMP"},
    {"Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI "},
    {"*.*|*.*|", ".*"},
    {"WZB|*.wzb|", ".WZB"},
    {"PFB|*.pfb|", ".PFB"},
    {"Vornek Relief ZRP(packed), ZRL(unpacked)|*.zrp;*.zrl|ZRP|*.zrp|ZRl|*.zrl|", ".ZRP.ZRL"},
    {"Vornek Project PRO, SLD, LG1, Z2R|*.pro;*.sld;*.lg1;*.z2r|PRO|*.pro|SLD|*.sld|LG1|*.lg1|"
     "Z2R|*.z2r|",
     ".PRO.SLD.LG1.Z2R"},
    {"PCX, BMP, GIF, JPG, JPEG, TIF, TIFF|*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff|PCX|*.pcx|"
     "BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|TIF|*.tif;*.tiff|",
     ".PCX.BMP.GIF.JPG.JPEG.TIF.TIFF"},
    {"ZRL, ZRP, PCX, BMP, GIF, JPG, JPEG|*.zrl;*.zrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|ZRL|*.zrl|"
     "ZRP|*.zrp|PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
     ".ZRL.ZRP.PCX.BMP.GIF.JPG.JPEG"},
    {"AKV|*.akv|", ".AKV"},
    {"Relief ZRL, ZRP, ZRS, RLF|*.zrl;*.zrp;*.zrs;*.rlf|ZRL|*.zrl|ZRP|*.zrp|ZRS|*.zrs|RLF|"
     "*.rlf|",
     ".ZRL.ZRP.ZRS.RLF"},
    {"HPGL PLT, HPG|*.plt;*.hpg|PLT|*.plt|HPG|*.hpg|", ".PLT.HPG"},
    {"Prograv SOR|*.sor|", ".SOR"},
    {"BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|", ".PCX.BMP.GIF.JPG"},
    {"BMP, GIF, JPG, JPEG, TIF, TIFF, PCX, STL, DXF, ZRL, ZRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;"
     "*.tif;*.tiff;*.pcx;*.stl;*.dxf;*.zrl;*.zrp;*.rlf|BMP - Windows Bitmap|*.bmp|"
     "GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|"
     "*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|STL - Stereolithography|*.stl|"
     "DXF - AutoCAD 3D-Face|*.dxf|ZRL - Vornek relief, unpacked|*.zrl|"
     "ZRP - Vornek relief, packed|*.zrp|RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.STL.DXF.ZRL.ZRP.ZRS.RLF"},
    {"CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO data|*.cnc|MES - WinPC-NC probe data|*.mes|",
     ".CNC.MES"},
    {"NC, DXF|*.nc;*.dxf|NC  - NCGraf ISO points|*.nc |DXF - NCGraf DXF points|*.dxf|",
     ".NC.DXF"},
    {"ASC, DXF, IBL, MF|*.asc;*.dxf;*.ibl;*.mf|ASC - ASCII points|*.asc|"
     "DXF - DXF points|*.dxf|IBL - Points|*.ibl|MF  - Scantech Meta|*.mf |",
     ".ASC.DXF.IBL.MF "},
    {"JPG, JPEG, AVI, mpg, MOV, mp4|*.jpg;*.jpeg;*.avi;*.mpg;*.mov;*.mp4|JPG - JPEG Bitmap|"
     "*.jpg;*.jpeg|AVI - AVI-Movie|*.avi|mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|"
     "mp4 - mp4-Movie|*.mp4|",
     ".JPG.JPEG.AVI.MPG.MOV.MP4"},
    {"BMP, GIF, JPG, JPEG, PCX, TIF, TIFF, ZRL, ZRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;"
     "*.pcx;*.zrl;*.zrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|"
     "JPG - JPEG Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|"
     "*.pcx|ZRL - Vornek relief, unpacked|*.zrl|ZRP - Vornek relief, packed|*.zrp|"
     "RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.ZRL.ZRP.ZRS.RLF"},
    {"SLD, LG1, Z2R, AI, EPS, PLT, DXF, WMF|*.sld;*.lg1;*.z2r;*.ai;*.eps;*.plt;*.dxf;*.wmf|"
     "SLD - Vornek|*.sld|LG1 - LANG|*.lg1|Z2R - Vornek|*.z2r|AI  - Adobe Illustrator|*.ai|"
     "EPS - Adobe Illustrator|*.eps|PLT - HP-GL|*.plt|DXF - AutoCAD|*.dxf|WMF - Windows|*.wmf|",
     ".SLD.LG1.Z2R.AI.EPS.PLT.DXF.WMF"},
};
// BuildFileFilter uses this as the upper bound of its table access; raise it together with adding
// a row.
constexpr uint8_t kLastKind = 28;
// Row 0 holds null pointers and counts here too, hence the + 1. It is never read, because
// BuildFileFilter always treats kind 0 as an extension of its own.
static_assert(sizeof(kKindFilters) / sizeof(kKindFilters[0]) == kLastKind + 1);

// Changes A to Z alone, so bytes of umlauts and other characters pass through untouched.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Every mode outside 1 to 3 falls back to text 598, which is also the OK text of the dialogs that
// don't save.
std::string DialogTitle(uint8_t mode) {
  switch (mode) {
    case 1: return GetText(739, -12);
    case 2: return GetText(3375, -20);
    case 3: return GetText(3373, -20);
    default: return GetText(598, -29);
  }
}

// With kind 0 the extension decides, and the comparison is exact: ".SLD" matches, ".sld" does not.
// For other kinds the number alone decides and ext is ignored, so kind 10 gets no preview even
// when it carries an extension.
bool PreviewApplies(const std::string& ext, uint8_t kind, uint8_t mode) {
  if (mode == kFileModeSave) return false;
  if (kind == 0) {
    for (const char* e : {".SLD", ".LG1", ".Z2R", ".ZRL", ".ZRP", ".ZRS", ".RLF", ".SOR", ".STL"})
      if (ext == e) return true;
    return false;
  }
  return (kind >= 1 && kind <= 8) || (kind >= 13 && kind <= 16) || kind == 18 || kind == 20 ||
         kind == 22 || kind == 27;
}

void BuildFileFilter(const std::string& ext, uint8_t kind, std::string& filter,
                     std::string& accepted) {
  // Kind 10 acts like kind 0 when it brings a real extension; with an empty one or ".*" it uses
  // its own table row.
  const bool fromExt = kind == 0 || (kind == 10 && !ext.empty() && ext != ".*");
  if (fromExt) {
    // The description is at most three characters, the pattern is the full extension: ".LG1" gives
    // "LG1|*.LG1|", while ".JPEG" gives "JPE|*.JPEG|".
    filter = (ext.size() > 1 ? ext.substr(1, 3) : std::string()) + "|*" + ext + "|";
    accepted = ext;
  } else if (kind >= 1 && kind <= kLastKind) {
    filter = kKindFilters[kind].Filter;
    accepted = kKindFilters[kind].Accepted;
  } else {
    // Kinds above the last row are treated as all files rather than reading past the table.
    filter = kKindFilters[10].Filter;
    accepted = kKindFilters[10].Accepted;
  }
}

// Returns the extension at pos, upper-cased, and moves pos behind it; an empty result means the
// end. With ".NC.DXF" the first call sees ".NC.D", returns ".NC" and sets pos to 3, the second
// returns ".DXF".
std::string NextFilterExtension(const std::string& accepted, size_t& pos) {
  if (pos >= accepted.size()) return {};
  // Five characters hold a dot and up to four letters, enough for ".JPEG"; a longer extension
  // would be split into wrong pieces.
  std::string piece = accepted.substr(pos, 5);
  const size_t dot = piece.find('.', 1);
  if (dot == 1) {  // two dots in a row: an empty piece ends the walk
    pos += 1;
    return {};
  }
  if (dot != std::string::npos) {
    piece.resize(dot);
    pos += dot;
  } else {
    // No further dot within the five characters: either a four-letter extension fills them or the
    // list ends here. Passing the end is fine, since the next call tests pos first.
    pos += 5;
  }
  while (!piece.empty() && piece.back() == ' ') piece.pop_back();
  UpperCaseUmlauts(piece);
  return piece;
}

// Folder keeps its closing separator and ext its dot, so folder + name + ext gives the path back
// unchanged.
void SplitFilePath(const std::string& path, std::string& folder, std::string& name,
                   std::string& ext) {
  const size_t slash = path.find_last_of("/\\");
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // The dot is searched after the last separator, so "a.b/part" has no extension instead of
  // ".b/part".
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    name = file;
    ext.clear();
  } else {
    name = file.substr(0, dot);
    ext = file.substr(dot);
  }
}

// Upper-cases the extension in fileName even when it is accepted. A refused name is cleared after
// the warning, and an empty one returns at once, so a cancelled dialog brings no warning.
void CheckChosenExtension(std::string& fileName, const std::string& accepted) {
  if (fileName.empty()) return;
  std::string folder, name, ext;
  SplitFilePath(fileName, folder, name, ext);
  UpperCaseUmlauts(ext);
  fileName = folder + name + ext;
  size_t pos = 0;
  for (std::string piece = NextFilterExtension(accepted, pos); !piece.empty();
       piece = NextFilterExtension(accepted, pos)) {
    // A star right after the dot, as in the ".*" of kind 10, accepts everything, including a name
    // without an extension.
    if (piece == ext || (piece.size() > 1 && piece[1] == '*') || piece == ".???") return;
  }
  ShowWarning(GetText(1091, -29));
  fileName.clear();
}

// Turns "LG1, Z2R|*.lg1;*.z2r|" into one entry whose default extension is "lg1", the first of its
// patterns.
std::vector<TFilterEntry> ParseDialogFilter(const std::string& filter) {
  std::vector<TFilterEntry> entries;
  const std::string wrapped = "|" + filter + "|";
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < wrapped.size()) {
    size_t bar = wrapped.find('|', start);
    if (bar == std::string::npos) bar = wrapped.size();
    // Empty pieces are dropped, so the added outer bars and a closing bar in the filter make no
    // entries. An empty description would therefore shift the pairs.
    if (bar > start) pieces.push_back(wrapped.substr(start, bar - start));
    start = bar + 1;
  }
  // Pieces are taken in twos; a last description without a pattern is left out.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    TFilterEntry entry;
    entry.Description = pieces[i];
    entry.Pattern = LowerAscii(pieces[i + 1]);
    // Skips the "*." in front, leaving the bare extension without a dot, as CompleteChosenName
    // expects it.
    std::string first = entry.Pattern.size() > 2 ? entry.Pattern.substr(2) : std::string();
    first = first.substr(0, first.find(';'));
    while (!first.empty() && first.back() == ' ') first.pop_back();
    // "*.*" leaves "*", which becomes an empty default, so nothing is appended to a name typed
    // under that entry.
    entry.DefaultExt = first == "*" ? std::string() : first;
    entries.push_back(entry);
  }
  return entries;
}

std::vector<std::string> ParsePreviewExtensions(const std::string& list) {
  std::vector<std::string> entries;
  // The added dot closes the last extension, so it is found like the others. ".z2r.pli" gives
  // ".z2r" and ".pli"; two dots in a row add nothing.
  const std::string text = LowerAscii(list) + ".";
  size_t dot = text.find('.');
  while (dot != std::string::npos) {
    const size_t next = text.find('.', dot + 1);
    if (next == std::string::npos) break;
    if (next > dot + 1) entries.push_back(text.substr(dot, next - dot));
    dot = next;
  }
  return entries;
}

// With default "lg1", both "part" and "part." become "part.lg1", while "part.z2r" keeps its own
// extension.
std::string CompleteChosenName(const std::string& name, const std::string& defaultExt) {
  if (defaultExt.empty() || name.empty()) return name;
  std::string folder, base, ext;
  SplitFilePath(name, folder, base, ext);
  if (ext == ".") return name + defaultExt;
  if (ext.empty()) return name + "." + defaultExt;
  return name;
}

// True when nothing follows the last separator or when the last part contains a star, so an empty
// path counts too.
bool NamesFolder(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.empty() || file.find('*') != std::string::npos;
}

std::string NoteToText(const TFileNote& note) {
  std::string text;
  for (int i = 0; i < kNoteLines; ++i) {
    // Each line has a slot of fixed size: one length byte, then room for kNoteLineLength
    // characters.
    const size_t at = static_cast<size_t>(i) * (kNoteLineLength + 1);
    const uint8_t length = note[at];
    // A length beyond the slot means the bytes are no note, so the whole text is given up rather
    // than this line alone.
    if (length > kNoteLineLength) return {};
    if (i > 0) text += "\r\n";
    text.append(reinterpret_cast<const char*>(&note[at + 1]), length);
  }
  return text;
}

// CR, LF and CR LF each end one line. A break at the end yields a last empty line: "a\r\n" gives
// "a" and "", whereas empty text gives no lines.
std::vector<std::string> SplitNoteLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

void TextToNote(const std::string& text, TFileNote& note) {
  // Zeroing first gives unused slots length 0, which NoteToText reads back as empty lines.
  note.fill(0);
  const std::vector<std::string> lines = SplitNoteLines(text);
  for (int i = 0; i < kNoteLines && i < static_cast<int>(lines.size()); ++i) {
    // The cut keeps a line inside its slot; without it the copy would run into the length byte of
    // the next one.
    const std::string line = lines[i].substr(0, kNoteLineLength);
    const size_t at = static_cast<size_t>(i) * (kNoteLineLength + 1);
    note[at] = static_cast<uint8_t>(line.size());
    std::copy(line.begin(), line.end(), note.begin() + static_cast<ptrdiff_t>(at + 1));
  }
}

std::string ReadFileNote(const std::string& path, const std::string& ext) {
  const std::string lower = LowerAscii(ext);
  if (lower != ".sld" && lower != ".akv" && lower != ".wzb") return {};
  const std::string found = platform::FindFileCaseInsensitive(platform::ToHostPath(path));
  if (found.empty()) return {};
  std::ifstream in(found, std::ios::binary);
  if (!in) return {};
  // In .sld files the note starts 175 bytes in; the other two kinds have it at the very start.
  if (lower == ".sld") in.seekg(175);
  TFileNote note{};
  in.read(reinterpret_cast<char*>(note.data()), static_cast<std::streamsize>(note.size()));
  // A file that ends before the full block yields no note, not a partly filled one.
  if (!in || in.gcount() != static_cast<std::streamsize>(note.size())) return {};
  return NoteToText(note);
}

namespace {
// NoteToText always writes all kNoteLines lines, so empty ones at the end are padding and must not
// count towards the limit. Empty lines between others stay.
std::vector<std::string> WithoutTrailingEmpty(const std::string& text) {
  std::vector<std::string> lines = SplitNoteLines(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}
}  // namespace

bool NoteTooLong(const std::string& text) {
  const std::vector<std::string> lines = WithoutTrailingEmpty(text);
  if (lines.size() > kNoteLines) return true;
  for (const std::string& line : lines)
    if (line.size() > kNoteLineLength) return true;
  return false;
}

// Gives the same layout as NoteToText, always with kNoteLines - 1 breaks, so shorter text is
// padded with empty lines and longer text is cut.
std::string TrimNoteText(const std::string& text) {
  const std::vector<std::string> lines = WithoutTrailingEmpty(text);
  std::string result;
  for (int i = 0; i < kNoteLines; ++i) {
    if (i > 0) result += "\r\n";
    if (i < static_cast<int>(lines.size())) result += lines[i].substr(0, kNoteLineLength);
  }
  return result;
}

// 1 while RunFileDialog is running, otherwise 0.
uint8_t FileDialogOpen = 0;
// Set while a preview is being drawn; a call arriving in that time returns without drawing.
uint8_t PreviewBusy = 0;
// Supplies the note block that a save dialog may edit; while it is empty, SelectFileName sets no
// note.
std::function<TFileNote*()> CurrentNoteHook;

void DrawFilePreview(const TButtonRec& box, const std::string& path) {
  if (path.empty() || PreviewBusy != 0) return;
  PreviewBusy = 1;
  std::string folder, name, ext;
  SplitFilePath(path, folder, name, ext);
  // DrawPreviewByExtension chooses by upper-case extension, so ".lg1" has to become ".LG1" first.
  UpperCaseUmlauts(ext);
  DrawPreviewByExtension(box, folder + name + ext, ext);
  PreviewBusy = 0;
}

bool BrowseLibraryCallback(const std::string& folder, const std::string& pattern,
                           std::string& chosen) {
  // Waits for the button that opened the browser to come up, so that the same press is not taken
  // as a click inside it.
  WaitMouseRelease();
  chosen.clear();
  return BrowseLibrary(folder, pattern, chosen);
}

void SelectFileName(const std::string& folder, const std::string& ext, uint8_t kind,
                    uint8_t mode, std::string& fileName) {
  TFileDialogParams params;
  // Saving starts from the current name if there is one; in all other cases the dialog gets the
  // folder.
  params.FileName = mode == kFileModeSave && !fileName.empty() ? fileName : folder;
  params.Title = DialogTitle(mode);
  params.Mode = mode == kFileModeSave ? 1 : 0;
  std::string accepted;
  BuildFileFilter(ext, kind, params.Filter, accepted);
  params.FilterIndex = 1;
  params.PreviewChecked = params.PreviewEnabled = PreviewApplies(ext, kind, mode) ? 1 : 0;
  params.PreviewExtensions = ".z2r.pli.sld.zrl.zrp.zrs.sor.pcx.bmp.gif.jpg.jpeg.stl.pro.tif.tiff";
  params.PreviewProc = DrawFilePreview;
  params.LibraryProc = BrowseLibraryCallback;
  params.ProjectFolder = ProjectFolderPath();
  // The note is offered for saving and for these three filters, compared exactly. The WZB and AKV
  // strings are table rows 11 and 17; the SLD string arises from the extension ".SLD" with kind 0
  // or 10.
  if (params.Mode == 1 && CurrentNoteHook &&
      (params.Filter == "SLD|*.SLD|" || params.Filter == "WZB|*.wzb|" ||
       params.Filter == "AKV|*.akv|"))
    params.Note = CurrentNoteHook();
  params.OkText = params.Mode == 1 ? GetText(739, -12) : GetText(598, -29);
  params.CancelText = GetText(668, -12);
  params.FileTypeLabelText = GetText(3295, -12);
  params.FileNameLabelText = GetText(3296, -12);
  params.LookInText = params.Mode == 1 ? GetText(739, -12) : GetText(3304, -12);
  params.NoteLabelText = GetText(2824, -29);
  params.PreviewText = GetText(3297, -12);
  params.EditText = GetText(3298, -12);
  params.ProjectText = GetText(3299, -12);
  params.LibraryText = GetText(2044, -20);
  params.NoteOkText = GetText(192, -8);
  params.NoteQueryCaption = GetText(1170, -39);
  params.NoteFormCaption = GetText(3305, -39);
  params.NoteQueryText = GetText(3306, -39);
  FileDialogOpen = 1;
  const bool chosen = RunFileDialog(params);
  FileDialogOpen = 0;
  fileName = chosen ? params.FileName : std::string();
  std::error_code ec;
  // Makes the program folder current again whether or not a file was chosen; the error code form
  // keeps a failure from throwing.
  std::filesystem::current_path(ProgramFolder, ec);
  // Uses the list built along with the filter, since a name typed by hand can carry an extension
  // the filter doesn't show.
  CheckChosenExtension(fileName, accepted);
  // The click that closed the dialog must not reach the program's own controls.
  WaitMouseRelease();
  // Likewise, keys still waiting from the dialog are dropped before the program reads its next
  // one.
  ClearKeyQueue();
}

}  // namespace zarn
