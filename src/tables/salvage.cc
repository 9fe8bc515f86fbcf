// Salvage of a damaged table file.
//
// A table file is an SQLite database, one row per record, the row number
// being the record number. Damage to a page makes every read that touches it
// fail, so a reading in file order stops at the first damaged page; reading
// record by record by number passes over it and loses only the records that
// lived on it.
//
// Algorithm:
//  1. Recognise the declaration through the example file: the label of the
//     layout it stores names the declaration, and the example must open with
//     it (same fields and keys). The example decides, not the file names,
//     since the maintenance names it "<table>.tps.tpe".
//  2. Refuse a destination that is the origin or the example, so that neither
//     is ever written to, and one that another program has open (a load
//     writing into it): its journal and its file are that program's. The
//     destination's lock is held from here to the end, so nobody opens it
//     meanwhile. Remove the work files that killed salvages into the
//     destination left.
//  3. Open the origin for reading only, through that declaration, with its
//     password. When a writer died inside a transaction its journal lies
//     beside the origin and must be played back before the records can be
//     read: that is done on a copy of both, so the origin is never written.
//     A file cut short (an interrupted copy) is refused by the engine as
//     damaged, for it holds fewer pages than its header says: it is read from
//     a copy lengthened with empty pages (a sparse tail), whose records beyond
//     the cut are then simply unreadable.
//  4. Create a work file beside the destination with the declared layout,
//     keys and protection, and open it exclusively.
//  5. Find the highest record number of the origin. When the pages that hold
//     it are damaged, the keys may still tell record numbers (an index keeps
//     them apart from the records): look at least up to the highest they
//     give. Beyond it, go on upward until a long run of numbers gives
//     nothing (kGiveUpAfter), or a run of damaged numbers (kProbeStep) is
//     followed by damage at every probe up to that distance: the damaged end
//     of the file, beyond which no record can be reached.
//  6. For each number from 1: read the record alone. Not there: a deleted
//     record or a gap. Its page damaged: note the number and go on. Read:
//     add it to the work file; when it repeats a unique key already written
//     the record is left out and counted. Changes are committed in batches.
//  7. Count as lost the damaged numbers up to the highest record number the
//     file still tells (the last one, or the highest a key or a read record
//     gives). Damage beyond it may have held any number of records: the
//     loss is then unknown beyond that count, and the result says so.
//  8. When not one record could be read and damage was met, fail: a salvage
//     that would replace the table with an empty one is no repair.
//  9. With rebuild_keys rebuild every key of the work file at the end.
// 10. Close both files, remove a stale journal of the destination (it would
//     be played back into the new file) and rename the work file to the
//     destination, so that the name only ever holds a whole file. On any
//     failure the work file is removed instead; the copies of the origin
//     always are.
#include "tables/salvage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_system.h"
#include "tables/file_label.h"
#include "tables/file_lock.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tables/work_files.h"

