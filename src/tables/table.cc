/*
 * Stores the records of a declared table in a SQLite file and reads and writes them there. A Table
 * is pointed at a declaration and a path, then opened in an OpenMode under an open-mode lock.
 * Opening checks the stored label, layout signature and format against the declaration, and
 * creating builds the file under a work name and then publishes it whole. Operations run prepared
 * statements cached by purpose, and most begin by clearing error_, stopping any file-order scan
 * and checking that the table is open and not inside ReadKey. They report failure by filling
 * error_ and returning false. current_ holds the row id that Put and Delete act on, and
 * order_key_, order_rowid_ and order_record_ keep Next's place between calls.
 */
#include "tables/table.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/status.h"
#include "tables/cipher_settings.h"
#include "tables/collations.h"
#include "tables/owner_password.h"
#include "tables/schema.h"
#include "text/case.h"
#include "text/clip.h"

namespace tables {
namespace {

// Passed negated to cache_size, which SQLite reads as KiB: 65536 KiB is 64 MiB of page cache per
// connection.
constexpr int kCacheKiB = 65536;    // key builds of large files need the room
// Handed to sqlite3_busy_timeout: a statement that meets another connection's lock retries for up
// to 2 seconds before it returns SQLITE_BUSY.
constexpr int kBusyMilliseconds = 2000;

std::string SystemText(int err) { return std::strerror(err); }

// Error number of a failed system call on a table file.
int NumberOfErrno(int err) {
  // A result of 0 means the platform has no mapping for err, so the general file system error is
  // used instead.
  const int number = platform::ErrorCodeOfErrno(err, platform::ErrorNumbering::kTableDriver);
  return number != 0 ? number : kFileSystemError;
}

// Why an open could not take its open-mode lock on file; number 0 when it
// took it.
struct LockRefusal {
  // A table error number such as kAccessDenied; text is the message Fail records with it.
  int number = 0;
  std::string text;
};

// Exclusive asks for an exclusive lock and anything else for a shared one, and writable is passed
// through to Acquire. EAGAIN, the case where the lock conflicts with another holder, becomes
// kAccessDenied with a message chosen by which side wanted exclusivity. Any other errno goes
// through NumberOfErrno.
LockRefusal TakeOpenModeLock(platform::OpenModeLock& lock, const std::string& file,
                             bool exclusive, bool writable) {
  const int err = lock.Acquire(
      file, exclusive ? platform::LockMode::kExclusive : platform::LockMode::kShared, writable);
  if (err == 0) return {};
  if (err == EAGAIN) {
    return {kAccessDenied, exclusive ? "the file is open elsewhere; it cannot be opened exclusively"
                                     : "the file is open exclusively elsewhere"};
  }
  return {NumberOfErrno(err), SystemText(err)};
}

// Runs one or more SQL statements with no row callback and no error string; callers read the
// message from the connection when they need it.
int ExecuteOn(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// Key, page size, cache, collations: what every connection needs before its
// first statement.
int Configure(sqlite3* db, const std::string& password) {
  int rc = RegisterCollations(db);
  if (rc != SQLITE_OK) return rc;
  // First: setting the cache already reads the file, and another program's
  // commit must make that wait, not fail.
  rc = sqlite3_busy_timeout(db, kBusyMilliseconds);
  if (rc != SQLITE_OK) return rc;
  // An empty password means an unencrypted file, so no key statement runs.
  if (!password.empty()) {
    rc = ExecuteOn(db, CipherKeySql(password));
    if (rc != SQLITE_OK) return rc;
  }
  return ExecuteOn(db, "PRAGMA cache_size = -" + std::to_string(kCacheKiB));
}

// sqlite3_column_text is called before sqlite3_column_bytes, so the length is that of the text
// form. Copying by length keeps embedded zero bytes, and a NULL column gives an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  const int length = sqlite3_column_bytes(statement, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text), length);
}

// Reads a column into a value of a field of type. A text goes into the
// value's own string, so that a value read again and again allocates nothing.
// (A template: a record's value type is the table's own.)
template <typename Value>
void ReadColumn(sqlite3_stmt* statement, int column, FieldType type, Value* value) {
  // Byte, long, date and time are all read as 64-bit integers and real as a double; every other
  // type falls through to the byte path below.
  switch (type) {
    case FieldType::kByte:
    case FieldType::kLong:
    case FieldType::kDate:
    case FieldType::kTime:
      *value = static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
      return;
    case FieldType::kReal:
      *value = sqlite3_column_double(statement, column);
      return;
    default:
      break;
  }
  // Only a blob is read raw; any other type is read as text, so SQLite converts a stored number to
  // its text form. The pointer is taken before the length, as SQLite needs for a correct byte
  // count.
  const void* data = type == FieldType::kBlob ? sqlite3_column_blob(statement, column)
                                              : sqlite3_column_text(statement, column);
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
  // A NULL column gives a null pointer and is stored as an empty string, never as a missing value.
  const char* bytes = data == nullptr ? "" : static_cast<const char*>(data);
  // When the variant held a number before, a new string replaces it; otherwise the existing string
  // is overwritten in place.
  if (auto* text = std::get_if<std::string>(value)) {
    text->assign(bytes, data == nullptr ? 0 : length);
  } else {
    *value = std::string(bytes, data == nullptr ? 0 : length);
  }
}

// Binds a value of a field of type to a parameter. lifetime is SQLITE_STATIC
// when the value outlives the statement's use, SQLITE_TRANSIENT otherwise.
template <typename Value>
void BindValue(sqlite3_stmt* statement, int parameter, FieldType type, const Value& value,
               sqlite3_destructor_type lifetime) {
  // The variant's alternative chooses the binding for numbers, whatever type says; type only
  // separates blob from text when the value is a string.
  if (const auto* number = std::get_if<std::int64_t>(&value)) {
    sqlite3_bind_int64(statement, parameter, *number);
  } else if (const auto* real = std::get_if<double>(&value)) {
    sqlite3_bind_double(statement, parameter, *real);
  } else {
    const std::string& text = std::get<std::string>(value);
    if (type == FieldType::kBlob) {
      // With SQLITE_TRANSIENT SQLite copies the bytes at once. With SQLITE_STATIC it keeps the
      // pointer until the binding is cleared or replaced.
      sqlite3_bind_blob(statement, parameter, text.data(), static_cast<int>(text.size()), lifetime);
    } else {
      sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), lifetime);
    }
  }
}

// Runs a clean-up when the scope ends, unless dismissed first.
template <typename CleanUp>
class ScopeGuard {
 public:
  explicit ScopeGuard(CleanUp clean_up) : clean_up_(std::move(clean_up)) {}
  // The clean-up runs only while armed_, so calling Dismiss on the success path keeps what was
  // built.
  ~ScopeGuard() {
    if (armed_) clean_up_();
  }
  // Not copyable, so one clean-up cannot be run twice by copies.
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;
  void Dismiss() { armed_ = false; }

