#include "relief/model/raster/merge_journal.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "foundation/folders.h"
#include "foundation/record_names.h"
#include "foundation/silent_files.h"
#include "foundation/texts.h"

namespace zarn {

namespace {

constexpr char kMark[8] = {'Z', 'R', 'L', 'J', 'O', 'U', 'R', '3'};
constexpr size_t kNameBytes = 16;
constexpr size_t kHeaderBytes = 128;
// Mark, record size, header records, relief bytes, name, header, the
// check of the relief as before the first merge, the check of all these.
constexpr size_t kReliefCheckAt = 8 + 4 + 4 + 8 + kNameBytes + kHeaderBytes;
constexpr size_t kCheckAt = kReliefCheckAt + 4;
constexpr size_t kHeadBytes = kCheckAt + 4;
// Record position, record count, check of the records, check of these 16
// bytes: a damaged count is told from an entry that a crash cut short.
constexpr size_t kEntryHeadBytes = 20;
// The record position of a seal: an entry without records whose check is
// that of the relief file as a failed taking back left it, so that the
// journal is put back into that relief only.
constexpr uint64_t kSealAt = UINT64_MAX;
// The record position of a finish mark: an entry without records whose
// check is that of the relief file as its merges (or their taking back)
// left it, written when the journal could not be deleted. A finished
// journal is never put back.
constexpr uint64_t kFinishedAt = UINT64_MAX - 1;
// A stretch is checked and put back in pieces of at most this many bytes
// (a multiple of both record sizes and of the check's block).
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

constexpr size_t kLanes = 8;
constexpr size_t kBlockBytes = 8 * kLanes;

// Eight running sums of 8-byte words and eight sums of those sums, over
// blocks of eight words: the check runs over every byte a merge changes.
// The second sums weigh each word by its place, so that moved rows are
// found as well as damaged ones. Spelt out in named words, which the
// compiler keeps in the widest registers the processor has.
ZARN_CHECK_CLONES
void SumBlocks(const uint8_t* p, size_t blocks, uint64_t* sums, uint64_t* sumsOfSums) {
  uint64_t a0 = sums[0], a1 = sums[1], a2 = sums[2], a3 = sums[3];
  uint64_t a4 = sums[4], a5 = sums[5], a6 = sums[6], a7 = sums[7];
  uint64_t b0 = sumsOfSums[0], b1 = sumsOfSums[1], b2 = sumsOfSums[2], b3 = sumsOfSums[3];
  uint64_t b4 = sumsOfSums[4], b5 = sumsOfSums[5], b6 = sumsOfSums[6], b7 = sumsOfSums[7];
  auto word = [](const uint8_t* q) {
    uint64_t w;
    std::memcpy(&w, q, 8);
    return w;
  };
  for (size_t k = 0; k < blocks; ++k, p += kBlockBytes) {
    a0 += word(p), a1 += word(p + 8), a2 += word(p + 16), a3 += word(p + 24);
    a4 += word(p + 32), a5 += word(p + 40), a6 += word(p + 48), a7 += word(p + 56);
    b0 += a0, b1 += a1, b2 += a2, b3 += a3, b4 += a4, b5 += a5, b6 += a6, b7 += a7;
  }
  sums[0] = a0, sums[1] = a1, sums[2] = a2, sums[3] = a3;
  sums[4] = a4, sums[5] = a5, sums[6] = a6, sums[7] = a7;
  sumsOfSums[0] = b0, sumsOfSums[1] = b1, sumsOfSums[2] = b2, sumsOfSums[3] = b3;
  sumsOfSums[4] = b4, sumsOfSums[5] = b5, sumsOfSums[6] = b6, sumsOfSums[7] = b7;
}

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ull;
  return x ^ (x >> 33);
}

// A check of a run of bytes, taken in pieces whose lengths are multiples
// of 64 but the last. It finds a damaged, missing or moved piece, not a
// forgery.
class TCheck {
 public:
  TCheck(uint64_t a, uint64_t b) {
    for (size_t l = 0; l < kLanes; ++l) {
      sums_[l] = Mix(a + l);
      sumsOfSums_[l] = Mix(b ^ (l << 56));
    }
  }
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    const size_t blocks = n / kBlockBytes;
    SumBlocks(p, blocks, sums_, sumsOfSums_);
    if (const size_t rest = n - blocks * kBlockBytes; rest > 0) {
      uint8_t last[kBlockBytes] = {};
      std::memcpy(last, p + blocks * kBlockBytes, rest);
      SumBlocks(last, 1, sums_, sumsOfSums_);
    }
    bytes_ += n;
  }
  uint32_t Value() const {
    uint64_t x = Mix(bytes_);
    for (size_t l = 0; l < kLanes; ++l) x = Mix(Mix(x ^ sums_[l]) ^ sumsOfSums_[l]);
    return uint32_t(x >> 32) ^ uint32_t(x);
  }

