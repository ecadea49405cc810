#include "drawing/selection_mark.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "drawing/drawing_layers.h"
#include "drawing/selection.h"
#include "foundation/element_file_utils.h"
#include "foundation/folders.h"
#include "platform/files.h"

namespace zarn {

namespace {

// Short, so that the mark fits where little room is left.
constexpr const char* kHead = "ZSM1";
// A mark is a few short lines; anything longer is not one.
constexpr std::streamsize kMostBytes = 4096;

void PutStamp(std::ostream& out, const TBytesStamp& stamp) {
  out << stamp.Size << ' ' << std::hex << stamp.Digest << std::dec;
}

bool TakeStamp(std::istream& in, TBytesStamp& stamp) {
  return bool(in >> stamp.Size >> std::hex >> stamp.Digest >> std::dec) && stamp.Size >= 0;
}

// A file of the working folder by its bare name.
void PutName(std::ostream& out, const std::string& name) {
  const bool inWork = !WorkFolder.empty() && name.compare(0, WorkFolder.size(), WorkFolder) == 0;
  out << (inWork ? name.substr(WorkFolder.size()) : name);
}

// The rest of the line after one blank: a file name, spaces and all; false
// when there is none. A name the mark may not hold (another folder's file,
// the saved drawing, a record) is read as empty, which drops its step.
bool TakeName(std::istream& in, std::string& name) {
  if (in.get() != ' ') return false;
  std::getline(in, name);
  if (name.empty()) return false;
  name = SafeRecordedName(name) ? WorkFolder + name : std::string();
  return true;
}

// What the session knows of files' bytes without reading them: stamps of
// leading bytes it took or wrote, and the mark as it last read or wrote
// it, each with the identity of the file it was taken of. The identity
// alone tells a changed file; besides, every change the file layer makes
// drops what is known of its file first (ForgetWhatIsKnownOf), so a stamp
// outlives no change the program made, however coarse the disk's clock.
// A rename carries the identity, and with it the stamp, to the new name.
struct TKnownStamp {
  platform::TFileIdentity File;
  TBytesStamp Bytes;
};
constexpr size_t kMostKnownStamps = 8;
std::vector<TKnownStamp> KnownStamps;
struct TKnownMark {
  bool Known = false;
  platform::TFileIdentity File;
  TSelectionMark Mark;
};
TKnownMark KnownMark;
uint64_t DigestsMade = 0;

bool SameFile(const platform::TFileIdentity& a, const platform::TFileIdentity& b) {
  return a.Device == b.Device && a.Inode == b.Inode;
}

bool KnownStampOf(const platform::TFileIdentity& file, int64_t size, TBytesStamp& stamp) {
  for (const TKnownStamp& k : KnownStamps)
    if (k.File == file && k.Bytes.Size == size) {
      stamp = k.Bytes;
      return true;
    }
  return false;
}

void RememberStamp(const platform::TFileIdentity& file, const TBytesStamp& stamp) {
  std::erase_if(KnownStamps, [&](const TKnownStamp& k) {
    return SameFile(k.File, file) && (k.File != file || k.Bytes.Size == stamp.Size);
  });
  if (KnownStamps.size() >= kMostKnownStamps) KnownStamps.erase(KnownStamps.begin());
  KnownStamps.push_back({file, stamp});
}

bool Matches(const std::string& file, const TBytesStamp& stamp) {
  if (stamp.Size <= 0) return false;
  TBytesStamp found;
  return StampLeadingBytes(file, stamp.Size, found) && found == stamp;
}

std::string KeptCopyPath() { return WorkFolder + kSelectionKeptFileName; }

void DropKeptCopy() {
  if (FileExists(KeptCopyPath())) DeleteFileIfExists(KeptCopyPath());
}

}  // namespace

std::string SelectionMarkPath() { return WorkFolder + kSelectionMarkFileName; }

bool StampLeadingBytes(const std::string& name, int64_t size, TBytesStamp& stamp) {
  return StampBytesAt(name, 0, size, stamp);
}

bool StampBytesAt(const std::string& name, int64_t from, int64_t size, TBytesStamp& stamp) {
  if (from < 0) return false;
  // Leading bytes whose stamp is known are not read again.
  platform::TFileIdentity file;
  const bool identified = from == 0 && platform::GetFileIdentity(name, file);
  if (identified) {
    const int64_t leading = size < 0 ? file.Size : size;
    if (leading > file.Size) return false;
    if (KnownStampOf(file, leading, stamp)) return true;
  }
  platform::TFileStamp read;
  ++DigestsMade;
  if (!platform::StampFileBytes(name, from, size, read)) return false;
  stamp = {read.Size, read.Digest};
  // Only bytes that stood still while they were read.
  platform::TFileIdentity after;
  if (identified && platform::GetFileIdentity(name, after) && after == file)
    RememberStamp(file, stamp);
  return true;
}

void ForgetWhatIsKnownOf(const std::string& name) {
  if (KnownStamps.empty() && !KnownMark.Known) return;
  platform::TFileIdentity file;
  if (!platform::GetFileIdentity(name, file)) return;
  std::erase_if(KnownStamps, [&](const TKnownStamp& k) { return SameFile(k.File, file); });
  if (KnownMark.Known && SameFile(KnownMark.File, file)) KnownMark.Known = false;
}

uint64_t FileDigestsMade() { return DigestsMade; }

TBytesStamp StampOfBytes(const void* bytes, size_t size) {
  return {int64_t(size), platform::CarryStampDigest(platform::kEmptyStampDigest, bytes, size)};
}

void KnowStampOfWrittenFile(const std::string& name, const TBytesStamp& stamp) {
  platform::TFileIdentity file;
  if (platform::GetFileIdentity(name, file) && file.Size == stamp.Size) RememberStamp(file, stamp);
}

namespace {

bool ParseSelectionMark(const std::string& text, TSelectionMark& mark) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kHead) return false;
  TSelectionMark read;
  bool selection = false;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "selection") {
      selection = TakeStamp(fields, read.Selection);
      if (!selection) return false;
    } else if (key == "layer") {
      int layer = -1;
      if (!(fields >> layer) || layer < 0 || layer >= kLayerTableSize) return false;
      read.Layer = int16_t(layer);
    } else if (key == "cut") {
      if (!(fields >> read.CutBefore >> read.CutAfter) || !TakeStamp(fields, read.Prior) ||
          !TakeName(fields, read.CutSource) || read.CutBefore < 0 || read.CutAfter < 0)
        return false;
    } else if (key == "append") {
      if (!(fields >> read.AppendFrom) || !TakeName(fields, read.AppendTarget) ||
          read.AppendFrom < 0)
        return false;
    } else if (key == "replace") {
      if (!TakeStamp(fields, read.Replacement)) return false;
    } else if (key == "rewritten") {
      if (!TakeStamp(fields, read.Rewritten)) return false;
    } else if (key == "kept") {
      read.Kept = true;
    } else if (!key.empty()) {
      return false;
    }
  }
  if (!selection) return false;
  // A step whose file was refused goes; the selection it was taken from stays.
  if (read.CutSource.empty()) {
    read.CutBefore = read.CutAfter = -1;
    read.Prior = {};
  }
  if (read.AppendTarget.empty()) {
    read.AppendFrom = -1;
    read.Replacement = {};
  }
  mark = read;
  return true;
}

}  // namespace