 private:
  CleanUp clean_up_;
  bool armed_ = true;
};

}  // namespace

// Resets a cached statement when the operation that used it ends.
struct Table::Statement {
  // Wraps a statement owned by statements_; it never finalizes, because the cache keeps the
  // statement for reuse.
  explicit Statement(sqlite3_stmt* s) : statement(s) {}
  // Resetting ends the step, so the statement holds no read and is ready for its next use.
  // Clearing bindings drops the pointers that BindValues bound with SQLITE_STATIC before the
  // record they point into can go away.
  ~Statement() {
    if (statement != nullptr) {
      sqlite3_reset(statement);
      sqlite3_clear_bindings(statement);
    }
  }
  // Null when Prepare failed; callers test it before stepping, and the destructor skips it.
  sqlite3_stmt* statement;
};

// Closes as Close does: the connection and the cached statements go, and the open-mode lock is
// released.
Table::~Table() { Close(); }

// Sets what Open and the create methods act on next. The password comes from CurrentOwnerPassword
// only when the declaration asks for one; otherwise it is empty and the file is treated as
// unencrypted.
void Table::Point(const TableDecl& decl, std::string path) {
  if (!Close()) return;  // ReadKey's visitor may not repoint the table
  // Only a pointer is kept, so decl must outlive every use of the table.
  decl_ = &decl;
  path_ = std::move(path);
  password_ = decl.password ? CurrentOwnerPassword() : std::string();
  error_ = TableError();
  // Create and CreateIfAbsent set this again after they build a file.
  loading_without_keys_ = false;
}

// Takes effect at the next OpenFile or BuildEmptyFile, which pass password_ to Configure; an open
// connection keeps the key it was opened with.
void Table::SetPassword(std::string password) { password_ = std::move(password); }

// Records the error against the table's path and always returns false, so callers can write return
// Fail(...).
bool Table::Fail(int number, std::string driver_text) {
  error_ = MakeError(number, std::move(driver_text), path_);
  return false;
}

// With a connection, its own message is used because it carries more detail than the generic text
// of the code. rc is usually an extended code.
bool Table::FailSqlite(int rc, std::string_view doing) {
  const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  const std::string details = message + " (" + std::to_string(rc) + ") " + std::string(doing);
  // Masking with 0xFF keeps the primary code of an extended one: SQLITE_CONSTRAINT_UNIQUE, 2067,
  // masks to 19, SQLITE_CONSTRAINT.
  switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:  // the key was proven at open: a page that does not decrypt is damaged
      return Fail(kFileSystemError, "Data corruption: " + details);
    case SQLITE_CONSTRAINT:
      // Only a unique or primary-key clash counts as a duplicate key; NOT NULL, CHECK and other
      // constraint failures are reported as file system errors.
      if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        return Fail(kDuplicateKey, details);
      }
      return Fail(kFileSystemError, details);
    // Lock contention that outlasts the busy timeout and refusals to write are all reported as
    // access denied.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return Fail(kAccessDenied, details);
    case SQLITE_FULL:
      return Fail(kFileSystemError, "Disk full: " + details);
    default:
      return Fail(kFileSystemError, "File system error: " + details);
  }
}

bool Table::RequireOpen() {
  if (db_ == nullptr) return Fail(kFileNotOpen, "the file is not open");
  // ReadKey's statement is stepping: another use could change what it reads.
  if (reading_key_) return Fail(kInvalidParameter, "the table is being read by key");
  return true;
}

// Any mode other than kSharedReadOnly may write.
bool Table::RequireWritable() {
  if (!RequireOpen()) return false;
  if (mode_ != OpenMode::kSharedReadOnly) return true;
  return Fail(kAccessDenied, "the file is open for reading only");
}

// The declaration pointers are compared, so a record made from an equal declaration at another
// address is refused.
bool Table::RequireRecord(const Record& record) {
  if (record.decl() == decl_) return true;
  return Fail(kInvalidParameter, "the record belongs to another declaration");
}

// Both names pass through text::Maiusculas before they are compared, and the first declared key
// that matches wins. On no match error_ is already set when null is returned, so callers only
// return false.
const KeyDecl* Table::FindKey(std::string_view key_name) {
  for (const KeyDecl& key : decl_->keys) {
    if (text::Maiusculas(key.name) == text::Maiusculas(key_name)) return &key;
  }
  Fail(kInvalidParameter, "no key " + std::string(key_name) + " in " + decl_->label);
  return nullptr;
}

