// Salvage of a damaged table file.
//
// A table file is an SQLite database, one row per record, the row number
// being the record number, the records kept in a b-tree: interior pages lead
// by record number to the leaf pages that hold the records. Damage to a page
// makes every read through it fail, so reading records through the tree, in
// file order or by number, loses every record below a damaged interior page
// (below a damaged root, all of them). The salvage reads the file page by
// page instead (the engine gives every page decrypted, a damaged one failing
// alone), takes the records from the leaf pages itself, and loses only the
// records that lived on damaged pages.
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
//     the cut are then simply unreadable. Damage where the opening reads
//     (the stored layout, the first page, the schema) does not keep the
//     records from being read: the layout is the example's, and the first
//     page and the schema's are taken, in a copy, from an empty file of the
//     declaration under the origin's key (readable_copy.h). A file most of
//     whose pages do not decrypt is another password's, not damaged: it is
//     refused as it is. The pages are read inside one read
//     transaction, so that they all belong to one state of the file (a read
//     that meets damage starts a new one: the engine fails every read after a
//     failed one until its transaction ends). Copies of the origin are made
//     only of the file as it is (encrypted); pages are decrypted in memory.
//  4. Create a work file beside the destination with the declared layout and
//     protection but without keys, and open it exclusively: records go in as
//     a load does, the keys are built once at the end.
//  5. Walk the records' tree from its root page (the file's schema names
//     it), noting each leaf page with the range of record numbers its parent
//     leads to it, and the range of each page that cannot be read or is not
//     a sound tree page. Leaves are all at one depth: the first readable
//     child of an interior page tells whether its children are leaves, which
//     are then only noted, not read twice. When the schema or an interior
//     page is damaged, the leaves below it are found by looking at every page
//     that neither the tree nor the list of free pages (old pages, whose
//     records were deleted or moved) claims: a table leaf page (0x0D; index
//     pages are 0x0A and 0x02) whose records have the records table's
//     columns, of types that fit the declared fields, and whose numbers fall
//     in a damaged range; each number is taken once.
//  6. Copy the leaves' records in record-number order (the file order): each
//     cell's record, with the rest of its payload from its overflow pages,
//     decoded and checked against the declaration (its column count, value
//     types and sizes). A cell that cannot be read or does not fit is damage:
//     its leaf's range counts as damaged. All in one transaction.
//  7. Count as lost the numbers of damaged ranges, up to the highest record
//     number the file still tells (the last one read or, when damage lies
//     beyond it, the highest a key gives: an index keeps the numbers apart
//     from the records), less those read from leaves found below a damaged
//     interior page. When such leaves were found and no other page failed,
//     the damaged page held no records: its missing numbers were never used
//     or were deleted, and nothing counts. Damage beyond the highest number
//     may have held any number of records: the loss is then unknown beyond
//     the count, and the result says so.
//  8. When not one record could be read and damage was met, fail: a salvage
//     that would replace the table with an empty one is no repair.
//  9. Build every key of the work file. When records repeat a unique key,
//     the keys cannot be built: the records go, in file order, into a second
//     work file with its keys, which leaves out and counts every record that
//     repeats a unique key of one written before it, and replaces the first.
// 10. Close both files, remove a stale journal of the destination (it would
//     be played back into the new file) and rename the work file to the
//     destination, so that the name only ever holds a whole file. On any
//     failure the work files are removed instead; the copies of the origin
//     always are.
#include "tables/salvage.h"


#include <algorithm>
#include <cerrno>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "tables/btree_page.h"
#include "tables/field_value.h"
#include "tables/file_label.h"
#include "platform/open_mode_lock.h"
#include "tables/readable_copy.h"
#include "tables/record.h"
#include "tables/table.h"
#include "tables/work_files.h"

