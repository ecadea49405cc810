#include "relief/model/raster/merge_journal.h"

#include <algorithm>
#include <cstring>

#include "foundation/folders.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

constexpr char kMark[8] = {'Z', 'R', 'L', 'J', 'O', 'U', 'R', '1'};
constexpr size_t kNameBytes = 16;
constexpr size_t kHeaderBytes = 128;
// Mark, record size, header records, relief bytes, name, header, check.
constexpr size_t kCheckAt = 8 + 4 + 4 + 8 + kNameBytes + kHeaderBytes;
constexpr size_t kHeadBytes = kCheckAt + 4;
// Record position, record count, check.
constexpr size_t kEntryHeadBytes = 16;
// A stretch is checked and put back in pieces of at most this many bytes
// (a multiple of both record sizes and of the check's word).
constexpr uint32_t kPieceBytes = 1 << 20;
constexpr uint16_t kWriteErrorText = 8;
constexpr uint16_t kUndoneText = 8940;
constexpr uint16_t kKeptAsideText = 8941;
// The files a merge writes into: a journal that names another one is not
// put back, whatever it says.
constexpr const char* kReliefNames[] = {"RELAR0.TMR", "SRELAR0.TMR"};

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p + 4)) << 32 | Get32(p); }

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define ZARN_CHECK_CLONES \
  __attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#else
#define ZARN_CHECK_CLONES
#endif

// The sum and the exclusive or of n 8-byte words, in the widest registers
// the processor has: the check runs over every byte a merge changes.
ZARN_CHECK_CLONES
void SumAndMix(const uint8_t* p, size_t words, uint64_t& sum, uint64_t& mix) {
  uint64_t s = 0, m = 0;
  for (size_t k = 0; k < words; ++k) {
    uint64_t w;
    std::memcpy(&w, p + 8 * k, 8);
    s += w;
    m ^= w;
  }
  sum = s;
  mix = m;
}

// A check of a run of bytes, taken in pieces whose lengths are multiples
// of 8 but the last: the sum and the exclusive or of its 8-byte words,
// folded together. It finds a damaged or missing piece, not a forgery.
class TCheck {
 public:
  TCheck(uint64_t a, uint64_t b)
      : sum_(a * 0x9E3779B97F4A7C15ull + b), mix_(b * 0xC2B2AE3D27D4EB4Full ^ a) {}
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t sum = 0, mix = 0;
    SumAndMix(p, n / 8, sum, mix);
    for (size_t i = n / 8 * 8; i < n; ++i) {
      sum += uint64_t(p[i]) << 32;
      mix ^= uint64_t(p[i]) << (8 * (i & 7));
    }
    sum_ += sum;
    mix_ = (mix_ << 7 | mix_ >> 57) ^ mix;
  }
  uint32_t Value() const {
    const uint64_t x = (sum_ ^ (mix_ << 32 | mix_ >> 32)) * 0xFF51AFD7ED558CCDull;
    return uint32_t(x >> 32) ^ uint32_t(x);
  }

 private:
  uint64_t sum_, mix_;
};

uint32_t EntryCheck(int64_t at, uint32_t count, const void* data, size_t bytes) {
  TCheck c(uint64_t(at), count);
  c.Add(data, bytes);
  return c.Value();
}

// The state of the hold: whether one lives, and whether a journal of merges
// it holds is on disk, of which relief and how long.
struct THoldState {
  bool active = false;
  bool held = false;
  std::string relief;
  int64_t end = 0;
};

THoldState& Hold() {
  static THoldState state;
  return state;
}

// Opens an existing file in records of a size, read only (file mode 0) or
// for reading and writing (2).
bool OpenExisting(TFileVar& f, const std::string& name, uint32_t recordSize, uint8_t fileMode) {
  Assign(f, name);
  const uint8_t mode = FileMode;
  FileMode = fileMode;
  unchecked::Reset(f, recordSize);
  FileMode = mode;
  LastIOResult = 0;
  return f.IsOpen();
}