// Statements are cached by purpose for the life of the connection, and build runs only on a miss.
// So the SQL for one purpose must stay the same while it is cached, which is why Next puts the key
// name and the after flag into its purpose. FinalizeStatements empties the cache.
sqlite3_stmt* Table::Prepare(const std::string& purpose, const std::function<std::string()>& build,
                             int* rc) {
  auto found = statements_.find(purpose);
  if (found != statements_.end()) {
    *rc = SQLITE_OK;
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  const std::string sql = build();
  *rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
  if (*rc != SQLITE_OK) {
    // A failed prepare is not cached, so the next call with the same purpose builds and prepares
    // again.
    sqlite3_finalize(statement);
    return nullptr;
  }
  statements_[purpose] = statement;
  return statement;
}

// Failure is reported with the connection's extended code, which lets FailSqlite tell a unique
// clash from other constraint failures.
bool Table::Execute(const std::string& sql, std::string_view doing) {
  const int rc = ExecuteOn(db_, sql);
  return rc == SQLITE_OK || FailSqlite(sqlite3_extended_errcode(db_), doing);
}

// Only the scan's step is ended; order_rowid_ and order_started_ stay, so the next NextByScan
// rebinds the scan and resumes after the last row it returned.
void Table::StopScan() {
  if (!scan_active_) return;
  scan_active_ = false;
  auto found = statements_.find("scan");
  if (found != statements_.end()) sqlite3_reset(found->second);
}

// Finalizing invalidates every cached pointer, including the scan's, so scan_active_ is cleared
// with them. No Statement wrapper may be alive when this runs.
void Table::FinalizeStatements() {
  scan_active_ = false;
  for (auto& [purpose, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
}

// Clears the per-connection state: current_ 0 means no current record, no order is chosen, and
// unique keys are checked again after the next open.
void Table::CloseConnection() {
  FinalizeStatements();
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
  // Only now: releasing may close descriptors, which would drop SQLite's locks.
  lock_.Release();
  current_ = 0;
  order_key_ = nullptr;
  order_started_ = false;
  unique_keys_checked_ = false;
}

// OpenFile does the work, and Open adds the check that the file was made for this declaration. The
// label is compared after text::Maiusculas, then the layout signature and format are compared
// exactly. A mismatch closes the connection again, so a failed Open leaves the table closed with
// its lock released.
bool Table::Open(OpenMode mode) {
  error_ = TableError();
  if (decl_ == nullptr) return Fail(kFileNotFound, "no declaration is pointed at a file");
  if (db_ != nullptr) return Fail(kFileAlreadyOpen, "the file is already open");
  std::string label;
  std::string signature;
  int format = 0;
  if (!OpenFile(mode, &label, &signature, &format)) return false;
  if (text::Maiusculas(label) != text::Maiusculas(decl_->label)) {
    Fail(kInvalidRecordDeclaration,
         "the file holds the table " + label + ", not " + decl_->label);
    CloseConnection();
    return false;
  }
  // Any difference in the stored signature or in kLayoutFormat refuses the file, because its
  // record columns would not match decl_->fields.
  if (signature != LayoutSignature(*decl_) || format != kLayoutFormat) {
    Fail(kInvalidRecordDeclaration,
         "the fields or keys of the file differ from the declaration of " + decl_->label);
    CloseConnection();
    return false;
  }
  return true;
}

// A journal beside the file means a writer stopped mid-transaction, and only a connection that can
// write plays it back. So in that case the file is first opened shared for writing and then marked
// read-only. With no journal, or with no write permission, a plain read-only open is made.
bool Table::OpenForReading() {
  const std::string file = platform::ResolvePath(path_);
  if (!platform::IsRegularFile(file + "-journal") || !platform::MayReadAndWrite(file)) {
    return Open(OpenMode::kSharedReadOnly);
  }
  // If the writable open fails, a read-only open is tried and its result returned. After a
  // successful writable open, mode_ is lowered so RequireWritable refuses writes even though the
  // connection itself could write.
  if (!Open(OpenMode::kShared)) return Open(OpenMode::kSharedReadOnly);
  mode_ = OpenMode::kSharedReadOnly;
  return true;
}

// Opens the file with a throwaway table only to read its label from the layout table, comparing it
// with no declaration. error receives what the last attempt left.
bool Table::ReadStoredLabel(const std::string& path, const std::string& password,
                            std::string* label, TableError* error) {
  // Only the path and password matter to OpenFile; no layout is compared.
  static const TableDecl kAnyDeclaration;
  Table table;
  table.Point(kAnyDeclaration, path);
  table.SetPassword(password);
  std::string signature;
  int format = 0;
  // A killed writer's journal is played back as OpenForReading does: a
  // read-only connection cannot, and refuses the file.
  const std::string file = platform::ResolvePath(path);
  const bool play_back =
      platform::IsRegularFile(file + "-journal") && platform::MayReadAndWrite(file);
  bool ok = play_back && table.OpenFile(OpenMode::kShared, label, &signature, &format);
  // A failed writable attempt is followed by a read-only one, whose error replaces the first.
  if (!ok) ok = table.OpenFile(OpenMode::kSharedReadOnly, label, &signature, &format);
  *error = table.error_;
  table.Close();
  return ok;
}

// Steps: check that the path is a regular file, take the open-mode lock, open SQLite, configure
// the key and cache, confirm that the records and layout tables exist, then read the layout row
// into the outputs. A null label skips the last step, as OpenForSalvage asks.
bool Table::OpenFile(OpenMode mode, std::string* label, std::string* signature, int* format) {
  // Other computers may have written the name in another case.
  const std::string file = platform::ResolvePath(path_);
  platform::FileKind kind = platform::FileKind::kOther;
  if (const int err = platform::StatKind(*fs_, file, &kind); err != 0) {
    return Fail(NumberOfErrno(err), SystemText(err));
  }
  if (kind != platform::FileKind::kRegular) return Fail(kAccessDenied, "the path is not a file");

  // The lock is taken before SQLite opens, so a conflicting open is refused without the file being
  // read.
  const bool writable = mode != OpenMode::kSharedReadOnly;
  if (const LockRefusal refused =
          TakeOpenModeLock(lock_, file, mode == OpenMode::kExclusive, writable);
      refused.number != 0) {
    return Fail(refused.number, refused.text);
  }

  // From here every failure closes the connection and gives the lock back.
  ScopeGuard close_on_failure([this] { CloseConnection(); });
  // NOMUTEX leaves out SQLite's per-connection mutex, so the table must not be used from two
  // threads at once.
  const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) return FailSqlite(rc, "opening the file");
  mode_ = mode;

  // A wrong password, or a file that is no database, shows only at the first
  // statement that reads the file (setting the cache already does).
  rc = Configure(db_, password_);
  sqlite3_stmt* statement = nullptr;
  if (rc == SQLITE_OK) {
    rc = sqlite3_prepare_v2(db_,
                          "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                          "('records', 'layout')",
                            -1, &statement, nullptr);
  }
  // The count is 2 only when both the records and the layout tables exist; any other SQLite file
  // gives 0 or 1 and is refused below.
  int tables = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      tables = sqlite3_column_int(statement, 0);
      // A row read is turned into SQLITE_OK so the checks below see success.
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  statement = nullptr;
  // SQLITE_NOTADB at this point means either a wrong key or a file that is not SQLite at all, and
  // the message is chosen by whether a password was in use.
  if ((rc & 0xFF) == SQLITE_NOTADB) {
    return Fail(kInvalidDataFile, password_.empty()
                                      ? "not a table file, or a file protected by a password"
                                      : "wrong owner password, or not a table file");
  }
  if (rc != SQLITE_OK) return FailSqlite(sqlite3_extended_errcode(db_), "reading the file's header");
  if (tables != 2) return Fail(kInvalidDataFile, "not a table file (no record layout)");
  if (label == nullptr) {
    close_on_failure.Dismiss();
    return true;
  }

  // Only the first layout row is read. An empty layout table is not an error here, and the outputs
  // keep whatever the caller put in them.
  rc = sqlite3_prepare_v2(db_, "SELECT label, signature, format FROM layout", -1, &statement,
                          nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      *label = ColumnText(statement, 0);
      *signature = ColumnText(statement, 1);
      *format = sqlite3_column_int(statement, 2);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_OK) return FailSqlite(sqlite3_extended_errcode(db_), "reading the record layout");
  close_on_failure.Dismiss();
  return true;
}

// Takes only the exclusive open-mode lock, with no SQLite connection. Close releases it through
// its branch for db_ being null.
bool Table::HoldExclusively() {
  error_ = TableError();
  if (decl_ == nullptr) return Fail(kFileNotFound, "no declaration is pointed at a file");
  if (db_ != nullptr || lock_.held()) return Fail(kFileAlreadyOpen, "the file is already open");
  const LockRefusal refused = TakeOpenModeLock(lock_, platform::ResolvePath(path_), true, true);
  return refused.number == 0 || Fail(refused.number, refused.text);
}

// Closing inside ReadKey is refused, because the key read's cached statement is still stepping.
// With no connection, only the lock is released, which ends a HoldExclusively.
bool Table::Close() {
  if (reading_key_) return Fail(kInvalidParameter, "the table is being read by key");
  if (db_ == nullptr) {
    lock_.Release();
    return true;
  }
  CloseConnection();
  return true;
}

void Table::Abandon() {
  // See the header. Inside a read by key (a visitor giving up) nothing is
  // closed: the read's statement is still in use, and its end rolls back.
  if (reading_key_) return;
  // Autocommit 0 means a transaction is open, and it is rolled back with its result ignored before
  // the table closes.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) (void)Rollback();
  (void)Close();
}

// loading_without_keys_ set to true lets Add and Put skip the unique-key check while a file built
// without keys is filled before BuildKeys.
bool Table::Create(bool with_keys) {
  if (!CreateFile(with_keys, /*replace=*/true)) return false;
  loading_without_keys_ = !with_keys;
  return true;
}

bool Table::CreateIfAbsent(bool with_keys) {
  if (!CreateFile(with_keys, /*replace=*/false)) return false;
  loading_without_keys_ = !with_keys;
  return true;
}

// The file is created with its keys and filled with records in one transaction before its name
// appears. loading_without_keys_ is left as it was.
bool Table::CreateIfAbsent(const std::vector<Record>& records) {
  return CreateFile(/*with_keys=*/true, /*replace=*/false, records);
}

// Order: check the declaration, confirm the folder, lock any file being replaced, build under a
// work name, fill it, remove a stale journal, publish the file under its final name and sync the
// folder. The table itself stays closed, so Open must follow.
bool Table::CreateFile(bool with_keys, bool replace, const std::vector<Record>& records) {
  error_ = TableError();
  if (decl_ == nullptr) return Fail(kFileNotFound, "no declaration is pointed at a file");
  if (db_ != nullptr) return Fail(kFileAlreadyOpen, "the file is open");
  std::string why;
  if (!CheckDeclaration(*decl_, &why)) return Fail(kInvalidRecordDeclaration, why);

  platform::FileSystem& fs = *fs_;
  const std::string file = platform::ResolvePath(path_);
  platform::FileKind kind = platform::FileKind::kOther;
  std::string folder = platform::ParentFolder(file);
  // A bare file name has no parent folder, so the current folder is checked.
  if (folder.empty()) folder = ".";
  // A folder that cannot be reached is a missing one; a failure of the disk
  // or the server is reported as what it is.
  int err = platform::StatKind(fs, folder, &kind);
  // A missing folder, a path running through a file, or a folder the process may not search all
  // give kPathNotFound; an error such as EIO goes to NumberOfErrno instead.
  if (err == ENOENT || err == ENOTDIR || err == EACCES || err == ENAMETOOLONG || err == ELOOP ||
      (err == 0 && kind != platform::FileKind::kDirectory)) {
    return Fail(kPathNotFound, "the folder " + folder + " does not exist");
  }
  if (err != 0) return Fail(NumberOfErrno(err), SystemText(err));
  // An existing file is replaced only when nobody has it open; a file that
  // cannot be looked at is not taken for a missing one (a name too long to
  // exist is refused when the file is made).
  platform::OpenModeLock old_file;
  err = platform::StatKind(fs, file, &kind);
  if (err == ENAMETOOLONG) err = ENOENT;
  if (err == 0) {
    if (kind != platform::FileKind::kRegular) return Fail(kAccessDenied, "the path is not a file");
    if (!replace) return Fail(kFileExists, "the file exists");
    // The lock lives in a local until the function returns, so it spans building and publishing.
    const int lock_error = old_file.Acquire(file, platform::LockMode::kExclusive, true);
    if (lock_error == EAGAIN) return Fail(kAccessDenied, "the file is open elsewhere");
    if (lock_error != 0) return Fail(NumberOfErrno(lock_error), SystemText(lock_error));
  } else if (err != ENOENT) {
    return Fail(NumberOfErrno(err), SystemText(err));
  }

  // Built beside the file and renamed (or linked) to its name, so that the
  // name never holds half a file.
  const std::string building = file + ".new" + std::to_string(platform::CurrentProcessId());
  const auto discard_building = [&] {
    platform::DiscardFile(building, fs);
    platform::DiscardFile(building + "-journal", fs);
  };
  // BuildEmptyFile removes its own partial files and sets error_ when it fails.
  if (!BuildEmptyFile(building, with_keys)) return false;
  if (!records.empty()) {
    // A second Table on the work file reuses Open, Add and Commit. So the records pass the same
    // checks and unique keys as later writes, and one duplicate fails the whole creation.
    Table filling(fs);
    filling.Point(*decl_, building);
    filling.SetPassword(password_);
    bool filled = filling.Open(OpenMode::kExclusive) && filling.BeginTransaction();
    for (std::size_t i = 0; filled && i < records.size(); ++i) filled = filling.Add(records[i]);
    filled = filled && filling.Commit();
    if (!filled) {
      error_ = filling.error();
      // The error is moved to the final path, so its message names the file the caller asked for.
      error_.file = path_;
    }
    filling.Abandon();  // committed, or the failure above is the one told
    if (!filled) {
      discard_building();
      return false;
    }
  }
  // A journal left by a crashed writer of an old file of this name must not
  // be played back into the new one. Without replace it is removed only
  // while the name is free.
  const std::string journal = file + "-journal";
  bool name_free = replace;
  if (!replace) {
    err = platform::StatKind(fs, file, &kind);
    if (err != 0 && err != ENOENT) {
      discard_building();
      return Fail(NumberOfErrno(err), SystemText(err));
    }
    // When another file took the name meanwhile, its journal is left alone, as it may belong to
    // that file's writer.
    name_free = err == ENOENT;
  }
  if (name_free) {
    err = fs.Unlink(journal);
    if (err != 0 && err != ENOENT) {
      discard_building();
      return Fail(NumberOfErrno(err), "removing " + journal + ": " + SystemText(err));
    }
  }
  // replace chooses between taking over the name and refusing one that exists; EEXIST is reported
  // as kFileExists.
  err = platform::PublishWorkFile(fs, building, file, replace);
  if (err != 0) {
    discard_building();
    if (err == EEXIST) return Fail(kFileExists, "the file exists");
    return Fail(NumberOfErrno(err), SystemText(err));
  }
  // Syncing the folder makes the new name durable. The file is already in place if this fails, so
  // nothing is discarded.
  err = platform::SyncFolder(fs, folder);
  if (err != 0) {
    return Fail(NumberOfErrno(err), "writing the new name to the disk: " + SystemText(err));
  }
  return true;
}

// Writes a new SQLite file in one transaction: the key, the page size, delete journal mode, the
// records table, the one layout row and optionally one index per key. It then closes the file. On
// failure the partial file and its journal are removed, and open or permission errors become
// kAccessDenied while others become kFileSystemError.
bool Table::BuildEmptyFile(const std::string& building, bool with_keys) {
  // What a process of the same id left behind must not become part of the
  // new file.
  for (const std::string& stale : {building, building + "-journal"}) {
    const int err = fs_->Unlink(stale);
    // ENAMETOOLONG is passed over here; it surfaces when SQLite tries to create the file.
    if (err != 0 && err != ENOENT && err != ENAMETOOLONG) {
      return Fail(NumberOfErrno(err), "removing " + stale + ": " + SystemText(err));
    }
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(building.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) rc = Configure(db, password_);
  // Only an unencrypted file is given kPageSize; with a password the page size is not set here.
  if (rc == SQLITE_OK && password_.empty()) {
    rc = ExecuteOn(db, "PRAGMA page_size = " + std::to_string(kPageSize));
  }
  // DELETE mode keeps the rollback journal as a separate "-journal" file beside the database,
  // which is the file OpenForReading and CreateFile look for.
  if (rc == SQLITE_OK) rc = ExecuteOn(db, "PRAGMA journal_mode = DELETE");
  // The label, record_bytes, LayoutSignature and kLayoutFormat make up the one layout row that
  // Open later compares with the declaration.
  std::string sql = "BEGIN; " + CreateRecordsSql(*decl_) + "; " + CreateLayoutSql() + "; " +
                    "INSERT INTO layout VALUES (" + QuoteText(decl_->label) + ", " +
                    std::to_string(decl_->record_bytes) + ", " +
                    QuoteText(LayoutSignature(*decl_)) + ", " + std::to_string(kLayoutFormat) +
                    ");";
  if (with_keys) {
    for (const KeyDecl& key : decl_->keys) sql += " " + CreateIndexSql(*decl_, key) + ";";
  }
  sql += " COMMIT;";
  if (rc == SQLITE_OK) rc = ExecuteOn(db, sql);
  std::string message;
  // The message is taken before sqlite3_close, which frees the connection that owns it.
  if (rc != SQLITE_OK) message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db != nullptr) sqlite3_close(db);
  if (rc == SQLITE_OK) return true;
  platform::DiscardFile(building, *fs_);
  platform::DiscardFile(building + "-journal", *fs_);
  const int number = (rc & 0xFF) == SQLITE_CANTOPEN || (rc & 0xFF) == SQLITE_READONLY ||
                             (rc & 0xFF) == SQLITE_PERM
                         ? kAccessDenied
                         : kFileSystemError;
  return Fail(number, "creating the file: " + message);
}

// Splits at the first '=' and passes both sides through text::Apara and text::Maiusculas; only
// FULLBUILD with ON or OFF is accepted. Example: "FULLBUILD=ON" sets full_build_ true, while an
// instruction with no '=' has an empty value and is refused.
bool Table::Send(std::string_view instruction) {
  error_ = TableError();
  const std::size_t equals = instruction.find('=');
  const std::string name = text::Maiusculas(text::Apara(instruction.substr(0, equals)));
  const std::string value =
      equals == std::string_view::npos ? std::string() : text::Maiusculas(text::Apara(instruction.substr(equals + 1)));
  if (name == "FULLBUILD" && (value == "ON" || value == "OFF")) {
    full_build_ = value == "ON";
    return true;
  }
  return Fail(kInvalidParameter, "unknown instruction \"" + std::string(instruction) + "\"");
}

// loading_without_keys_ changes only after RebuildKeys succeeds, so a failed rebuild leaves the
// write checks as they were.
bool Table::BuildKeys() {
  if (!RebuildKeys(/*with_keys=*/true)) return false;
  loading_without_keys_ = false;
  return true;
}

bool Table::DropKeys() {
  if (!RebuildKeys(/*with_keys=*/false)) return false;
  loading_without_keys_ = true;
  return true;
}

// "sql IS NOT NULL" leaves out the indexes SQLite makes itself for UNIQUE or PRIMARY KEY
// constraints, which cannot be dropped. Names are appended to *names, so the caller clears it.
bool Table::BuiltIndexNames(std::vector<std::string>* names) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_,
                              "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                              "tbl_name = 'records' AND sql IS NOT NULL",
                              -1, &statement, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
    names->push_back(ColumnText(statement, 0));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE || FailSqlite(sqlite3_extended_errcode(db_), "listing the keys");
}

// A declared key counts as built when an index of the same name exists after text::Maiusculas on
// both names. Missing keys come back in declaration order with their declared spelling.
bool Table::MissingKeys(std::vector<std::string>* names) {
  error_ = TableError();
  StopScan();
  names->clear();
  if (!RequireOpen()) return false;
  std::vector<std::string> built;
  if (!BuiltIndexNames(&built)) return false;
  for (std::string& name : built) name = text::Maiusculas(name);
  for (const KeyDecl& key : decl_->keys) {
    bool found = false;
    for (const std::string& name : built) found = found || name == text::Maiusculas(key.name);
    if (!found) names->push_back(key.name);
  }
  return true;
}

// Writes are refused while any unique declared key has no index, since SQLite could then not
// refuse a duplicate. The result is cached in missing_unique_keys_ until a rebuild, a rollback or
// a closed connection clears unique_keys_checked_. Example: with CODE unique and NAME dup and only
// NAME built, Add fails with kKeysNotBuilt naming CODE.
bool Table::RequireUniqueKeys() {
  if (loading_without_keys_) return true;
  if (!unique_keys_checked_) {
    std::vector<std::string> missing;
    if (!MissingKeys(&missing)) return false;
    missing_unique_keys_.clear();
    for (const std::string& name : missing) {
      const KeyDecl* key = FindKey(name);
      // Keys that allow duplicates are not needed for a write to be refused correctly.
      if (key == nullptr || key->dup) continue;
      if (!missing_unique_keys_.empty()) missing_unique_keys_ += ", ";
      missing_unique_keys_ += name;
    }
    unique_keys_checked_ = true;
  }
  if (missing_unique_keys_.empty()) return true;
  return Fail(kKeysNotBuilt, "the unique keys " + missing_unique_keys_ +
                                 " of the file are not built: rebuild them before writing records");
}

// Drops every index on records and, when with_keys is true, creates one per declared key. Only the
// exclusive mode is allowed, and all of it runs inside a savepoint so the change is made whole or
// not at all.
bool Table::RebuildKeys(bool with_keys) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  if (mode_ != OpenMode::kExclusive) {
    return Fail(kAccessDenied, "keys are built only with the file open exclusively");
  }
  unique_keys_checked_ = false;
  // A savepoint, so that a caller's transaction (a load that drops the keys
  // first) can take the key change back with its records.
  if (!Execute("SAVEPOINT key_build", "starting the key build")) return false;
  // Statements of the old indexes would hold on to dropped schema.
  FinalizeStatements();

  std::vector<std::string> old_indexes;
  bool ok = BuiltIndexNames(&old_indexes);
  for (const std::string& name : old_indexes) {
    if (!ok) break;
    ok = Execute("DROP INDEX " + QuoteIdentifier(name), "dropping the key " + name);
  }
  for (const KeyDecl& key : decl_->keys) {
    if (!ok || !with_keys) break;
    ok = Execute(CreateIndexSql(*decl_, key), "building the key " + key.name);
  }
  if (!ok) {
    const TableError failure = error_;
    // ROLLBACK TO undoes the drops and creates but keeps the savepoint, so RELEASE is also needed
    // to end it. Outside a caller's transaction, that also ends the transaction SAVEPOINT began.
    ExecuteOn(db_, "ROLLBACK TO key_build; RELEASE key_build");
    error_ = failure;
    return false;
  }
  return Execute("RELEASE key_build", "ending the key build");
}