bool ReadSelectionMark(TSelectionMark& mark) {
  platform::TFileIdentity file;
  if (!platform::GetFileIdentity(SelectionMarkPath(), file)) return false;
  if (KnownMark.Known && KnownMark.File == file) {
    mark = KnownMark.Mark;
    return true;
  }
  std::ifstream in(SelectionMarkPath(), std::ios::binary);
  if (!in) return false;
  std::string text(size_t(kMostBytes), '\0');
  in.read(text.data(), kMostBytes);
  if (in.gcount() >= kMostBytes) return false;
  text.resize(size_t(in.gcount()));
  if (!ParseSelectionMark(text, mark)) return false;
  platform::TFileIdentity after;
  if (platform::GetFileIdentity(SelectionMarkPath(), after) && after == file)
    KnownMark = {true, file, mark};
  return true;
}

bool WriteSelectionMark(const TSelectionMark& mark) {
  const std::string text = SelectionMarkText(mark);
  const bool written =
      platform::WriteThroughTemporary(SelectionMarkPath(), [&text](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        return bool(out);
      });
  // The mark as a reader will have it.
  platform::TFileIdentity file;
  if (written && platform::GetFileIdentity(SelectionMarkPath(), file)) {
    KnownMark.Known = ParseSelectionMark(text, KnownMark.Mark);
    KnownMark.File = file;
  }
  // Only once no mark names the copy.
  if (written && !mark.Kept) DropKeptCopy();
  return written;
}