namespace tables {
namespace {

// A cut file is lengthened to 2, 4, ... up to 2^kLengthenings times its size.
constexpr int kLengthenings = 16;
// Deeper than any b-tree of a file SQLite can address: a loop of damaged
// pointers, not a tree.
constexpr int kDeepestTree = 64;
constexpr std::int64_t kNoHigherNumber = std::numeric_limits<std::int64_t>::max();

// Suffix of the copy of an origin that cannot be read in place.
constexpr char kOriginCopySuffix[] = ".origem";
// Suffix, after the work file's name, of the work file rebuilt with its keys
// when records repeat a unique key.
constexpr char kKeyedSuffix[] = ".keys";

// Sets the failure of *result; false, for the callers' returns.
bool Fail(SalvageResult* result, SalvageFailure failure, TableError error = {}) {
  result->failure = failure;
  result->error = std::move(error);
  return false;
}

// Step 1: the declaration of the example file, or nullptr with the failure.
const TableDecl* RecogniseExample(const SalvageOptions& options, platform::FileSystem& fs,
                                  SalvageResult* result) {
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
  Table example(fs);
  example.Point(*decl, options.example.path);
  example.SetPassword(decl->PasswordFor(options.example.password));
  if (!example.Open(OpenMode::kSharedReadOnly)) {
    Fail(result, SalvageFailure::kExampleDoesNotOpen, example.error());
    return nullptr;
  }
  return decl;
}

// A copy of the origin and its journal, removed when the salvage ends.
struct OriginCopy {
  OriginCopy(std::string p, platform::FileSystem& files) : path(std::move(p)), fs(files) {}
  ~OriginCopy() {
    if (made) RemoveWorkFile(path, fs);
  }
  std::string path;
  platform::FileSystem& fs;
  bool made = false;
};

// Step 3 for a file cut short: a copy lengthened until it opens. False
// when no length helps (the damage is another).
bool OpenLengthenedCopy(const TableDecl& decl, const SalvageFile& file, OriginCopy* copy,
                        Table* origin) {
  copy->made = true;
  platform::FileInfo info;
  if (!platform::CopyFile(platform::ResolvePath(file.path), copy->path, true, copy->fs).ok() ||
      !platform::GetFileInfo(copy->path, &info).ok() || info.size == 0 ||
      !platform::ClearReadOnly(copy->path).ok()) {
    return false;
  }
  origin->Point(decl, copy->path);
  origin->SetPassword(decl.PasswordFor(file.password));
  for (int time = 1; time <= kLengthenings; ++time) {
    if (!platform::ResizeFile(copy->path, info.size << time).ok()) return false;
    if (origin->Open(OpenMode::kSharedReadOnly)) return true;
    if (origin->error().number != kFileSystemError) return false;
  }
  return false;
}

// Step 3 for damage where the engine's opening reads: the layout the file
// stores (the example gives it), else the first page or another page of the
// schema, which a copy takes from an empty file of the declaration under
// the origin's key (see readable_copy.h). A file that does not open for
// its password (and not for damage) is left to fail: most of its pages must
// decrypt.
bool OpenDamagedStart(const TableDecl& decl, const SalvageFile& file, const TableError& own_error,
                      OriginCopy* copy, Table* origin) {
  origin->Point(decl, file.path);
  origin->SetPassword(decl.PasswordFor(file.password));
  if (origin->OpenForSalvage()) return true;
  const std::string path = platform::ResolvePath(file.path);
  if (own_error.number == kInvalidDataFile &&
      !MostPagesDecrypt(decl, path, file.password, copy->fs)) {
    return false;
  }
  for (const ReplacedPages what : {ReplacedPages::kFirstPage, ReplacedPages::kSchemaAndLayout}) {
    copy->made = true;
    std::int64_t replaced = 0;
    std::string why;
    if (!MakeReadableCopy(decl, path, file.password, copy->path, what, copy->fs, &replaced,
                          &why)) {
      return false;
    }
    origin->Point(decl, copy->path);
    origin->SetPassword(decl.PasswordFor(file.password));
    if (origin->OpenForSalvage()) return true;
  }
  return false;
}

// Step 3: opens the origin, or a copy of it with its journal played back,
// or a lengthened copy of a file cut short, or a copy with the pages its
// opening needs taken from an empty file.
bool OpenOrigin(const TableDecl& decl, const SalvageFile& file, OriginCopy* copy, Table* origin,
                SalvageResult* result) {
  origin->Point(decl, file.path);
  origin->SetPassword(decl.PasswordFor(file.password));
  if (origin->Open(OpenMode::kSharedReadOnly)) return true;
  const TableError own_error = origin->error();
  const std::string journal = platform::ResolvePath(file.path) + "-journal";
  if (own_error.number == kFileSystemError && !platform::IsRegularFile(journal)) {
    if (OpenLengthenedCopy(decl, file, copy, origin)) return true;
    if (OpenDamagedStart(decl, file, own_error, copy, origin)) return true;
    return Fail(result, SalvageFailure::kOriginDoesNotOpen, own_error);
  }
  if (own_error.number == kInvalidDataFile && !platform::IsRegularFile(journal)) {
    if (OpenDamagedStart(decl, file, own_error, copy, origin)) return true;
    return Fail(result, SalvageFailure::kOriginDoesNotOpen, own_error);
  }
  if (own_error.number != kAccessDenied || !platform::IsRegularFile(journal)) {
    return Fail(result, SalvageFailure::kOriginDoesNotOpen, own_error);
  }
  copy->made = true;
  platform::Status status =
      platform::CopyFile(platform::ResolvePath(file.path), copy->path, true, copy->fs);
  if (status.ok()) status = platform::CopyFile(journal, copy->path + "-journal", true, copy->fs);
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
    // A key that cannot be read proves nothing either: the others may.
    (void)origin->ReadKey(key.name, [&](const Table::KeyEntry& entry) {
      highest = std::max(highest, entry.record_number);
      return true;
    });
  }
  return highest;
}

// Whether a column of a serial type can hold a value of a field of type, as
// the engine writes it (a whole REAL may be stored as an integer).
bool SerialFits(FieldType type, std::uint64_t serial) {
  switch (type) {
    case FieldType::kByte:
    case FieldType::kLong:
    case FieldType::kDate:
    case FieldType::kTime:
      return IsIntegerSerial(serial);
    case FieldType::kReal:
      return IsIntegerSerial(serial) || IsRealSerial(serial);
    case FieldType::kBlob:
      return IsBlobSerial(serial);
    default:
      return IsTextSerial(serial);
  }
}

// Whether the record header at the start of a cell's local payload is one
// of decl's records: the record number's column (always NULL), then one
// column per field of a type that fits it.
bool HeaderFits(const TableDecl& decl, std::string_view local) {
  std::size_t at = 0;
  std::uint64_t header_bytes = 0;
  if (!ReadVarint(local, &at, &header_bytes) || header_bytes > local.size()) return false;
  const std::string_view header = local.substr(0, static_cast<std::size_t>(header_bytes));
  std::uint64_t serial = 0;
  if (!ReadVarint(header, &at, &serial) || serial != 0) return false;
  for (const FieldDecl& field : decl.fields) {
    if (!ReadVarint(header, &at, &serial) || !SerialFits(field.type, serial)) return false;
  }
  return at == header.size();
}

// Sets *record from a decoded record of the records table; false when the
// columns are not decl's or a value does not fit its field (damage).
bool FillRecord(const TableDecl& decl, const std::vector<RecordColumn>& columns, Record* record) {
  if (columns.size() != decl.fields.size() + 1 || columns[0].serial_type != 0) return false;
  for (std::size_t i = 0; i < decl.fields.size(); ++i) {
    const FieldDecl& field = decl.fields[i];
    const RecordColumn& column = columns[i + 1];
    const int index = static_cast<int>(i);
    if (!SerialFits(field.type, column.serial_type)) return false;
    bool set = false;
    switch (field.type) {
      case FieldType::kByte:
      case FieldType::kLong:
      case FieldType::kDate:
      case FieldType::kTime:
        set = record->SetIntegerAt(index, ColumnInteger(column));
        break;
      case FieldType::kReal:
        set = record->SetRealAt(index, IsRealSerial(column.serial_type)
                                           ? ColumnReal(column)
                                           : static_cast<double>(ColumnInteger(column)));
        break;
      default:
        set = record->SetStoredTextAt(index, column.bytes);
        break;
    }
    if (!set) return false;
  }
  return true;
}

// Record numbers low < n <= high that lived on a damaged page.
struct DamagedRange {
  std::int64_t low = 0;
  std::int64_t high = 0;
  // The page may have been an interior one: leaves of its records may have
  // survived it, found by looking at every page.
  bool may_hide_leaves = false;
  std::int64_t read = 0;        // records read inside it (from such leaves)
  bool leaves_found = false;    // leaves of its records were found
};

// A leaf page of the records' tree, holding numbers low < n <= high.
struct LeafPage {
  std::int64_t page = 0;
  std::int64_t low = 0;
  std::int64_t high = 0;
  // Found by looking at every page, below a damaged interior page: its
  // records are taken only inside a damaged range and only once.
  bool orphan = false;
  std::int64_t first = 0;  // an orphan's first record number
};

// Steps 5 to 8: the origin read page by page.
class PageSalvage {
 public:
  PageSalvage(Table* origin, Table* destination, SalvageResult* result)
      : origin_(origin), destination_(destination), result_(result),
        decl_(*origin->decl()), record_(decl_) {}