// The Statement wrapper resets the cached count on return, so no read is left open.
bool Table::Records(std::int64_t* count) {
  error_ = TableError();
  if (!RequireOpen()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("count", [] { return std::string("SELECT count(*) FROM records"); }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "counting the records");
  rc = sqlite3_step(use.statement);
  if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), "counting the records");
  *count = sqlite3_column_int64(use.statement, 0);
  return true;
}

// Field i goes to parameter first_parameter + i. For example, with three fields and
// first_parameter 1 they take ?1 to ?3, and Put then binds the row id at ?4.
void Table::BindValues(sqlite3_stmt* statement, const Record& record, int first_parameter) {
  // Texts are bound without a copy: the record outlives the step, and the
  // statement's bindings are cleared when the operation ends.
  for (std::size_t i = 0; i < record.values_.size(); ++i) {
    BindValue(statement, first_parameter + static_cast<int>(i), decl_->fields[i].type,
              record.values_[i], SQLITE_STATIC);
  }
}

// Binds one parameter per key component, in key order, each taken from the record's field of that
// name.
void Table::BindKeyValues(sqlite3_stmt* statement, const KeyDecl& key, const Record& record,
                          int first_parameter) {
  // Copied: the record may be the one the step reads into.
  int parameter = first_parameter;
  for (const std::string& component : key.components) {
    const int index = record.FieldIndex(component);
    BindValue(statement, parameter, decl_->fields[index].type, record.values_[index],
              SQLITE_TRANSIENT);
    ++parameter;
  }
}