bool OpenForWriting(TFileVar& f, const std::string& name, uint32_t recordSize) {
  return OpenExisting(f, name, recordSize, 2);
}

int64_t SizeOnDisk(const std::string& name) {
  TFileVar f;
  const int64_t size = OpenExisting(f, name, 1, 0) ? unchecked::FileSize(f) : -1;
  if (f.IsOpen()) unchecked::Close(f);
  LastIOResult = 0;
  return size;
}

enum class TJournalState : uint8_t {
  kNone,       // no journal, or an empty one
  kShortHead,  // shorter than its head
  kWhole,      // head and whole entries hold together and fit the relief
  kDamaged,    // anything else
};

// A journal read and checked from its file, ready to be put back.
class TJournalReader {
 public:
  ~TJournalReader() { Close(); }
  void Close() {
    if (file_.IsOpen()) unchecked::Close(file_);
    LastIOResult = 0;
  }

  TJournalState Read(const std::string& path) {
    const int64_t size = SizeOnDisk(path);
    if (size <= 0) return TJournalState::kNone;
    if (size < int64_t(kHeadBytes)) return TJournalState::kShortHead;
    if (!OpenExisting(file_, path, 1, 0) || !ReadHead()) return TJournalState::kDamaged;
    const int64_t reliefBytes = SizeOnDisk(ReliefPath());
    if (reliefBytes != reliefBytes_) return TJournalState::kDamaged;
    // The entries: a whole one is checked; one cut short ends the journal.
    int64_t pos = int64_t(kHeadBytes);
    std::vector<uint8_t> piece(kPieceBytes);
    while (size - pos >= int64_t(kEntryHeadBytes)) {
      uint8_t head[kEntryHeadBytes];
      if (!ReadAt(pos, head, kEntryHeadBytes)) return TJournalState::kDamaged;
      TEntry e{int64_t(Get64(head)), Get32(head + 8), pos + int64_t(kEntryHeadBytes)};
      const int64_t bytes = int64_t(e.Count) * recordSize_;
      // A stretch lies inside the relief's rows, whether whole or cut short.
      if (e.At < headerRecords_ || e.Count == 0 || e.At > (reliefBytes_ - bytes) / recordSize_)
        return TJournalState::kDamaged;
      if (size - e.Data < bytes) break;
      TCheck check(uint64_t(e.At), e.Count);
      for (int64_t done = 0; done < bytes;) {
        const uint32_t n = uint32_t(std::min<int64_t>(kPieceBytes, bytes - done));
        if (!ReadAt(e.Data + done, piece.data(), n)) return TJournalState::kDamaged;
        check.Add(piece.data(), n);
        done += n;
      }
      if (check.Value() != Get32(head + 12)) return TJournalState::kDamaged;
      entries_.push_back(e);
      pos = e.Data + bytes;
    }
    return TJournalState::kWhole;
  }

  std::string ReliefPath() const { return WorkFolder + name_; }
  uint32_t RecordSize() const { return recordSize_; }
  bool HasEntries() const { return !entries_.empty(); }
  const std::vector<uint8_t>& Header() const { return header_; }

  // Every entry back into the relief (open for writing, in records of the
  // journal's size), the last first, then the header. Every record must go
  // back, but for the last entry only its first `lastNeeded` records: a
  // merge whose write came short changed no more than that (nor can the
  // write back reach further). False when less went back.
  bool PutBack(TFileVar& relief, uint64_t lastNeeded) {
    if (relief.recordSize != recordSize_) return false;
    std::vector<uint8_t> piece(kPieceBytes);
    const uint32_t pieceRecords = kPieceBytes / recordSize_;
    bool whole = true;
    for (size_t k = entries_.size(); k-- > 0;) {
      const TEntry& e = entries_[k];
      const uint64_t needed = k + 1 == entries_.size() ? std::min<uint64_t>(lastNeeded, e.Count)
                                                       : e.Count;
      for (uint32_t done = 0; done < e.Count;) {
        const uint32_t n = std::min(pieceRecords, e.Count - done);
        const uint32_t put =
            ReadAt(e.Data + int64_t(done) * recordSize_, piece.data(), n * recordSize_)
                ? unchecked::BlockWriteAt(relief, e.At + done, piece.data(), n)
                : 0;
        LastIOResult = 0;
        if (put < n) {
          if (done + put < needed) whole = false;
          break;
        }
        done += n;
      }
    }
    const uint32_t headerRecords = uint32_t(headerRecords_);
    whole = unchecked::BlockWriteAt(relief, 0, header_.data(), headerRecords) == headerRecords &&
            whole;
    LastIOResult = 0;
    return whole;
  }