  // Copies what can be read; false with the failure set.
  bool Run() {
    if (!origin_->BeginReadTransaction()) {
      return Fail(result_, SalvageFailure::kOriginUnreadable, origin_->error());
    }
    const bool ok = Copy();
    (void)origin_->Rollback();  // only read: nothing to keep
    // 7. Outside the transaction: each key is read on its own, so that a
    // damaged one does not fail the others.
    if (ok) Count();
    return ok;
  }

 private:
  bool Copy() {
    if (!ReadGeometry()) return false;
    // 5.
    std::int64_t root = 0;
    if (!origin_->RecordsRootPage(&root)) {
      // A damaged schema: a new transaction for the pages (see ReadInto).
      if (origin_->error().number != kFileSystemError ||
          !(origin_->Rollback() && origin_->BeginReadTransaction())) {
        return Fail(result_, SalvageFailure::kOriginUnreadable, origin_->error());
      }
      damaged_.push_back({0, kNoHigherNumber, true});
    } else if (root < 2 || root > page_count_) {
      damaged_.push_back({0, kNoHigherNumber, true});
    } else if (!Walk(root, 0, kNoHigherNumber, 0)) {
      return false;
    }
    if (std::any_of(damaged_.begin(), damaged_.end(),
                    [](const DamagedRange& d) { return d.may_hide_leaves; }) &&
        !FindOrphanLeaves()) {
      return false;
    }
    // 6.
    std::stable_sort(leaves_.begin(), leaves_.end(), [](const LeafPage& a, const LeafPage& b) {
      return (a.orphan ? a.first - 1 : a.low) < (b.orphan ? b.first - 1 : b.low);
    });
    if (!destination_->BeginTransaction()) {
      return Fail(result_, SalvageFailure::kDestinationNotWritten, destination_->error());
    }
    for (const LeafPage& leaf : leaves_) {
      if (!CopyLeaf(leaf)) return false;
    }
    return destination_->Commit() ||
           Fail(result_, SalvageFailure::kDestinationNotWritten, destination_->error());
  }