// Column 0 is the row id, so field i is read from column i + 1.
void Table::ReadValues(sqlite3_stmt* statement, Record* record) {
  for (std::size_t i = 0; i < decl_->fields.size(); ++i) {
    ReadColumn(statement, static_cast<int>(i) + 1, decl_->fields[i].type, &record->values_[i]);
  }
}

// Steps a statement that reads "_rec, fields...": SQLITE_ROW fills *record.
int Table::StepRecord(sqlite3_stmt* statement, Record* record) {
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    // A record of another declaration is replaced with a fresh one of this table's, so values_ has
    // one entry per field of decl_.
    if (record->decl() != decl_) *record = Record(*decl_);
    ReadValues(statement, record);
  }
  return rc;
}

// An empty name means file order, and any other name must be a declared key. Choosing an order
// restarts the walk, so the next Next returns the first record in that order.
bool Table::SetOrder(std::string_view key_name) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  const KeyDecl* key = nullptr;
  if (!key_name.empty()) {
    key = FindKey(key_name);
    if (key == nullptr) return false;
  }
  order_key_ = key;
  order_started_ = false;
  order_rowid_ = 0;
  // Holds the key values of the last record returned, which Next binds to move past it.
  order_record_ = Record(*decl_);
  return true;
}

// Moves forward by position rather than by keeping a statement open. Each call re-runs a "first"
// or a "next after" query, bound with the last row id and, for a key order, the last key values.
// File order on an exclusive open uses the one open scan of NextByScan instead.
bool Table::Next(Record* record) {
  error_ = TableError();
  if (!RequireOpen()) return false;
  if (order_key_ == nullptr && mode_ == OpenMode::kExclusive) return NextByScan(record);
  const KeyDecl* key = order_key_;
  const bool after = order_started_;
  // Example: once a walk by NAME has started, the purpose is "next after NAME", and each purpose
  // caches its own statement.
  const std::string purpose =
      std::string(after ? "next after " : "first ") + (key == nullptr ? "" : key->name);
  int rc = SQLITE_OK;
  Statement use(Prepare(purpose, [&] {
    return key == nullptr ? NextInFileOrderSql(*decl_, after) : NextInKeyOrderSql(*decl_, *key, after);
  }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "reading the next record");
  if (order_started_) {
    if (order_key_ == nullptr) {
      sqlite3_bind_int64(use.statement, 1, order_rowid_);
    } else {
      BindKeyValues(use.statement, *order_key_, order_record_, 1);
      // The row id goes after the key components: a two-part key binds ?1 and ?2 and the row id
      // ?3.
      sqlite3_bind_int64(use.statement, static_cast<int>(order_key_->components.size()) + 1,
                         order_rowid_);
    }
  }
  rc = StepRecord(use.statement, record);
  // The position stays on the last record, so a later Next reports no more records again unless a
  // record past it has been added.
  if (rc == SQLITE_DONE) return Fail(kRecordNotAvailable, "no more records");
  if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), "reading the next record");
  order_rowid_ = sqlite3_column_int64(use.statement, 0);
  if (order_key_ != nullptr) order_record_ = *record;
  order_started_ = true;
  current_ = order_rowid_;
  return true;
}