 private:
  uint64_t sums_[kLanes], sumsOfSums_[kLanes];
  uint64_t bytes_ = 0;
};

uint32_t EntryCheck(int64_t at, uint32_t count, const void* data, size_t bytes) {
  TCheck c(uint64_t(at), count);
  c.Add(data, bytes);
  return c.Value();
}

uint32_t EntryHeadCheck(const uint8_t* entry) {
  TCheck c(kEntryHeadBytes, 0);
  c.Add(entry, kEntryHeadBytes - 4);
  return c.Value();
}

void MakeEntryHead(uint8_t* entry, uint64_t at, uint32_t count, uint32_t recordsCheck) {
  Put64(entry, at);
  Put32(entry + 8, count);
  Put32(entry + 12, recordsCheck);
  Put32(entry + 16, EntryHeadCheck(entry));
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

// The check of the first `bytes` bytes of a file as they are on disk, or
// as `overlay` changes each piece read (at its byte position); false when
// they cannot all be read or the overlay fails.
bool FileCheck(const std::string& name, int64_t bytes, uint32_t& value,
               const std::function<bool(int64_t, uint8_t*, uint32_t)>& overlay = {}) {
  TFileVar f;
  if (!OpenExisting(f, name, 1, 0)) return false;
  TCheck check(uint64_t(bytes), kSealAt);
  std::vector<uint8_t> piece(kPieceBytes);
  bool whole = true;
  for (int64_t done = 0; done < bytes && whole;) {
    const uint32_t n = uint32_t(std::min<int64_t>(kPieceBytes, bytes - done));
    whole = unchecked::BlockReadAt(f, done, piece.data(), n) == n &&
            (!overlay || overlay(done, piece.data(), n));
    check.Add(piece.data(), n);
    done += n;
  }
  unchecked::Close(f);
  LastIOResult = 0;
  value = check.Value();
  return whole;
}

enum class TJournalState : uint8_t {
  kNone,       // no journal, or an empty one
  kShortHead,  // shorter than its head
  kWhole,      // head and whole entries hold together and fit the relief
  kFinished,   // its merges stand (or were taken back): never put back
  kDamaged,    // anything else, or written for a relief other than the one beside it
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
    const bool sameSize = SizeOnDisk(ReliefPath()) == reliefBytes_;
    // The entries: a whole one is checked; one cut short ends the journal.
    // Its head goes out whole before its records, so only a head or
    // records running into the end of the file are a cut: anything else
    // that disagrees with its check is damage, and nothing is put back.
    int64_t pos = int64_t(kHeadBytes);
    std::vector<uint8_t> piece(kPieceBytes);
    bool sealed = false;
    uint32_t seal = 0;
    while (size - pos >= int64_t(kEntryHeadBytes)) {
      uint8_t head[kEntryHeadBytes];
      if (!ReadAt(pos, head, kEntryHeadBytes) || EntryHeadCheck(head) != Get32(head + 16))
        return TJournalState::kDamaged;
      if (Get64(head) == kFinishedAt) {
        if (Get32(head + 8) != 0) return TJournalState::kDamaged;
        finished_ = Get32(head + 12);
        return TJournalState::kFinished;
      }
      if (!sameSize) return TJournalState::kDamaged;
      if (Get64(head) == kSealAt) {
        if (Get32(head + 8) != 0) return TJournalState::kDamaged;
        sealed = true;
        seal = Get32(head + 12);
        pos += int64_t(kEntryHeadBytes);
        end_ = pos;
        continue;
      }
      // Nothing is merged into a journal that waits to be put back.
      if (sealed) return TJournalState::kDamaged;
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
      end_ = pos;
    }
    if (!sameSize) return TJournalState::kDamaged;
    // A sealed journal belongs to the relief its taking back left: any
    // other relief of the same size is not touched.
    uint32_t now = 0;
    if (sealed && (!FileCheck(ReliefPath(), reliefBytes_, now) || now != seal))
      return TJournalState::kDamaged;
    // Nor does a journal go into a relief that taking it back would not
    // turn into the one its first merge began from.
    if (!TakenBackCheck(now) || now != reliefCheck_) return TJournalState::kDamaged;
    return TJournalState::kWhole;
  }

  // A finished journal: whether the relief beside it is still the one its
  // merges left.
  bool FitsFinished() const {
    uint32_t now = 0;
    return SizeOnDisk(ReliefPath()) == reliefBytes_ &&
           FileCheck(ReliefPath(), reliefBytes_, now) && now == finished_;
  }

  std::string ReliefPath() const { return WorkFolder + name_; }
  int64_t ReliefBytes() const { return reliefBytes_; }
  // The bytes of the head, the whole entries and the seals.
  int64_t End() const { return end_; }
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

  // The check of the relief as taking the journal back would leave it: the
  // relief as it is, with the kept records laid over it as PutBack writes
  // them (the last entry first, the header last). False when something
  // cannot be read.
  bool TakenBackCheck(uint32_t& value) {
    return FileCheck(ReliefPath(), reliefBytes_, value, [this](int64_t at, uint8_t* piece,
                                                               uint32_t n) {
      for (size_t k = entries_.size(); k-- > 0;) {
        const TEntry& e = entries_[k];
        const int64_t from = std::max(at, e.At * recordSize_);
        const int64_t to = std::min(at + n, (e.At + int64_t(e.Count)) * recordSize_);
        if (from < to &&
            !ReadAt(e.Data + from - e.At * recordSize_, piece + (from - at), uint32_t(to - from)))
          return false;
      }
      const int64_t headerEnd = std::min<int64_t>(at + n, int64_t(header_.size()));
      if (at < headerEnd) std::copy(header_.begin() + at, header_.begin() + headerEnd, piece);
      return true;
    });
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
    header_.assign(head + 24 + kNameBytes, head + kReliefCheckAt);
    reliefCheck_ = Get32(head + kReliefCheckAt);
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
  uint32_t reliefCheck_ = 0;  // of the relief as before the first merge
  uint32_t finished_ = 0;     // of the relief a finished journal's merges left
  int64_t end_ = int64_t(kHeadBytes);
  std::string name_;
  std::vector<uint8_t> header_;
  std::vector<TEntry> entries_;
};

// The first RELJOUR.Bnn that is free; empty when all are taken.
std::string FreeAsideName() {
  for (int n = 0; n < 100; ++n) {
    const char digits[3] = {char('0' + n / 10), char('0' + n % 10), 0};
    const std::string name = WorkFolder + "RELJOUR.B" + digits;
    if (!FileExistsQuiet(name)) return name;
  }
  return {};
}

// Renames the journal to the first free RELJOUR.Bnn and names it to the
// user: it is never applied.
void KeepAside() {
  const std::string path = MergeJournalName();
  TFileVar f;
  Assign(f, path);
  std::string named = FreeAsideName();
  if (!named.empty()) unchecked::Rename(f, named);
  if (named.empty() || LastIOResult != 0) named = path;
  LastIOResult = 0;
  ShowWarning(GetText(kKeptAsideText, -39) + "\r\n" + named);
}

// After a taking back that failed: the journal waits for the relief as it
// is now, and for no other, so a seal with that relief's check goes behind
// its whole entries (what a crash cut short behind them goes). A journal
// that cannot be sealed could later be put into another relief: it is
// kept aside.
// Puts a mark (a seal or a finish) with the check of the relief as it is
// now behind the journal's first `end` bytes; false when it cannot.
bool Mark(uint64_t at, const std::string& relief, int64_t reliefBytes, int64_t end) {
  uint32_t check = 0;
  uint8_t entry[kEntryHeadBytes];
  TFileVar f;
  bool marked = FileCheck(relief, reliefBytes, check) && OpenForWriting(f, MergeJournalName(), 1);
  if (marked) {
    MakeEntryHead(entry, at, 0, check);
    unchecked::Seek(f, end);
    marked = LastIOResult == 0 &&
             unchecked::BlockWrite(f, entry, uint32_t(kEntryHeadBytes)) == kEntryHeadBytes;
    if (marked) unchecked::Truncate(f);
    marked = marked && LastIOResult == 0;
  }
  if (f.IsOpen()) unchecked::Close(f);
  LastIOResult = 0;
  return marked;
}

void Seal(const TJournalReader& journal) {
  if (!Mark(kSealAt, journal.ReliefPath(), journal.ReliefBytes(), journal.End())) KeepAside();
}

// A journal whose merges stand, or were taken back, goes. One that cannot
// be deleted is marked finished with the check of the relief as it is now,
// so that no later start or module entry takes its merges back; failing
// that it is emptied, which counts as nothing to put back.
void Drop(const std::string& relief, int64_t end) {
  const std::string path = MergeJournalName();
  DeleteFileQuiet(path);
  if (!FileExistsQuiet(path) || Mark(kFinishedAt, relief, SizeOnDisk(relief), end)) return;
  TFileVar f;
  Assign(f, path);
  unchecked::Rewrite(f, 1);
  if (f.IsOpen()) unchecked::Close(f);
  LastIOResult = 0;
}

// A journal read as `state` put back into its relief, opened for it (or
// `open`, the relief a merge still holds open); removed when that went
// well, or when it holds no head (its merge overwrote nothing). False when
// it is damaged or not everything went back: it then stays, sealed.
bool TakeBack(TJournalReader& journal, TJournalState state, TFileVar* open, uint64_t lastNeeded) {
  if (state == TJournalState::kDamaged || state == TJournalState::kFinished) return false;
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
  if (whole)
    Drop(journal.ReliefPath(), journal.End());
  else
    Seal(journal);
  return whole;
}

bool TakeBack(TFileVar* open, uint64_t lastNeeded) {
  TJournalReader journal;
  const TJournalState state = journal.Read(MergeJournalName());
  return TakeBack(journal, state, open, lastNeeded);
}

bool FinishedJournalOnDisk() {
  TJournalReader journal;
  return journal.Read(MergeJournalName()) == TJournalState::kFinished;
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

std::string MergeJournalName() { return WorkFolder + kMergeJournalFileName; }

TMergeJournal::TMergeJournal(TFileVar& relief, const std::string& name, const void* header,
                             uint32_t headerRecords)
    : relief_(relief), name_(name), head_(kHeadBytes, 0) {
  uint8_t* h = head_.data();
  Put32(h + 8, relief.recordSize);
  Put32(h + 12, headerRecords);
  std::memcpy(h + 24 + kNameBytes, header,
              std::min<size_t>(kHeaderBytes, size_t(headerRecords) * relief.recordSize));
}

// The rest of the head, for a journal that begins; false when the relief
// cannot be read for its check.
bool TMergeJournal::CompleteHead() {
  uint8_t* h = head_.data();
  std::memcpy(h, kMark, sizeof kMark);
  const int64_t reliefBytes = std::max<int64_t>(SizeOnDisk(name_), 0);
  Put64(h + 16, uint64_t(reliefBytes));
  // Ties the journal to this relief: it is put back only into a relief
  // that it turns into this one again. Nothing is merged yet.
  uint32_t relief = 0;
  if (!FileCheck(name_, reliefBytes, relief)) return false;
  Put32(h + kReliefCheckAt, relief);
  std::string base, extension;
  FileNamePart(name_, 'N', base);
  FileNamePart(name_, 'E', extension);
  base += extension;
  std::memcpy(h + 24, base.data(), std::min(base.size(), kNameBytes));
  TCheck check(0, 0);
  check.Add(h, kCheckAt);
  Put32(h + kCheckAt, check.Value());
  return true;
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
  Drop(name_, end_);
}

bool TMergeJournal::Open() {
  if (file_.IsOpen()) return true;
  if (failed_) return false;
  THoldState& hold = Hold();
  if (!hold.held && FileExistsQuiet(MergeJournalName()) && !FinishedJournalOnDisk()) {
    // A journal whose taking back failed waits for the next start or
    // module entry: it is never overwritten, and nothing is merged before.
    // A finished one holds nothing to put back.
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
    if (CompleteHead()) {
      Assign(file_, MergeJournalName());
      unchecked::Rewrite(file_, 1);
    }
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
  MakeEntryHead(entry, uint64_t(at), count, EntryCheck(at, count, records, bytes));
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
  Drop(Hold().relief, Hold().end);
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
  } else if (read == TJournalState::kFinished && journal.FitsFinished()) {
    journal.Close();
    DeleteFileQuiet(path);
  } else {
    journal.Close();
    KeepAside();
  }
  ReliefState = state;
}

}  // namespace zarn