  // Page 1's header: the pages, their size and the bytes of each that hold
  // the b-tree (the rest is the cipher's), and the free pages' list.
  bool ReadGeometry() {
    std::int64_t page_bytes = 0;
    if (!origin_->PageCount(&page_count_, &page_bytes) || !origin_->ReadPage(1, &page_)) {
      return Fail(result_, SalvageFailure::kOriginUnreadable, origin_->error());
    }
    if (page_bytes < 512 || page_.size() != static_cast<std::size_t>(page_bytes)) {
      return Fail(result_, SalvageFailure::kOriginUnreadable,
                  MakeError(kFileSystemError, "Data corruption: the file's first page",
                            origin_->path()));
    }
    const auto reserved = static_cast<std::uint8_t>(page_[20]);
    usable_ = page_.size() - reserved;
    first_trunk_ = static_cast<std::int64_t>(BigEndian(page_, 32, 4));
    claimed_.assign(static_cast<std::size_t>(page_count_) + 1, false);
    claimed_[1] = true;
    return usable_ >= 480;
  }

  // Reads page number into page_; see ReadInto.
  bool Read(std::int64_t number, bool* damaged) { return ReadInto(number, &page_, damaged); }

  // Reads page number into *bytes: false with *damaged for a page that
  // cannot be read; false alone (the failure set) for a failure that is no
  // damage.
  bool ReadInto(std::int64_t number, std::string* bytes, bool* damaged) {
    *damaged = false;
    if (origin_->ReadPage(number, bytes) && bytes->size() >= usable_) return true;
    const TableError error = origin_->error();
    if (error.number != kFileSystemError && error.number != 0 && error.number != kRecordNotFound) {
      return Fail(result_, SalvageFailure::kOriginReadStopped, error);
    }
    *damaged = true;
    // The engine keeps a read's failure until its transaction ends, failing
    // every later read: a new transaction for the pages after this one.
    if (error.number == kFileSystemError &&
        !(origin_->Rollback() && origin_->BeginReadTransaction())) {
      *damaged = false;
      return Fail(result_, SalvageFailure::kOriginReadStopped, origin_->error());
    }
    return false;
  }