 private:
  struct TEntry {
    int64_t At;
    uint32_t Count;
    int64_t Data;  // byte position in the journal
  };

  bool ReadAt(int64_t pos, void* data, uint32_t bytes) {
    const uint32_t got = unchecked::BlockReadAt(file_, pos, data, bytes);
    LastIOResult = 0;
    return got == bytes;
  }

  bool ReadHead() {
    uint8_t head[kHeadBytes];
    if (!ReadAt(0, head, kHeadBytes)) return false;
    TCheck check(0, 0);
    check.Add(head, kCheckAt);
    if (std::memcmp(head, kMark, sizeof kMark) != 0 || check.Value() != Get32(head + kCheckAt))
      return false;
    recordSize_ = Get32(head + 8);
    headerRecords_ = Get32(head + 12);
    reliefBytes_ = int64_t(Get64(head + 16));
    const char* name = reinterpret_cast<const char*>(head + 24);
    name_.assign(name, strnlen(name, kNameBytes));
    header_.assign(head + 24 + kNameBytes, head + kCheckAt);
    const bool known = std::any_of(std::begin(kReliefNames), std::end(kReliefNames),
                                   [this](const char* n) { return name_ == n; });
    return known && (recordSize_ == 2 || recordSize_ == 4) &&
           int64_t(headerRecords_) * recordSize_ == int64_t(kHeaderBytes) &&
           reliefBytes_ >= int64_t(kHeaderBytes);
  }

  TFileVar file_;
  uint32_t recordSize_ = 0;
  int64_t headerRecords_ = 0;
  int64_t reliefBytes_ = 0;
  std::string name_;
  std::vector<uint8_t> header_;
  std::vector<TEntry> entries_;
};

// A journal read as `state` put back into its relief, opened for it (or
// `open`, the relief a merge still holds open); removed when that went
// well, or when it holds no head (its merge overwrote nothing). False when
// it is damaged or not everything went back: it then stays.
bool TakeBack(TJournalReader& journal, TJournalState state, TFileVar* open, uint64_t lastNeeded) {
  if (state == TJournalState::kDamaged) return false;
  bool whole = true;
  if (state == TJournalState::kWhole) {
    TFileVar own;
    TFileVar* relief = open;
    if (relief == nullptr && OpenForWriting(own, journal.ReliefPath(), journal.RecordSize()))
      relief = &own;
    whole = relief != nullptr && journal.PutBack(*relief, lastNeeded);
    if (own.IsOpen()) unchecked::Close(own);
    LastIOResult = 0;
  }
  journal.Close();
  if (whole) DeleteFileQuiet(MergeJournalName());
  return whole;
}

bool TakeBack(TFileVar* open, uint64_t lastNeeded) {
  TJournalReader journal;
  const TJournalState state = journal.Read(MergeJournalName());
  return TakeBack(journal, state, open, lastNeeded);
}

// The first RELJOUR.Bnn that is free; empty when all are taken.
std::string FreeAsideName() {
  for (int n = 0; n < 100; ++n) {
    const char digits[3] = {char('0' + n / 10), char('0' + n % 10), 0};
    const std::string name = WorkFolder + "RELJOUR.B" + digits;
    if (!FileExistsQuiet(name)) return name;
  }
  return {};
}