// Keeps the cached scan stepping between calls. After any other operation has called StopScan, the
// scan is bound again to start after order_rowid_, or at INT64_MIN for the first call, and
// continues from there.
bool Table::NextByScan(Record* record) {
  int rc = SQLITE_OK;
  sqlite3_stmt* scan = Prepare("scan", [&] { return FileOrderScanSql(*decl_); }, &rc);
  if (scan == nullptr) return FailSqlite(rc, "reading the next record");
  if (!scan_active_) {
    sqlite3_reset(scan);
    sqlite3_bind_int64(scan, 1, order_started_ ? order_rowid_ : INT64_MIN);
    scan_active_ = true;
  }
  rc = StepRecord(scan, record);
  if (rc != SQLITE_ROW) {
    // The error code is read before StopScan, whose reset could replace it.
    const int failure = sqlite3_extended_errcode(db_);
    StopScan();
    if (rc == SQLITE_DONE) return Fail(kRecordNotAvailable, "no more records");
    return FailSqlite(failure, "reading the next record");
  }
  order_rowid_ = sqlite3_column_int64(scan, 0);
  order_started_ = true;
  current_ = order_rowid_;
  return true;
}

// Steps through one key's values and hands visit the row id and key fields of each entry in one
// reused KeyEntry. The other fields of entry.values keep the defaults of a new Record. While
// reading_key_ is set, guarded operations refuse, and a visit that returns false stops the walk
// without error.
bool Table::ReadKey(std::string_view key_name,
                    const std::function<bool(const KeyEntry&)>& visit) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  const KeyDecl* key = FindKey(key_name);
  if (key == nullptr) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("key values " + key->name, [&] { return KeyValuesSql(*decl_, *key); }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "reading the values of " + key->name);
  std::vector<int> fields;  // field of each column after "_rec"
  for (const std::string& component : key->components) {
    const FieldDecl* field = decl_->FindField(component);
    // Pointer difference gives the field's index in decl_->fields.
    if (field != nullptr) fields.push_back(static_cast<int>(field - decl_->fields.data()));
  }
  KeyEntry entry;
  entry.values = Record(*decl_);
  reading_key_ = true;
  while ((rc = sqlite3_step(use.statement)) == SQLITE_ROW) {
    entry.record_number = sqlite3_column_int64(use.statement, 0);
    for (std::size_t c = 0; c < fields.size(); ++c) {
      ReadColumn(use.statement, static_cast<int>(c) + 1, decl_->fields[fields[c]].type,
                 &entry.values.values_[fields[c]]);
    }
    if (!visit(entry)) break;
  }
  reading_key_ = false;
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    return FailSqlite(sqlite3_extended_errcode(db_), "reading the values of " + key->name);
  }
  error_ = TableError();  // what the visitor was refused is no failure of the read
  return true;
}

