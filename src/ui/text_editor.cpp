/*
 * Holds the text of an editor together with caret, selection and undo steps, and beside it offers
 * helpers for file names, labels, printing and PDF output. Inside, a line break is a single LF;
 * loading and pasting convert to that form, saving and copying convert to CR LF. Positions are
 * byte offsets, and the selection lies between anchor and caret, which coincide when nothing is
 * selected. Typing, deleting, pasting and replacing all end in ReplaceSelection, which stores an
 * undo step before it changes the text.
 */
#include "ui/text_editor.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "foundation/drawing_device.h"
#include "foundation/texts.h"
#include "platform/clipboard.h"
#include "platform/files.h"

namespace zarn {

namespace {

// Each step holds a full copy of the text, so this number also bounds the memory used.
constexpr size_t kUndoSteps = 200;

// Lower case by the Windows character set (cp1252).
unsigned char AnsiLower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // 0xD7 is the multiplication sign, which sits among the capital letters but has no lower case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  // These three letters with caron or ligature have their small forms 16 places on, for example
  // 0x8A and 0x9A.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  if (c == 0x9F) return 0xFF;
  return c;
}

std::string Lowered(std::string s) {
  // One byte stays one byte, so an offset found in the lowered copy is also valid in the original
  // text.
  for (char& c : s) c = static_cast<char>(AnsiLower(static_cast<unsigned char>(c)));
  return s;
}

// The existing file for a name, or the name itself.
std::string HostFile(const std::string& name) {
  const std::string host = platform::ToHostPath(name);
  const std::string found = platform::FindFileCaseInsensitive(host);
  // An existing file wins whatever the case of its name, so saving "Notes.txt" over "notes.txt"
  // does not create a second file.
  return found.empty() ? platform::ResolvePathForCreate(host) : found;
}

}  // namespace

int32_t FindTextPos(const std::string& text, const std::string& search, int32_t start,
                    bool matchCase) {
  // An empty search text counts as not found. This also ends the loop in ReplaceAll, which would
  // otherwise match at each position.
  if (search.empty() || text.empty()) return -1;
  if (start < 0) start = 0;
  if (size_t(start) >= text.size()) return -1;
  const std::string hay = matchCase ? text : Lowered(text);
  const std::string needle = matchCase ? search : Lowered(search);
  const size_t at = hay.find(needle, size_t(start));
  return at == std::string::npos ? -1 : int32_t(at);
}

TTextEditorState::TTextEditorState(std::string text) : text_(std::move(text)) {}

void TTextEditorState::SetText(std::string text) {
  Remember();
  text_ = std::move(text);
  caret_ = anchor_ = 0;
  modified_ = true;
}

bool TTextEditorState::Load(const std::string& path) {
  std::ifstream in(HostFile(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // The stream that was read is tested, not the collecting one, which reports failure when nothing
  // was inserted; an empty file thus loads as empty text. Until here the editor's state is
  // untouched, so a failed load loses nothing.
  if (in.bad()) return false;
  const std::string raw = bytes.str();
  // Lines end in CR LF, LF or a lone CR; the last line break ends no line.
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text += '\n';
      // Skips the LF of a CR LF pair so that it gives one break: "a\r\nb\rc" becomes three lines.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text += raw[i];
    }
  }
  // Just one break is removed, so blank lines at the end survive; SaveTo puts the removed one
  // back.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  text_ = std::move(text);
  caret_ = anchor_ = 0;
  // The old steps belong to the text before the load and must not be brought back into this one.
  undo_.clear();
  return true;
}