bool HeaderDiffers(const std::string& relief, const std::vector<uint8_t>& header) {
  TFileVar f;
  std::vector<uint8_t> now(header.size());
  const uint32_t got =
      OpenExisting(f, relief, 1, 0) ? unchecked::BlockRead(f, now.data(), uint32_t(now.size())) : 0;
  if (f.IsOpen()) unchecked::Close(f);
  LastIOResult = 0;
  return got != now.size() || now != header;
}

}  // namespace

std::string MergeJournalName() { return WorkFolder + "RELJOUR.TMP"; }

TMergeJournal::TMergeJournal(TFileVar& relief, const std::string& name, const void* header,
                             uint32_t headerRecords)
    : relief_(relief), name_(name), head_(kHeadBytes, 0) {
  uint8_t* h = head_.data();
  Put32(h + 8, relief.recordSize);
  Put32(h + 12, headerRecords);
  std::memcpy(h + 24 + kNameBytes, header,
              std::min<size_t>(kHeaderBytes, size_t(headerRecords) * relief.recordSize));
}

// The rest of the head, for a journal that begins.
void TMergeJournal::CompleteHead() {
  uint8_t* h = head_.data();
  std::memcpy(h, kMark, sizeof kMark);
  Put64(h + 16, uint64_t(std::max<int64_t>(SizeOnDisk(name_), 0)));
  std::string base, extension;
  FileNamePart(name_, 'N', base);
  FileNamePart(name_, 'E', extension);
  base += extension;
  std::memcpy(h + 24, base.data(), std::min(base.size(), kNameBytes));
  TCheck check(0, 0);
  check.Add(h, kCheckAt);
  Put32(h + kCheckAt, check.Value());
}

TMergeJournal::~TMergeJournal() {
  if (file_.IsOpen()) unchecked::Close(file_);
  LastIOResult = 0;
  if (!made_ || undone_) return;
  THoldState& hold = Hold();
  if (hold.active) {
    hold.held = true;
    hold.relief = name_;
    hold.end = end_;
    return;
  }
  DeleteFileQuiet(MergeJournalName());
}

bool TMergeJournal::Open() {
  if (file_.IsOpen()) return true;
  if (failed_) return false;
  THoldState& hold = Hold();
  if (!hold.held && FileExistsQuiet(MergeJournalName())) {
    // A journal whose taking back failed waits for the next start or
    // module entry: it is never overwritten, and nothing is merged before.
    failed_ = true;
    return false;
  }
  made_ = true;
  bool whole = false;
  if (hold.held && hold.relief == name_) {
    // Behind the last whole entry of the merges held before.
    if (OpenForWriting(file_, MergeJournalName(), 1)) {
      unchecked::Seek(file_, hold.end);
      unchecked::Truncate(file_);
      whole = LastIOResult == 0;
      end_ = hold.end;
    }
  } else {
    // Merges held for another file stand: a journal belongs to one file.
    hold.held = false;
    CompleteHead();
    Assign(file_, MergeJournalName());
    unchecked::Rewrite(file_, 1);
    whole = file_.IsOpen() &&
            unchecked::BlockWrite(file_, head_.data(), uint32_t(kHeadBytes)) == kHeadBytes;
    end_ = int64_t(kHeadBytes);
  }
  LastIOResult = 0;
  if (!whole) failed_ = true;
  return whole;
}

bool TMergeJournal::Keep(int64_t at, const void* records, uint32_t count) {
  if (!Open()) return false;
  const uint32_t bytes = count * relief_.recordSize;
  uint8_t entry[kEntryHeadBytes];
  Put64(entry, uint64_t(at));
  Put32(entry + 8, count);
  Put32(entry + 12, EntryCheck(at, count, records, bytes));
  const bool whole =
      unchecked::BlockWrite(file_, entry, uint32_t(kEntryHeadBytes)) == kEntryHeadBytes &&
      unchecked::BlockWrite(file_, records, bytes) == bytes;
  LastIOResult = 0;
  if (whole) end_ += int64_t(kEntryHeadBytes) + bytes;
  return whole;
}