std::string SelectionMarkText(const TSelectionMark& mark) {
  std::ostringstream out;
  out << kHead << "\nselection ";
  PutStamp(out, mark.Selection);
  out << "\nlayer " << mark.Layer << '\n';
  if (!mark.CutSource.empty()) {
    out << "cut " << mark.CutBefore << ' ' << mark.CutAfter << ' ';
    PutStamp(out, mark.Prior);
    out << ' ';
    PutName(out, mark.CutSource);
    out << '\n';
  }
  if (!mark.AppendTarget.empty()) {
    out << "append " << mark.AppendFrom << ' ';
    PutName(out, mark.AppendTarget);
    out << '\n';
    if (mark.Replacement.Size > 0) {
      out << "replace ";
      PutStamp(out, mark.Replacement);
      out << '\n';
    }
  }
  if (mark.Rewritten.Size > 0) {
    out << "rewritten ";
    PutStamp(out, mark.Rewritten);
    out << '\n';
  }
  if (mark.Kept) out << "kept\n";
  return out.str();
}

void RemoveSelectionMark() {
  if (FileExists(SelectionMarkPath())) DeleteFileIfExists(SelectionMarkPath());
  DropKeptCopy();
}

bool SelectionMatchesMark(const TSelectionMark& mark) {
  return Matches(SelectionFilePath(), mark.Selection) || Matches(SelectionFilePath(), mark.Rewritten);
}

bool SelectionMarkedOnDisk() {
  TSelectionMark mark;
  return ReadSelectionMark(mark) && SelectionMatchesMark(mark);
}