bool TTextEditorState::SaveTo(const std::string& path) const {
  std::ofstream out(HostFile(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::string bytes;
  bytes.reserve(text_.size() + text_.size() / 16 + 2);
  for (char c : text_) {
    if (c == '\n') {
      bytes += "\r\n";
    } else {
      bytes += c;
    }
  }
  if (!text_.empty()) bytes += "\r\n";
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing first writes out what is still buffered, so the check below also catches an error such
  // as a full disk.
  out.close();
  return !out.fail();
}

std::string TTextEditorState::SelectedText() const {
  return text_.substr(size_t(SelStart()), size_t(SelLength()));
}

void TTextEditorState::Select(int32_t start, int32_t length) {
  const int32_t size = int32_t(text_.size());
  // Both ends are limited separately: start -3 with length 5 selects offsets 0 to 2. The caret
  // ends behind the selection.
  anchor_ = std::clamp(start, 0, size);
  caret_ = std::clamp(start + length, 0, size);
}

void TTextEditorState::MoveCaret(int32_t offset, bool extend) {
  caret_ = std::clamp(offset, 0, int32_t(text_.size()));
  // Leaving the anchor in place is what stretches the selection to the new caret.
  if (!extend) anchor_ = caret_;
}

void TTextEditorState::Remember() {
  // At the limit the oldest step gives way to the new one.
  if (undo_.size() >= kUndoSteps) undo_.erase(undo_.begin());
  undo_.push_back({text_, caret_});
}

void TTextEditorState::ReplaceSelection(const std::string& s) {
  Remember();
  // The start is taken before the text changes and is still needed afterwards. Replacing "el" in
  // "hello" with "a" gives "halo" with the caret at 1 + 1 = 2; with nothing selected the call is a
  // plain insertion.
  const int32_t start = SelStart();
  text_.replace(size_t(start), size_t(SelLength()), s);
  caret_ = anchor_ = start + int32_t(s.size());
  modified_ = true;
}

void TTextEditorState::Backspace() {
  if (SelLength() == 0) {
    // Returning here keeps a key press without effect from adding an undo step.
    if (caret_ == 0) return;
    // Selects the one byte before the caret, so the deletion takes the same path as that of a
    // selection.
    anchor_ = caret_ - 1;
  }
  ReplaceSelection("");
}

void TTextEditorState::DeleteForward() {
  if (SelLength() == 0) {
    if (caret_ >= int32_t(text_.size())) return;
    anchor_ = caret_ + 1;
  }
  ReplaceSelection("");
}

void TTextEditorState::DeleteSelection() {
  if (SelLength() > 0) ReplaceSelection("");
}

void TTextEditorState::SelectAll() { Select(0, int32_t(text_.size())); }

void TTextEditorState::Undo() {
  if (undo_.empty()) return;
  text_ = std::move(undo_.back().text);
  // The step holds no anchor, so undoing leaves nothing selected. The step may be dropped only
  // after its text and caret have been taken.
  caret_ = anchor_ = std::clamp(undo_.back().caret, 0, int32_t(text_.size()));
  undo_.pop_back();
  modified_ = true;
}

void TTextEditorState::Cut() {
  if (SelLength() == 0) return;
  // The copy has to come first, as the deletion empties the selection it reads.
  Copy();
  DeleteSelection();
}

void TTextEditorState::Copy() const {
  if (SelLength() == 0) return;
  // The clipboard takes lines with CR LF.
  std::string out;
  for (char c : SelectedText()) {
    if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  platform::SetClipboardText(out);
}

void TTextEditorState::Paste() {
  std::string in;
  if (!platform::GetClipboardText(in) || in.empty()) return;
  std::string text;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      text += '\n';
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (in[i] != '\0') {
      text += in[i];
    }
  }
  ReplaceSelection(text);
}

int32_t TTextEditorState::LineCount() const {
  return 1 + int32_t(std::count(text_.begin(), text_.end(), '\n'));
}

int32_t TTextEditorState::LineOf(int32_t offset) const {
  offset = std::clamp(offset, 0, int32_t(text_.size()));
  // Counts the breaks before the offset, so an offset on a break still belongs to the line which
  // that break ends.
  return int32_t(std::count(text_.begin(), text_.begin() + offset, '\n'));
}

int32_t TTextEditorState::LineStart(int32_t line) const {
  if (line <= 0) return 0;
  int32_t seen = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\n' && ++seen == line) return int32_t(i + 1);
  }
  return int32_t(text_.size());
}

int32_t TTextEditorState::LineLength(int32_t line) const {
  const size_t start = size_t(LineStart(line));
  const size_t end = text_.find('\n', start);
  return int32_t((end == std::string::npos ? text_.size() : end) - start);
}

std::string TTextEditorState::LineText(int32_t line) const {
  return text_.substr(size_t(LineStart(line)), size_t(LineLength(line)));
}

int32_t TTextEditorState::OffsetAt(int32_t line, int32_t column) const {
  line = std::clamp(line, 0, LineCount() - 1);
  return LineStart(line) + std::clamp(column, 0, LineLength(line));
}

bool TTextEditorState::Find(const std::string& search, bool matchCase) {
  // Searching on from the end of the selection lets repeated calls step from hit to hit. With
  // nothing selected the search starts at the top, wherever the caret is; it does not wrap round,
  // and a miss leaves the selection alone.
  const int32_t start = SelLength() > 0 ? SelStart() + SelLength() : 0;
  const int32_t at = FindTextPos(text_, search, start, matchCase);
  if (at < 0) return false;
  Select(at, int32_t(search.size()));
  return true;
}

bool TTextEditorState::Replace(const std::string& search, const std::string& replacement,
                               bool matchCase) {
  if (!Find(search, matchCase)) return false;
  const int32_t at = SelStart();
  ReplaceSelection(replacement);
  // With the replacement selected, the next Find goes on behind it and does not search the
  // inserted text.
  Select(at, int32_t(replacement.size()));
  return true;
}

int32_t TTextEditorState::ReplaceAll(const std::string& search, const std::string& replacement,
                                     bool matchCase) {
  MoveCaret(0, false);
  int32_t count = 0;
  for (;;) {
    // The caret stands behind the last replacement, so inserted text is not matched again and the
    // loop ends. Replacing "a" with "aa" in "aa" makes 2 replacements and gives "aaaa". Each one
    // is an undo step of its own.
    const int32_t at = FindTextPos(text_, search, caret_, matchCase);
    if (at < 0) break;
    Select(at, int32_t(search.size()));
    ReplaceSelection(replacement);
    ++count;
  }
  return count;
}

std::string SaveAsName(const std::string& chosen, const char* defaultExt) {
  const size_t slash = chosen.find_last_of("/\\");
  // The dot is looked for in the last path part alone: "my.dir/notes" still gets its ending.
  const std::string base = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  if (base.find('.') != std::string::npos) return chosen;
  return chosen + (defaultExt != nullptr ? defaultExt : ".txt");
}

std::string EditorText(const char* given, const std::string& own) {
  // Null selects the own text; an empty string counts as given and is used.
  return given != nullptr ? std::string(given) : own;
}

std::string EditorLanguageText(int16_t n, int16_t width) {
  std::string s = GetText(n, int16_t(-width));
  if (s.size() > 40) s.resize(40);
  OemToAnsiStr(s);
  return s;
}

bool HasPrintService() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  // After the last entry start becomes size + 1, which ends the loop. Empty entries, such as one
  // after a final colon, are skipped.
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    const std::string dir = dirs.substr(start, colon - start);
    if (!dir.empty() && ::access((dir + "/lp").c_str(), X_OK) == 0) return true;
    start = colon + 1;
  }
  return false;
}