  std::uint8_t PageType(std::int64_t number) const {
    const std::size_t at = BtreeHeaderOffset(number);
    return at < page_.size() ? static_cast<std::uint8_t>(page_[at]) : 0;
  }

  bool Claim(std::int64_t number) {
    if (number < 1 || number > page_count_ || claimed_[number]) return false;
    claimed_[number] = true;
    return true;
  }

  // Walks the records' tree down from page number, which holds the numbers
  // low < n <= high, noting its leaves and the ranges of its damaged pages.
  // Leaves are only noted (they are read when copied): all leaves lie at one
  // depth, so the first readable child of an interior page tells whether its
  // children are leaves.
  bool Walk(std::int64_t number, std::int64_t low, std::int64_t high, int depth) {
    if (depth > kDeepestTree || !Claim(number)) {
      damaged_.push_back({low, high, true});
      return true;
    }
    bool damaged = false;
    if (!Read(number, &damaged)) {
      if (!damaged) return false;
      damaged_.push_back({low, high, true});
      return true;
    }
    if (PageType(number) == kTableLeafPage) {
      leaves_.push_back({number, low, high});
      return true;
    }
    std::vector<ChildPage> children;
    if (!ReadInteriorPage(page_, BtreeHeaderOffset(number), usable_, page_count_, low, high,
                          &children)) {
      damaged_.push_back({low, high, true});
      return true;
    }
    enum class Level { kUnknown, kLeaves, kInterior } level = Level::kUnknown;
    for (const ChildPage& child : children) {
      if (claimed_[child.page]) continue;
      if (!Read(child.page, &damaged)) {
        if (!damaged) return false;
        continue;
      }
      const std::uint8_t type = PageType(child.page);
      if (type == kTableLeafPage || type == kTableInteriorPage) {
        level = type == kTableLeafPage ? Level::kLeaves : Level::kInterior;
        break;
      }
    }
    std::int64_t child_low = low;
    for (const ChildPage& child : children) {
      if (level == Level::kInterior) {
        if (!Walk(child.page, child_low, child.highest, depth + 1)) return false;
      } else if (level == Level::kLeaves && Claim(child.page)) {
        leaves_.push_back({child.page, child_low, child.highest});
      } else {
        damaged_.push_back({child_low, child.highest, level != Level::kLeaves});
      }
      child_low = child.highest;
    }
    return true;
  }

  // The free pages: the b-tree pages they once were must not bring deleted
  // or moved records back. A damaged list ends early.
  void ClaimFreePages() {
    std::int64_t trunk = first_trunk_;
    bool damaged = false;
    while (Claim(trunk) && Read(trunk, &damaged)) {
      const auto count = static_cast<std::size_t>(BigEndian(page_, 4, 4));
      for (std::size_t i = 0; i < count && 8 + 4 * i + 4 <= usable_; ++i) {
        // A leaf claimed twice or out of range is damage the walk skips.
        (void)Claim(static_cast<std::int64_t>(BigEndian(page_, 8 + 4 * i, 4)));
      }
      trunk = static_cast<std::int64_t>(BigEndian(page_, 0, 4));
    }
  }