// record is both input and output: its key fields choose the row, and the step overwrites all of
// its fields.
bool Table::Get(std::string_view key_name, Record* record) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen() || !RequireRecord(*record)) return false;
  const KeyDecl* key = FindKey(key_name);
  if (key == nullptr) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("get " + key->name, [&] { return GetByKeySql(*decl_, *key); }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "getting a record by key");
  BindKeyValues(use.statement, *key, *record, 1);
  rc = StepRecord(use.statement, record);
  if (rc == SQLITE_DONE) return Fail(kRecordNotFound, "no record with this value of " + key->name);
  if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), "getting a record by key");
  // The found row becomes current, so Put and Delete act on it next.
  current_ = sqlite3_column_int64(use.statement, 0);
  return true;
}

// SQLite assigns the row id, and it becomes current_, so a following Put rewrites the record just
// added.
bool Table::Add(const Record& record) {
  error_ = TableError();
  StopScan();
  if (!RequireWritable() || !RequireRecord(record) || !RequireUniqueKeys()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("insert", [&] { return InsertSql(*decl_); }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "adding a record");
  BindValues(use.statement, record, 1);
  rc = sqlite3_step(use.statement);
  // A duplicate of a unique key fails with SQLITE_CONSTRAINT_UNIQUE, which FailSqlite turns into
  // kDuplicateKey.
  if (rc != SQLITE_DONE) return FailSqlite(sqlite3_extended_errcode(db_), "adding a record");
  current_ = sqlite3_last_insert_rowid(db_);
  return true;
}

// Rewrites every field of the row current_ names. A statement that changes no row means that row
// no longer exists.
bool Table::Put(const Record& record) {
  error_ = TableError();
  StopScan();
  if (!RequireWritable() || !RequireRecord(record) || !RequireUniqueKeys()) return false;
  if (current_ == 0) return Fail(kRecordNotAvailable, "no current record to write");
  const int rowid_parameter = static_cast<int>(decl_->fields.size()) + 1;
  int rc = SQLITE_OK;
  Statement use(Prepare("update", [&] { return UpdateSql(*decl_); }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "writing a record");
  BindValues(use.statement, record, 1);
  sqlite3_bind_int64(use.statement, rowid_parameter, current_);
  rc = sqlite3_step(use.statement);
  if (rc != SQLITE_DONE) return FailSqlite(sqlite3_extended_errcode(db_), "writing a record");
  if (sqlite3_changes(db_) == 0) return Fail(kRecordNotAvailable, "the record no longer exists");
  return true;
}

// current_ is cleared even when no row was removed, so a second Delete reports no current record.
bool Table::Delete() {
  error_ = TableError();
  StopScan();
  if (!RequireWritable()) return false;
  if (current_ == 0) return Fail(kRecordNotAvailable, "no current record to delete");
  int rc = SQLITE_OK;
  Statement use(Prepare("delete", [] {
    return "DELETE FROM records WHERE " + QuoteIdentifier(kRowidColumn) + " = ?1";
  }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "deleting a record");
  sqlite3_bind_int64(use.statement, 1, current_);
  rc = sqlite3_step(use.statement);
  if (rc != SQLITE_DONE) return FailSqlite(sqlite3_extended_errcode(db_), "deleting a record");
  const bool deleted = sqlite3_changes(db_) > 0;
  current_ = 0;
  if (!deleted) return Fail(kRecordNotAvailable, "the record no longer exists");
  return true;
}

// IMMEDIATE takes the write lock at once, so a conflict shows here, after the busy timeout, rather
// than at the first write inside the transaction.
bool Table::BeginTransaction() {
  error_ = TableError();
  StopScan();
  return RequireWritable() && Execute("BEGIN IMMEDIATE", "starting a transaction");
}

// Read transactions from BeginReadTransaction also end here, so only RequireOpen is asked.
bool Table::Commit() {
  error_ = TableError();
  StopScan();
  return RequireOpen() && Execute("COMMIT", "committing a transaction");
}

bool Table::Rollback() {
  error_ = TableError();
  StopScan();
  unique_keys_checked_ = false;  // keys dropped or built inside it are taken back
  return RequireOpen() && Execute("ROLLBACK", "rolling a transaction back");
}

// ifnull turns the NULL max of an empty table into 0, the same value current_ uses for no record.
bool Table::LastRecordNumber(std::int64_t* number) {
  error_ = TableError();
  if (!RequireOpen()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("last", [] {
    return "SELECT ifnull(max(" + QuoteIdentifier(kRowidColumn) + "), 0) FROM records";
  }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "finding the last record");
  rc = sqlite3_step(use.statement);
  if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), "finding the last record");
  *number = sqlite3_column_int64(use.statement, 0);
  return true;
}

// Reads one row by its id and makes it current, for example the number LastRecordNumber gave.
bool Table::ReadRecordNumber(std::int64_t number, Record* record) {
  error_ = TableError();
  if (!RequireOpen()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("read number", [&] {
    return "SELECT " + SelectList(*decl_) + " FROM records WHERE " + QuoteIdentifier(kRowidColumn) +
           " = ?1";
  }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "reading a record by number");
  sqlite3_bind_int64(use.statement, 1, number);
  rc = StepRecord(use.statement, record);
  if (rc == SQLITE_DONE) return Fail(kRecordNotFound, "no record number " + std::to_string(number));
  if (rc != SQLITE_ROW) {
    return FailSqlite(sqlite3_extended_errcode(db_), "reading record number " + std::to_string(number));
  }
  current_ = number;
  return true;
}

bool Table::PageCount(std::int64_t* pages, std::int64_t* page_bytes) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  std::int64_t values[2] = {0, 0};
  const char* const pragmas[2] = {"PRAGMA page_count", "PRAGMA page_size"};
  for (int i = 0; i < 2; ++i) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, pragmas[i], -1, &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) values[i] = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), "counting the pages");
  }
  *pages = values[0];
  *page_bytes = values[1];
  return true;
}