bool TMergeJournal::WriteChangedRows(int64_t at, const void* before, const void* after,
                                     int64_t rows, uint32_t rowRecords) {
  const size_t rowBytes = size_t(rowRecords) * relief_.recordSize;
  const auto* old = static_cast<const uint8_t*>(before);
  const auto* now = static_cast<const uint8_t*>(after);
  int64_t lo = rows, hi = -1;
  for (int64_t r = 0; r < rows; ++r) {
    // Bytes, not cells: a float merge may turn -0 into 0 or meet NaN.
    if (std::memcmp(old + size_t(r) * rowBytes, now + size_t(r) * rowBytes, rowBytes) != 0) {
      lo = std::min(lo, r);
      hi = r;
    }
  }
  if (hi < lo) return true;
  const int64_t from = at + lo * int64_t(rowRecords);
  const uint32_t count = uint32_t((hi - lo + 1) * int64_t(rowRecords));
  const size_t skip = size_t(lo) * rowBytes;
  if (!Keep(from, old + skip, count)) return false;
  const uint32_t put = unchecked::BlockWriteAt(relief_, from, now + skip, count);
  LastIOResult = 0;
  if (put >= count) return true;
  // Only this stretch's first records went out (and perhaps part of the
  // next one): the rest need not, and under the same limit cannot, go back.
  shortLast_ = put;
  return false;
}

bool TMergeJournal::Undo() {
  if (file_.IsOpen()) unchecked::Close(file_);
  LastIOResult = 0;
  undone_ = true;
  bool whole = true;
  if (made_ || Hold().held) {
    whole = TakeBack(&relief_, shortLast_);
  } else {
    // Nothing was overwritten; the header may have been, in part.
    const uint32_t records = Get32(head_.data() + 12);
    whole = unchecked::BlockWriteAt(relief_, 0, head_.data() + 24 + kNameBytes, records) == records;
    LastIOResult = 0;
  }
  Hold().held = false;
  return whole;
}

TMergeHold::TMergeHold() : owner_(!Hold().active) {
  if (!owner_) return;
  Hold().active = true;
  Hold().held = false;
}

TMergeHold::~TMergeHold() {
  if (!owner_) return;
  Undo();
  Hold().active = false;
}

void TMergeHold::Keep() {
  if (!owner_ || !Hold().held) return;
  Hold().held = false;
  DeleteFileQuiet(MergeJournalName());
}

void TMergeHold::Undo() {
  if (!owner_ || !Hold().held) return;
  Hold().held = false;
  if (!TakeBack(nullptr, UINT64_MAX)) ShowError(kWriteErrorText);
}

void RecoverInterruptedMerge() {
  const std::string path = MergeJournalName();
  if (Hold().active || !FileExistsQuiet(path)) return;
  const int16_t state = ReliefState;
  TJournalReader journal;
  const TJournalState read = journal.Read(path);
  if (read == TJournalState::kNone || read == TJournalState::kWhole) {
    const bool changed = read == TJournalState::kWhole &&
                         (journal.HasEntries() ||
                          HeaderDiffers(journal.ReliefPath(), journal.Header()));
    if (!TakeBack(journal, read, nullptr, UINT64_MAX))
      ShowError(kWriteErrorText);
    else if (changed)
      ShowWarning(GetText(kUndoneText, -39));
  } else {
    journal.Close();
    TFileVar f;
    Assign(f, path);
    std::string named = FreeAsideName();
    if (!named.empty()) unchecked::Rename(f, named);
    if (named.empty() || LastIOResult != 0) named = path;
    LastIOResult = 0;
    ShowWarning(GetText(kKeptAsideText, -39) + "\r\n" + named);
  }
  ReliefState = state;
}

}  // namespace zarn