  // The damaged range that number lies in, among those that may hide leaves;
  // nullptr for none.
  DamagedRange* HidingRangeOf(std::int64_t number) {
    for (DamagedRange& range : damaged_) {
      if (range.may_hide_leaves && range.low < number && number <= range.high) return &range;
    }
    return nullptr;
  }

  // Below a damaged interior page: every page no tree or list claims that is
  // a leaf of the records table (its records decode as decl's) holding
  // numbers of a damaged range. Index pages are of other types; the layout's
  // leaf has other columns.
  bool FindOrphanLeaves() {
    ClaimFreePages();
    std::vector<LeafCell> cells;
    for (std::int64_t number = 2; number <= page_count_; ++number) {
      if (claimed_[number]) continue;
      bool damaged = false;
      if (!Read(number, &damaged)) {
        if (!damaged) return false;
        ++unknown_pages_;
        continue;
      }
      if (PageType(number) != kTableLeafPage) continue;
      const bool whole = ReadLeafPage(page_, 0, usable_, &cells);
      std::size_t fitting = 0;
      DamagedRange* range = nullptr;
      std::int64_t first = 0;
      for (const LeafCell& cell : cells) {
        if (!HeaderFits(decl_, cell.local)) continue;
        ++fitting;
        if (range == nullptr && (range = HidingRangeOf(cell.number)) != nullptr) {
          first = cell.number;
        }
      }
      if (fitting == 0) continue;  // another table's, or nothing left of ours
      if (!whole || fitting < cells.size()) ++unknown_pages_;
      if (range == nullptr) continue;  // ours, but none of its numbers was lost
      range->leaves_found = true;
      leaves_.push_back({number, range->low, range->high, true, first});
    }
    return true;
  }

  // The payload of a cell: its local bytes and those of its overflow pages
  // (gathered in *buffer). False with *damaged when an overflow page cannot
  // be read.
  bool Payload(const LeafCell& cell, std::string* buffer, std::string_view* payload,
               bool* damaged) {
    *payload = cell.local;
    if (cell.local.size() == cell.payload_size) return true;
    buffer->assign(cell.local.data(), cell.local.size());
    std::int64_t next = cell.first_overflow;
    std::string overflow;
    std::int64_t pages = 0;
    while (buffer->size() < cell.payload_size) {
      if (next < 2 || next > page_count_ || ++pages > page_count_) {
        *damaged = true;
        return false;
      }
      if (!ReadInto(next, &overflow, damaged)) return false;
      const std::size_t wanted = static_cast<std::size_t>(cell.payload_size) - buffer->size();
      buffer->append(overflow, 4, std::min(wanted, usable_ - 4));
      next = static_cast<std::int64_t>(BigEndian(overflow, 0, 4));
    }
    *payload = *buffer;
    return true;
  }

  // Copies the records of a leaf page into the destination.
  bool CopyLeaf(const LeafPage& leaf) {
    bool damaged = false;
    bool whole = false;
    std::vector<LeafCell> cells;
    if (Read(leaf.page, &damaged)) {
      whole = ReadLeafPage(page_, BtreeHeaderOffset(leaf.page), usable_, &cells);
    } else if (!damaged) {
      return false;
    }
    // cells point into page_, which only this leaf's read writes.
    std::int64_t read_here = 0;
    std::string buffer;
    std::string_view payload;
    std::vector<RecordColumn> columns;
    for (const LeafCell& cell : cells) {
      DamagedRange* range = nullptr;
      if (leaf.orphan) {
        range = HidingRangeOf(cell.number);
        if (range == nullptr || !HeaderFits(decl_, cell.local) ||
            !orphans_taken_.insert(cell.number).second) {
          continue;
        }
      } else if (cell.number <= leaf.low || cell.number > leaf.high) {
        whole = false;  // a number its parent does not lead to: damage
        continue;
      }
      result_->last_number = std::max(result_->last_number, cell.number);
      if (!Payload(cell, &buffer, &payload, &damaged)) {
        if (!damaged) return false;
        whole = false;
        continue;
      }
      if (!DecodeRecord(payload, &columns) || !FillRecord(decl_, columns, &record_)) {
        whole = false;
        continue;
      }
      highest_read_ = std::max(highest_read_, cell.number);
      ++result_->read;
      if (range != nullptr) ++range->read;
      ++read_here;
      if (!destination_->Add(record_)) {
        return Fail(result_, SalvageFailure::kDestinationNotWritten, destination_->error());
      }
      ++result_->written;
    }
    if (leaf.orphan) {
      if (!whole) ++unknown_pages_;
    } else if (!whole) {
      DamagedRange range{leaf.low, leaf.high, false};
      range.read = read_here;
      damaged_.push_back(range);
    }
    return true;
  }

