// The journal of a merge into a relief file (RELJOUR.TMP in the work
// folder): the original records of every stretch that the merge overwrites,
// written to the journal before the stretch is overwritten, so that the
// merge can be taken back when one of its writes fails, when it is stopped,
// when the command does not keep its result, and at the next start after a
// crash cut it short.
//
// The file is a head (a mark, the relief's name, its record size and length
// in bytes, its header as it was, a check of the whole relief as before the
// first merge, a check of these) and one entry per stretch (its record
// position and count, a check of its records, a check of these, the
// original records). Taking back puts the entries back last first, then the
// header. An entry cut short belongs to a stretch that was not yet
// overwritten, so only whole entries count; a journal whose head or entries
// do not hold together anywhere else, or do not fit the relief beside it,
// is never applied, not even in part. It fits a relief that taking it back
// turns into the relief of the head's check, and no other of the same size.
// A taking back that fails seals the journal with a check of the relief as
// it left it: the journal then fits that relief only. A journal whose
// merges stand (or were taken back) but that cannot be deleted is marked
// finished with a check of the relief as they left it: it is never put back,
// and the next merge writes over it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/checked_files.h"

namespace zarn {

std::string MergeJournalName();

class TMergeJournal {
 public:
  // `relief`: the relief file open for reading and writing, in records of
  // its own size; `name`: its path; `header`: its header records as they
  // are before the merge.
  TMergeJournal(TFileVar& relief, const std::string& name, const void* header,
                uint32_t headerRecords);
  TMergeJournal(const TMergeJournal&) = delete;
  TMergeJournal& operator=(const TMergeJournal&) = delete;
  // The journal goes, unless a TMergeHold keeps it or taking back failed
  // (it then stays for the next start).
  ~TMergeJournal();

  // `rows` rows of `rowRecords` records from record `at` of the relief,
  // `before` as they are in the file and `after` as merged: the stretch
  // from the first to the last row that differs goes out, its old records
  // kept first. False when they could not be kept or not all went out.
  bool WriteChangedRows(int64_t at, const void* before, const void* after, int64_t rows,
                        uint32_t rowRecords);
  // The relief as before the merge (and before every merge a hold keeps):
  // every kept stretch and the header put back through the open relief.
  // False when a write came short: the journal then stays for the next
  // start.
  bool Undo();

 private:
  bool Open();
  bool CompleteHead();
  bool Keep(int64_t at, const void* records, uint32_t count);

  TFileVar& relief_;
  std::string name_;
  std::vector<uint8_t> head_;  // the file's head, written with the first entry
  TFileVar file_;
  bool made_ = false;    // the journal was begun (or continued) by this merge
  bool failed_ = false;  // it could not be begun: nothing may be overwritten
  bool undone_ = false;  // taken back: nothing left to hold
  int64_t end_ = 0;      // bytes of the head and the whole entries
  // The records of the last stretch that went out when its write came
  // short; all of them otherwise.
  uint64_t shortLast_ = UINT64_MAX;
};

// While one lives, a merge that ends well leaves its journal behind, and
// the next merge into the same file adds to it, so that the command can
// still take back what it merged, for instance when the object it merged
// for cannot be stored. Holds do not nest: an inner one holds nothing.
class TMergeHold {
 public:
  TMergeHold();
  TMergeHold(const TMergeHold&) = delete;
  TMergeHold& operator=(const TMergeHold&) = delete;
  // Takes back what it still holds.
  ~TMergeHold();
  // The held merges stand: their journal goes.
  void Keep();
  // The relief as before the first held merge; text 8 and the journal kept
  // for the next start when a write came short.
  void Undo();

 private:
  bool owner_;
};

// At start-up and at every relief module entry, before anything looks at
// the relief: a journal that a merge cut short left behind puts the
// relief's old records and header back, and the user is told so (text
// 8940). A journal that cannot be read whole, or does not fit the relief
// beside it, is renamed to RELJOUR.Bnn (the first free nn) and named (text
// 8941); nothing of it is applied. A finished journal is deleted beside the
// relief its merges left, and kept aside and named beside any other. A
// taking back that fails leaves the journal sealed for the next start or
// module entry (or, when it cannot be sealed, kept aside and named). An
// empty journal is removed quietly: its merge changed nothing yet.
void RecoverInterruptedMerge();

}  // namespace zarn