namespace tables {
namespace {

// Unreadable or missing numbers in a row after which the search for records
// beyond a damaged end of the file stops.
constexpr std::int64_t kGiveUpAfter = 100000;
constexpr std::int64_t kProbeStep = 1000;
// A cut file is lengthened to 2, 4, ... up to 2^kLengthenings times its size.
constexpr int kLengthenings = 16;
constexpr std::int64_t kRecordsPerTransaction = 10000;

// Suffix of the copy of an origin that cannot be read in place.
constexpr char kOriginCopySuffix[] = ".origem";

// Sets the failure of *result; false, for the callers' returns.
bool Fail(SalvageResult* result, SalvageFailure failure, TableError error = {}) {
  result->failure = failure;
  result->error = std::move(error);
  return false;
}

// Step 1: the declaration of the example file, or nullptr with the failure.
const TableDecl* RecogniseExample(const SalvageOptions& options, SalvageResult* result) {
  std::string label;
  TableError error;
  if (!ReadFileLabel(options.example.path, options.example.password, &label, &error)) {
    Fail(result, SalvageFailure::kExampleUnreadable, error);
    return nullptr;
  }
  const TableDecl* decl = options.find_declaration ? options.find_declaration(label) : nullptr;
  if (decl == nullptr) {
    result->label = label;
    Fail(result, SalvageFailure::kExampleUnknown);
    return nullptr;
  }
  result->declaration = decl;
  Table example;
  example.Point(*decl, options.example.path);
  example.SetPassword(decl->PasswordFor(options.example.password));
  if (!example.Open(OpenMode::kSharedReadOnly)) {
    Fail(result, SalvageFailure::kExampleDoesNotOpen, example.error());
    return nullptr;
  }
  return decl;
}

// True when the numbers number + kProbeStep, + 2 x kProbeStep, + 4 x ... up
// to kGiveUpAfter all lie on damaged pages.
bool OnlyDamageAhead(Table* origin, std::int64_t number, Record* record) {
  for (std::int64_t step = kProbeStep; step <= kGiveUpAfter; step *= 2) {
    if (origin->ReadRecordNumber(number + step, record) ||
        origin->error().number != kFileSystemError) {
      return false;
    }
  }
  return true;
}

// A copy of the origin and its journal, removed when the salvage ends.
struct OriginCopy {
  explicit OriginCopy(std::string p) : path(std::move(p)) {}
  ~OriginCopy() {
    if (made) RemoveWorkFile(path);
  }
  std::string path;
  bool made = false;
};

// Step 3 for a file cut short: a copy lengthened until it opens. False
// when no length helps (the damage is another).
bool OpenLengthenedCopy(const TableDecl& decl, const SalvageFile& file, OriginCopy* copy,
                        Table* origin) {
  copy->made = true;
  platform::FileInfo info;
  if (!platform::CopyFile(platform::ResolvePath(file.path), copy->path, true).ok() ||
      !platform::GetFileInfo(copy->path, &info).ok() || info.size == 0 ||
      !platform::ClearReadOnly(copy->path).ok()) {
    return false;
  }
  origin->Point(decl, copy->path);
  origin->SetPassword(decl.PasswordFor(file.password));
  for (int time = 1; time <= kLengthenings; ++time) {
    if (truncate(copy->path.c_str(), static_cast<off_t>(info.size << time)) != 0) return false;
    if (origin->Open(OpenMode::kSharedReadOnly)) return true;
    if (origin->error().number != kFileSystemError) return false;
  }
  return false;
}

// Step 3: opens the origin, or a copy of it with its journal played back,
// or a lengthened copy of a file cut short.
bool OpenOrigin(const TableDecl& decl, const SalvageFile& file, OriginCopy* copy, Table* origin,
                SalvageResult* result) {
  origin->Point(decl, file.path);
  origin->SetPassword(decl.PasswordFor(file.password));
  if (origin->Open(OpenMode::kSharedReadOnly)) return true;
  const TableError own_error = origin->error();
  const std::string journal = platform::ResolvePath(file.path) + "-journal";
  if (own_error.number == kFileSystemError && !platform::IsRegularFile(journal)) {
    if (OpenLengthenedCopy(decl, file, copy, origin)) return true;
    return Fail(result, SalvageFailure::kOriginDoesNotOpen, own_error);
  }
  if (own_error.number != kAccessDenied || !platform::IsRegularFile(journal)) {
    return Fail(result, SalvageFailure::kOriginDoesNotOpen, own_error);
  }
  copy->made = true;
  platform::Status status = platform::CopyFile(platform::ResolvePath(file.path), copy->path, true);
  if (status.ok()) status = platform::CopyFile(journal, copy->path + "-journal", true);
  // The copies of a read-only origin are read-only too; the journal is
  // played back into them.
  if (status.ok()) status = platform::ClearReadOnly(copy->path);
  if (status.ok()) status = platform::ClearReadOnly(copy->path + "-journal");
  if (!status.ok()) {
    result->status = status;
    return Fail(result, SalvageFailure::kOriginNotCopied);
  }
  origin->Point(decl, copy->path);
  origin->SetPassword(decl.PasswordFor(file.password));
  if (!origin->Open(OpenMode::kShared)) {
    result->origin_error = own_error;
    return Fail(result, SalvageFailure::kOriginCopyDoesNotOpen, origin->error());
  }
  return true;
}

// Step 5: the highest record number the keys of the origin hold (0 for
// none). An index keeps the record numbers apart from the records, so they
// outlive damage to the records' own pages; a damaged index ends its read
// early, and what came before still counts. The keys leave out records whose
// key fields are blank, so they never prove that no higher number existed.
std::int64_t HighestNumberOfKeys(Table* origin) {
  std::int64_t highest = 0;
  for (const KeyDecl& key : origin->decl()->keys) {
    (void)origin->ReadKey(key.name, [&](const Table::KeyEntry& entry) {
      highest = std::max(highest, entry.record_number);
      return true;
    });
  }
  return highest;
}

// Steps 5 to 7: copies what can be read from origin into destination.
bool CopyRecords(Table* origin, Table* destination, SalvageResult* result) {
  std::int64_t last = 0;
  const bool last_known = origin->LastRecordNumber(&last);
  if (!last_known && origin->error().number != kFileSystemError) {
    return Fail(result, SalvageFailure::kOriginUnreadable, origin->error());
  }
  // Numbers up to here are all looked at: records are known to reach it.
  const std::int64_t up_to = last_known ? last : HighestNumberOfKeys(origin);
  result->highest_number = up_to;
  Record record(*origin->decl());
  std::int64_t without_record = 0;  // numbers in a row that gave nothing
  // Damaged numbers since the last record read, up to up_to and beyond it.
  std::int64_t unreadable_within = 0;
  std::int64_t unreadable_beyond = 0;
  std::int64_t in_transaction = 0;
  if (!destination->BeginTransaction()) {
    return Fail(result, SalvageFailure::kDestinationNotWritten, destination->error());
  }
  for (std::int64_t number = 1;
       number <= up_to || (!last_known && without_record < kGiveUpAfter); ++number) {
    result->last_number = number;
    if (!origin->ReadRecordNumber(number, &record)) {
      const int failure = origin->error().number;
      if (failure == kRecordNotFound) {
        ++without_record;
        continue;
      }
      if (failure != kFileSystemError) {
        return Fail(result, SalvageFailure::kOriginReadStopped, origin->error());
      }
      ++without_record;
      if (number <= up_to) {
        ++unreadable_within;
      } else if (++unreadable_beyond % kProbeStep == 0 &&
                 OnlyDamageAhead(origin, number, &record)) {
        break;
      }
      continue;
    }
    // A record read here shows that the damaged numbers before it were
    // within the file's records.
    result->unreadable += unreadable_within + unreadable_beyond;
    unreadable_within = 0;
    unreadable_beyond = 0;
    without_record = 0;
    result->highest_number = std::max(up_to, number);
    ++result->read;
    if (!destination->Add(record)) {
      if (destination->error().number != kDuplicateKey) {
        return Fail(result, SalvageFailure::kDestinationNotWritten, destination->error());
      }
      ++result->repeated;
      continue;
    }
    ++result->written;
    if (++in_transaction == kRecordsPerTransaction) {
      in_transaction = 0;
      if (!destination->Commit() || !destination->BeginTransaction()) {
        return Fail(result, SalvageFailure::kDestinationNotWritten, destination->error());
      }
    }
  }
  if (!destination->Commit()) {
    return Fail(result, SalvageFailure::kDestinationNotWritten, destination->error());
  }
  // 7. Damage beyond every record number the file still tells.
  result->unreadable += unreadable_within;
  result->loss_uncertain = unreadable_beyond > 0;
  return true;
}

// Steps 2 and 10: holds the destination's lock while the file exists, so
// that it is replaced only when no program has it open, and nobody opens it
// until it is. False with the failure when some program has it open.
bool HoldDestination(const std::string& destination, FileLock* lock, SalvageResult* result) {
  if (lock->held() || !platform::PathExists(destination)) return true;
  const int error = lock->Acquire(destination, LockMode::kExclusive, /*writable=*/true);
  if (error == 0) return true;
  if (error == EAGAIN) return Fail(result, SalvageFailure::kDestinationInUse);
  result->status = platform::Status::FromErrno(error);
  return Fail(result, SalvageFailure::kDestinationNotReserved);
}

// The pages of the origin: those its header counts and those its file holds.
void CountPages(Table* origin, const std::string& file, SalvageResult* result) {
  std::int64_t pages = 0;
  std::int64_t bytes = 0;
  platform::FileInfo info;
  if (!origin->PageCount(&pages, &bytes) || bytes <= 0 ||
      !platform::GetFileInfo(file, &info).ok()) {
    return;
  }
  result->pages = pages;
  result->pages_present = std::min(pages, static_cast<std::int64_t>(info.size) / bytes);
}

}  // namespace

SalvageResult Salvage(const SalvageOptions& options) {
  SalvageResult result;
  // 1.
  const TableDecl* decl = RecogniseExample(options, &result);
  if (decl == nullptr) return result;

  // 2.
  if (platform::SameFile(options.destination.path, options.origin.path) ||
      platform::SameFile(options.destination.path, options.example.path)) {
    Fail(&result, SalvageFailure::kDestinationIsInput);
    return result;
  }
  const std::string destination_path = platform::ResolvePath(options.destination.path);
  result.destination = destination_path;
  FileLock destination_lock;
  if (!HoldDestination(destination_path, &destination_lock, &result)) return result;
  RemoveLeftoverWorkFiles(destination_path, kNewTableSuffix);
  RemoveLeftoverWorkFiles(destination_path, kOriginCopySuffix);

  // 3.
  Table origin;
  OriginCopy copy(WorkFileName(destination_path, kOriginCopySuffix));
  RemoveWorkFile(copy.path);
  if (!OpenOrigin(*decl, options.origin, &copy, &origin, &result)) return result;
  CountPages(&origin, options.origin.path, &result);

  // 4.
  const std::string work = WorkFileName(destination_path, kNewTableSuffix);
  RemoveWorkFile(work);
  Table destination;
  destination.Point(*decl, work);
  destination.SetPassword(decl->PasswordFor(options.destination.password));
  if (!destination.Create(/*with_keys=*/true) || !destination.Open(OpenMode::kExclusive)) {
    Fail(&result, SalvageFailure::kDestinationNotCreated, destination.error());
    destination.Close();
    RemoveWorkFile(work);
    return result;
  }

  // 5, 6, 7.
  bool ok = CopyRecords(&origin, &destination, &result);
  // 8.
  if (ok && result.read == 0 && (result.unreadable > 0 || result.loss_uncertain)) {
    ok = Fail(&result, SalvageFailure::kNothingReadable);
  }
  // 9.
  if (ok && options.rebuild_keys &&
      !(destination.Send("FULLBUILD=on") && destination.BuildKeys())) {
    ok = Fail(&result, SalvageFailure::kKeysNotBuilt, destination.error());
  }
  origin.Close();
  destination.Close();

  // 10.
  if (ok) ok = HoldDestination(destination_path, &destination_lock, &result);
  if (ok) {
    const platform::Status removed = platform::RemoveFile(destination_path + "-journal");
    if (!removed.ok() && removed.code() != platform::kFileNotFound) {
      result.status = removed;
      ok = Fail(&result, SalvageFailure::kOldJournalNotRemoved);
    }
  }
  if (ok) {
    const platform::Status renamed = platform::RenameFile(work, destination_path);
    if (!renamed.ok()) {
      result.status = renamed;
      ok = Fail(&result, SalvageFailure::kDestinationNotPlaced);
    }
  }
  if (!ok) RemoveWorkFile(work);
  return result;
}

}  // namespace tables