void KeepSelectionBeforeChange(int64_t at, bool rename) {
  TSelectionMark mark;
  // A recorded step says itself what an end leaves; a copy kept already
  // holds the bytes before the command.
  if (!ReadSelectionMark(mark) || mark.Kept || !mark.CutSource.empty() ||
      !mark.AppendTarget.empty() || (rename && mark.Rewritten.Size > 0))
    return;
  // A change behind both marked lengths (an append) reaches no user's byte.
  if (at >= 0 && at >= std::max(mark.Selection.Size, mark.Rewritten.Size)) return;
  const std::string selection = SelectionFilePath();
  const TBytesStamp users = Matches(selection, mark.Rewritten)  ? mark.Rewritten
                            : Matches(selection, mark.Selection) ? mark.Selection
                                                                 : TBytesStamp{};
  if (users.Size <= 0 || (at >= 0 && at >= users.Size)) return;
  const bool copied =
      platform::WriteThroughTemporary(KeptCopyPath(), [&](const std::string& temporary) {
        std::ifstream in(selection, std::ios::binary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        std::vector<char> block(1 << 16);
        for (int64_t left = users.Size; left > 0 && in && out;) {
          const std::streamsize want =
              std::streamsize(std::min<int64_t>(left, int64_t(block.size())));
          in.read(block.data(), want);
          if (in.gcount() != want) return false;
          out.write(block.data(), want);
          left -= want;
        }
        out.close();
        return bool(out);
      });
  if (!copied) return;
  mark.Selection = users;
  mark.Rewritten = {};
  mark.Kept = true;
  if (!WriteSelectionMark(mark)) DropKeptCopy();
}

bool PutBackKeptSelection() {
  TSelectionMark mark;
  if (!ReadSelectionMark(mark) || !mark.Kept) {
    DropKeptCopy();
    return false;
  }
  mark.Kept = false;
  if (SelectionMatchesMark(mark) || !Matches(KeptCopyPath(), mark.Selection)) {
    // Nothing changed, or no whole copy to put back: the mark decides alone.
    (void)WriteSelectionMark(mark);
    return false;
  }
  RenameWorkFile(KeptCopyPath(), SelectionFilePath());
  if (!SelectionMatchesMark(mark)) return false;
  (void)WriteSelectionMark(mark);
  return true;
}

bool TailBeginsFile(const std::string& file, int64_t from, const std::string& other) {
  const int64_t size = FileExists(file) ? GetFileSize(file) : 0;
  if (from < 0 || size <= from) return false;
  std::ifstream tail(file, std::ios::binary), head(other, std::ios::binary);
  tail.seekg(from);
  std::vector<char> a(1 << 16), b(1 << 16);
  for (int64_t left = size - from; left > 0;) {
    const std::streamsize want = std::streamsize(std::min<int64_t>(left, int64_t(a.size())));
    tail.read(a.data(), want);
    head.read(b.data(), want);
    if (tail.gcount() != want || head.gcount() != want ||
        !std::equal(a.begin(), a.begin() + want, b.begin()))
      return false;
    left -= want;
  }
  return true;
}

namespace {

// Whether the file's bytes from `from` on begin the selection file: the
// piece an append of the selection left before it was cut short or dropped.
bool HoldsSelectionPiece(const std::string& target, int64_t from) {
  return TailBeginsFile(target, from, SelectionFilePath());
}

// How much of a replacement's result its target holds behind the recorded
// size: all of it (the selection lives on in it), a piece an end cut short,
// or nothing, or the step is no replacement.
enum class Replaced { None, Whole, Torn };

Replaced ReplacementFound(const TSelectionMark& mark) {
  if (mark.AppendTarget.empty() || mark.Replacement.Size <= 0) return Replaced::None;
  const int64_t size = FileExists(mark.AppendTarget) ? GetFileSize(mark.AppendTarget) : 0;
  const int64_t piece = size - mark.AppendFrom;
  TBytesStamp found;
  if (piece == mark.Replacement.Size &&
      StampBytesAt(mark.AppendTarget, mark.AppendFrom, piece, found) && found == mark.Replacement)
    return Replaced::Whole;
  // An append only ever stops short; a longer file grew by other records.
  return piece > 0 && piece < mark.Replacement.Size ? Replaced::Torn : Replaced::None;
}

}  // namespace

bool SettleMarkedSelection(int16_t& layer) {
  TSelectionMark mark;
  if (!ReadSelectionMark(mark) || !SelectionMatchesMark(mark)) return false;
  const Replaced replaced = ReplacementFound(mark);
  // The replacement stands whole: the selection is the command's leftover.
  if (replaced == Replaced::Whole) return false;
  const std::string selection = SelectionFilePath();
  TBytesStamp found;
  TBytesStamp users = mark.Rewritten.Size > 0 &&
                              StampLeadingBytes(selection, mark.Rewritten.Size, found) &&
                              found == mark.Rewritten
                          ? mark.Rewritten
                          : mark.Selection;
  if (!mark.CutSource.empty() && FileExists(mark.CutSource) &&
      GetFileSize(mark.CutSource) == mark.CutBefore && mark.CutBefore != mark.CutAfter) {
    // The source is whole: what was appended is a copy.
    users = mark.Prior.Size > 0 && StampLeadingBytes(selection, mark.Prior.Size, found) &&
                    found == mark.Prior
                ? mark.Prior
                : TBytesStamp{};
  }
  if (users.Size <= 0) return false;
  TruncateBytes(selection, users.Size);
  if (replaced == Replaced::Torn ||
      (!mark.AppendTarget.empty() && mark.Replacement.Size <= 0 &&
       HoldsSelectionPiece(mark.AppendTarget, mark.AppendFrom)))
    TruncateBytes(mark.AppendTarget, mark.AppendFrom);
  layer = mark.Layer <= HighestLayer ? mark.Layer : CurrentLayer;
  TSelectionMark settled;
  settled.Selection = users;
  settled.Layer = layer;
  (void)WriteSelectionMark(settled);
  return true;
}

}  // namespace zarn