bool WriteTextPdf(const std::string& path, const std::string& title, const std::string& text) {
  // With the 11 point line step set below, 64 lines run from height 800 down to 107. 96 Courier
  // characters at 9 points take 518 points, which with the left edge at 40 fits the page width of
  // 595.
  constexpr int kLinesPerPage = 64;
  constexpr int kColumns = 96;
  // The lines, long ones broken at the page width.
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The body runs at least once, so an empty line keeps its place on the page. A line of 200
    // characters becomes pieces of 96, 96 and 8.
    do {
      lines.push_back(line.substr(0, kColumns));
      line = line.size() > size_t(kColumns) ? line.substr(kColumns) : std::string();
    } while (!line.empty());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Rounds up: 65 lines need (65 + 63) / 64 = 2 pages.
  const size_t pages = std::max<size_t>(1, (lines.size() + kLinesPerPage - 1) / kLinesPerPage);
  // Objects: 1 catalog, 2 pages, 3 font, 4 info, then a page and its content each.
  std::vector<std::string> objects;
  std::string kids;
  // An object's number is its place in the vector plus one. Page p has number 5 + 2p and its
  // content 6 + 2p, so the order of the push_back calls must agree with these references.
  for (size_t p = 0; p < pages; ++p) kids += std::to_string(5 + 2 * p) + " 0 R ";
  auto escaped = [](const std::string& s) {
    std::string out;
    for (char c : s) {
      // Parentheses enclose a PDF string and the backslash escapes within it, so each needs a
      // backslash in front.
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      if (c == '\t') {
        out += "    ";
      } else if (static_cast<unsigned char>(c) >= 32) {
        out += c;
      }
    }
    return out;
  };
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back(
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Title (" + escaped(title) + ") /Producer (Zarn) >>");
  for (size_t p = 0; p < pages; ++p) {
    std::string content = "BT /F1 9 Tf 11 TL 40 800 Td\n";
    for (size_t i = p * kLinesPerPage; i < std::min(lines.size(), (p + 1) * kLinesPerPage); ++i)
      content += "(" + escaped(lines[i]) + ") Tj T*\n";
    content += "ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font "
                      "<< /F1 3 0 R >> >> /Contents " +
                      std::to_string(6 + 2 * p) + " 0 R >>");
    // The length covers the content with its last line feed, but not the word endstream.
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset has to be noted before the object is appended, since the table must point at its
    // first byte.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    char entry[24];
    // Each table entry must be exactly 20 bytes long, which is why a blank stands before the line
    // feed.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", off);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream out(HostFile(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(pdf.data(), std::streamsize(pdf.size()));
  out.close();
  return !out.fail();
}

}  // namespace zarn