// sqlite_dbpage is SQLite's table of raw pages, numbered from 1; a number past the end finds no
// row and gives kRecordNotFound.
bool Table::ReadPage(std::int64_t number, std::string* bytes) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("page", [] {
    return std::string("SELECT data FROM sqlite_dbpage WHERE pgno = ?1");
  }, &rc));
  const std::string doing = "reading page " + std::to_string(number);
  if (use.statement == nullptr) return FailSqlite(rc, doing);
  sqlite3_bind_int64(use.statement, 1, number);
  rc = sqlite3_step(use.statement);
  if (rc == SQLITE_DONE) return Fail(kRecordNotFound, "no page " + std::to_string(number));
  if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), doing);
  const void* data = sqlite3_column_blob(use.statement, 0);
  const auto length = static_cast<std::size_t>(sqlite3_column_bytes(use.statement, 0));
  bytes->assign(data == nullptr ? "" : static_cast<const char*>(data), data == nullptr ? 0 : length);
  return true;
}

// Opens read-only and neither reads nor compares the layout, so a file whose declaration check
// would fail can still be read page by page.
bool Table::OpenForSalvage() {
  error_ = TableError();
  if (decl_ == nullptr) return Fail(kFileNotFound, "no declaration is pointed at a file");
  if (db_ != nullptr) return Fail(kFileAlreadyOpen, "the file is already open");
  return OpenFile(OpenMode::kSharedReadOnly, nullptr, nullptr, nullptr);
}

// Replaces one whole page through sqlite_dbpage, and only on an exclusive open. The bytes are
// bound as SQLITE_TRANSIENT, so SQLite takes its own copy.
bool Table::WritePage(std::int64_t number, const std::string& bytes) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  if (mode_ != OpenMode::kExclusive) return Fail(kAccessDenied, "the file is not open exclusively");
  int rc = SQLITE_OK;
  Statement use(Prepare("write page", [] {
    return std::string("UPDATE sqlite_dbpage SET data = ?2 WHERE pgno = ?1");
  }, &rc));
  const std::string doing = "writing page " + std::to_string(number);
  if (use.statement == nullptr) return FailSqlite(rc, doing);
  sqlite3_bind_int64(use.statement, 1, number);
  sqlite3_bind_blob(use.statement, 2, bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
  rc = sqlite3_step(use.statement);
  if (rc != SQLITE_DONE) return FailSqlite(sqlite3_extended_errcode(db_), doing);
  return true;
}

// DEFERRED takes no lock until the first read, then reads from one snapshot until Commit or
// Rollback.
bool Table::BeginReadTransaction() {
  error_ = TableError();
  StopScan();
  return RequireOpen() && Execute("BEGIN DEFERRED", "starting a transaction");
}

// No filter on sql is applied, so the automatic indexes SQLite makes for constraints are included,
// unlike in BuiltIndexNames.
bool Table::IndexRootPages(std::vector<std::int64_t>* pages) {
  error_ = TableError();
  StopScan();
  pages->clear();
  if (!RequireOpen()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("index roots", [] {
    return std::string("SELECT rootpage FROM sqlite_master WHERE type = 'index'");
  }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "finding the keys' first pages");
  while ((rc = sqlite3_step(use.statement)) == SQLITE_ROW) {
    pages->push_back(sqlite3_column_int64(use.statement, 0));
  }
  if (rc != SQLITE_DONE) {
    return FailSqlite(sqlite3_extended_errcode(db_), "finding the keys' first pages");
  }
  return true;
}

// No schema row for kRecordsTable means the file lacks the records table.
bool Table::RecordsRootPage(std::int64_t* page) {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  int rc = SQLITE_OK;
  Statement use(Prepare("records root", [] {
    return "SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = " +
           QuoteText(kRecordsTable);
  }, &rc));
  if (use.statement == nullptr) return FailSqlite(rc, "finding the records' first page");
  rc = sqlite3_step(use.statement);
  if (rc == SQLITE_DONE) return Fail(kInvalidDataFile, "not a table file (no records)");
  if (rc != SQLITE_ROW) {
    return FailSqlite(sqlite3_extended_errcode(db_), "finding the records' first page");
  }
  *page = sqlite3_column_int64(use.statement, 0);
  return true;
}

// quick_check(1) stops after the first problem, so verdict holds a single line: "ok" or that first
// problem.
bool Table::CheckIntegrity() {
  error_ = TableError();
  StopScan();
  if (!RequireOpen()) return false;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &statement, nullptr);
  std::string verdict;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) verdict = ColumnText(statement, 0);
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_ROW) return FailSqlite(sqlite3_extended_errcode(db_), "checking the file");
  if (verdict != "ok") return Fail(kFileSystemError, "Data corruption: " + verdict);
  return true;
}

// Only a file that already has a password may change it, and only on an exclusive open; turning
// encryption on or off is refused. Cached statements are finalized first, so none is active while
// the file is re-encrypted.
bool Table::ChangePassword(const std::string& new_password) {
  error_ = TableError();
  if (!RequireOpen()) return false;
  if (mode_ != OpenMode::kExclusive) {
    return Fail(kAccessDenied, "the password is changed only with the file open exclusively");
  }
  if (password_.empty() || new_password.empty()) {
    return Fail(kInvalidParameter, "only a protected file can change its password");
  }
  FinalizeStatements();
  // password_ changes only after the rekey succeeds, so a failed change keeps the old key for the
  // next open.
  if (!Execute("PRAGMA rekey = " + QuoteText(new_password), "changing the password")) return false;
  password_ = new_password;
  return true;
}

}  // namespace tables