  // Step 7: numbers on damaged pages, up to the highest number the file
  // still tells, count as lost; damage beyond it makes the loss uncertain.
  // A damaged interior page below which leaves were found, while no other
  // page failed, lost nothing: its missing numbers were never used or were
  // deleted.
  void Count() {
    std::int64_t highest = highest_read_;
    // Only damage beyond the last number read hides the highest one.
    if (std::any_of(damaged_.begin(), damaged_.end(),
                    [&](const DamagedRange& d) { return d.high > highest; })) {
      highest = std::max(highest, HighestNumberOfKeys(origin_));
    }
    result_->highest_number = highest;
    result_->last_number = std::max(result_->last_number, highest);
    for (const DamagedRange& range : damaged_) {
      if (range.leaves_found && unknown_pages_ == 0) continue;
      const std::int64_t up_to = std::min(range.high, highest);
      if (up_to > range.low) result_->unreadable += std::max<std::int64_t>(0, up_to - range.low - range.read);
      if (range.high > highest) result_->loss_uncertain = true;
    }
  }

  Table* origin_;
  Table* destination_;
  SalvageResult* result_;
  const TableDecl& decl_;
  Record record_;
  std::int64_t page_count_ = 0;
  std::size_t usable_ = 0;  // bytes of a page the b-tree uses
  std::int64_t first_trunk_ = 0;
  std::string page_;  // the page read last
  std::vector<bool> claimed_;  // by page number: a page of the tree, the free list or page 1
  std::vector<LeafPage> leaves_;
  std::vector<DamagedRange> damaged_;
  std::unordered_set<std::int64_t> orphans_taken_;
  std::int64_t highest_read_ = 0;
  // Pages outside the tree that could not be read, or leaves of ours only
  // partly readable: records may have been lost with them.
  std::int64_t unknown_pages_ = 0;
};

// Step 9 when records repeat a unique key: the keys cannot be built on them.
// The records go, in file order, into a new work file with its keys, which
// leaves out (and counts) each record that repeats a unique key of one
// already written; it then replaces the work file.
bool LeaveOutRepeats(const TableDecl& decl, const std::string& password, const std::string& work,
                     platform::FileSystem& fs, SalvageResult* result) {
  const std::string keyed_path = work + kKeyedSuffix;
  RemoveWorkFile(keyed_path, fs);
  Table loaded(fs);
  loaded.Point(decl, work);
  loaded.SetPassword(password);
  Table keyed(fs);
  keyed.Point(decl, keyed_path);
  keyed.SetPassword(password);
  bool ok = loaded.Open(OpenMode::kExclusive) && loaded.SetOrder() && keyed.Create(true) &&
            keyed.Open(OpenMode::kExclusive) && keyed.BeginTransaction();
  Record record(decl);
  while (ok && loaded.Next(&record)) {
    if (keyed.Add(record)) continue;
    ok = keyed.error().number == kDuplicateKey;
    if (ok) {
      ++result->repeated;
      --result->written;
    }
  }
  TableError error = !ok ? (keyed.error().number != 0 ? keyed.error() : loaded.error()) : TableError();
  if (ok && loaded.error().number != kRecordNotAvailable) {
    ok = false;
    error = loaded.error();
  }
  if (ok && !keyed.Commit()) {
    ok = false;
    error = keyed.error();
  }
  loaded.Close();
  keyed.Close();
  if (ok) {
    RemoveWorkFile(work, fs);
    const platform::Status renamed = platform::RenameFile(keyed_path, work, fs);
    if (renamed.ok()) return true;
    result->status = renamed;
    error = MakeError(kFileSystemError, renamed.text(), work);
  }
  RemoveWorkFile(keyed_path, fs);
  return Fail(result, SalvageFailure::kDestinationNotWritten, error);
}

// Steps 2 and 10: holds the destination's lock while the file exists, so
// that it is replaced only when no program has it open, and nobody opens it
// until it is. False with the failure when some program has it open.
bool HoldDestination(const std::string& destination, platform::OpenModeLock* lock, SalvageResult* result) {
  if (lock->held() || !platform::PathExists(destination)) return true;
  const int error = lock->Acquire(destination, platform::LockMode::kExclusive, /*writable=*/true);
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

SalvageResult Salvage(const SalvageOptions& options, platform::FileSystem& fs) {
  SalvageResult result;
  // 1.
  const TableDecl* decl = RecogniseExample(options, fs, &result);
  if (decl == nullptr) return result;

  // 2.
  if (platform::SameFile(options.destination.path, options.origin.path) ||
      platform::SameFile(options.destination.path, options.example.path)) {
    Fail(&result, SalvageFailure::kDestinationIsInput);
    return result;
  }
  const std::string destination_path = platform::ResolvePath(options.destination.path);
  result.destination = destination_path;
  platform::OpenModeLock destination_lock;
  if (!HoldDestination(destination_path, &destination_lock, &result)) return result;
  RemoveLeftoverWorkFiles(destination_path, kNewTableSuffix, fs);
  RemoveLeftoverWorkFiles(destination_path, kOriginCopySuffix, fs);

  // 3.
  Table origin(fs);
  OriginCopy copy(WorkFileName(destination_path, kOriginCopySuffix), fs);
  RemoveWorkFile(copy.path, fs);
  if (!OpenOrigin(*decl, options.origin, &copy, &origin, &result)) return result;
  CountPages(&origin, options.origin.path, &result);

  // 4.
  const std::string work = WorkFileName(destination_path, kNewTableSuffix);
  RemoveWorkFile(work, fs);
  Table destination(fs);
  destination.Point(*decl, work);
  const std::string password = decl->PasswordFor(options.destination.password);
  destination.SetPassword(password);
  if (!destination.Create(/*with_keys=*/false) || !destination.Open(OpenMode::kExclusive)) {
    Fail(&result, SalvageFailure::kDestinationNotCreated, destination.error());
    destination.Close();
    RemoveWorkFile(work, fs);
    return result;
  }

  // 5, 6, 7.
  bool ok = PageSalvage(&origin, &destination, &result).Run();
  // 8.
  if (ok && result.read == 0 && (result.unreadable > 0 || result.loss_uncertain)) {
    ok = Fail(&result, SalvageFailure::kNothingReadable);
  }
  // 9.
  bool repeats = false;
  if (ok && !destination.BuildKeys()) {
    repeats = destination.error().number == kDuplicateKey;
    if (!repeats) ok = Fail(&result, SalvageFailure::kKeysNotBuilt, destination.error());
  }
  origin.Close();
  destination.Close();
  if (ok && repeats) ok = LeaveOutRepeats(*decl, password, work, fs, &result);

  // 10.
  if (ok) ok = HoldDestination(destination_path, &destination_lock, &result);
  if (ok) {
    const platform::Status removed = platform::RemoveFile(destination_path + "-journal", fs);
    if (!removed.ok() && removed.code() != platform::kFileNotFound) {
      result.status = removed;
      ok = Fail(&result, SalvageFailure::kOldJournalNotRemoved);
    }
  }
  if (ok) {
    const platform::Status renamed = platform::RenameFile(work, destination_path, fs);
    if (!renamed.ok()) {
      result.status = renamed;
      ok = Fail(&result, SalvageFailure::kDestinationNotPlaced);
    }
  }
  if (!ok) RemoveWorkFile(work, fs);
  return result;
}

}  // namespace tables
