// A table file worked through its declaration, as the family's table driver
// did: point the declaration at a file, open it shared or exclusive, create
// it, read it in file or key order, get by key, add, change and delete
// records, rebuild its keys. Every operation returns false on failure and
// leaves error(): the error number the programs test for (2, 5, 36, 40, 47,
// 90 ...), its text, the engine's own text and the file.
//
// A file is an SQLite database (see schema.h), encrypted with the owner
// password when the declaration has one. Files live on shared folders of
// several computers: rollback journal only, every change a transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "tables/declaration.h"
#include "platform/open_mode_lock.h"
#include "tables/record.h"
#include "tables/table_error.h"

// SQLite stays out of this header: code above the engine never sees it.
struct sqlite3;
struct sqlite3_stmt;

namespace tables {

enum class OpenMode {
  kSharedReadOnly,  // read; others may read and write
  kShared,          // read and write; others may read and write
  kExclusive,       // read and write; nobody else may have the file open
};

class Table {
 public:
  Table() = default;
  // A table whose file creation goes through fs (tests make its calls fail).
  explicit Table(platform::FileSystem& fs) : fs_(&fs) {}
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Points the table at decl and the file at path, closing an open file
  // first. The password is the current owner password when the declaration
  // is protected, none otherwise. decl must outlive the table.
  void Point(const TableDecl& decl, std::string path);
  // Replaces the password the file is opened and created with; "" for a
  // plain file.
  void SetPassword(std::string password);

  const TableDecl* decl() const { return decl_; }
  const std::string& path() const { return path_; }
  bool is_open() const { return db_ != nullptr; }
  const TableError& error() const { return error_; }

  // Opens the file without waiting: 2 when it is missing, 5 when another
  // open holds it in a conflicting mode or it may not be read/written, 36
  // for a wrong password or a file that is no table file, 47 when it holds
  // another layout, 90 for damage or file-system errors.
  [[nodiscard]] bool Open(OpenMode mode);
  // Opens for reading, as kSharedReadOnly, but first plays back the journal
  // a writer killed inside a transaction left beside the file, which a
  // read-only connection cannot do (it would refuse every read): the file is
  // then put back as before that transaction, as any writer's next open
  // would, and opened read-write with writes refused as in kSharedReadOnly.
  // A file that may not be written is opened read-only as it is.
  [[nodiscard]] bool OpenForReading();
  // Reads the label of the declaration a table file was made from, without
  // knowing it beforehand: how a file is recognised by its contents. Errors
  // as Open's (2, 5, 36, 90), in *error.
  [[nodiscard]] static bool ReadStoredLabel(const std::string& path, const std::string& password,
                                            std::string* label, TableError* error);

  // Keeps every other open out without opening the file: takes the lock an
  // exclusive open takes, and nothing else, until Close(). The file can then
  // be renamed or replaced, which Windows refuses for a file the engine has
  // open. 5 when another open holds the file, the file's error otherwise.
  [[nodiscard]] bool HoldExclusively();
  // Closes the file; true when it was not open.
  bool Close();
  // Gives the table up after a failure: what was not committed is rolled
  // back and the file closed. There is nothing to report: the failure that
  // led here is the one the caller tells, and a journal that a failed
  // rollback leaves is played back by the next open.
  void Abandon();

  // Creates an empty file with the declared layout, keys and protection,
  // replacing an existing file that nobody has open (5 otherwise). The new
  // file appears whole under its name. Without keys (a load that builds them
  // afterwards) the indexes are left out, and this table may add records to
  // the file until its keys are built. Leaves the file closed.
  [[nodiscard]] bool Create(bool with_keys = true);
  // The same, but only when no file has the name yet: two programs that both
  // found the file missing never replace each other's file (and what was
  // written into it meanwhile). 80 when the file exists.
  [[nodiscard]] bool CreateIfAbsent(bool with_keys = true);
  // The same, with these records in the file from the moment it has its
  // name: nobody ever sees it without them.
  [[nodiscard]] bool CreateIfAbsent(const std::vector<Record>& records);

  // A driver instruction: "FULLBUILD=on" / "FULLBUILD=off" (key rebuilds
  // here are always full). Other instructions fail with 87.
  [[nodiscard]] bool Send(std::string_view instruction);

  // Rebuilds every key of the file opened exclusively: 40 when records share
  // the value of a unique key (the file keeps its records and earlier keys).
  // Inside a transaction the change is part of it.
  [[nodiscard]] bool BuildKeys();
  // Removes every key of the file opened exclusively, so that a bulk load
  // adds records without maintaining them (nor refusing repeated values);
  // BuildKeys puts them back.
  [[nodiscard]] bool DropKeys();
  // Names of the declared keys the file does not hold built (left out by a
  // load without keys whose rebuild failed or never ran); empty when every
  // key is built. Any open mode.
  [[nodiscard]] bool MissingKeys(std::vector<std::string>* names);

  // Number of records.
  [[nodiscard]] bool Records(std::int64_t* count);

  // Positions before the first record in file order (key_name empty) or in
  // the order of a key; Next reads the following record, false with 33 after
  // the last. Records of an OPT key's order are those the key holds. Adding,
  // changing or deleting records between reads is allowed.
  [[nodiscard]] bool SetOrder(std::string_view key_name = {});
  [[nodiscard]] bool Next(Record* record);

  // One record's entry in a key: its record number and the key's component
  // values, set in a record whose other fields stay cleared.
  struct KeyEntry {
    std::int64_t record_number = 0;
    Record values;
  };
  // Reads only the components of a key, in the key's order: equal values
  // stand together, by record number, so the first of each run of equal
  // values is the first in file order (what a duplicate sweep keeps, with no
  // register of the values met). An OPT key's order holds only the records
  // the key holds. With the key built the read stays inside the key's index
  // and never touches the records. visit gets each entry in turn and returns
  // false to stop early. The read is one statement: it holds the file's read
  // lock until it ends, so in shared modes other computers cannot write
  // meanwhile (they wait, then fail with 5). visit must not use the table.
  // The reading order (SetOrder/Next) and the current record are kept.
  [[nodiscard]] bool ReadKey(std::string_view key_name,
                             const std::function<bool(const KeyEntry&)>& visit);

  // Reads the first record (in key order) whose key components equal those
  // of *record; 35 when there is none.
  [[nodiscard]] bool Get(std::string_view key_name, Record* record);

  // Adds record (40 when it duplicates a unique key); it becomes the current
  // record. 46 when a unique key of the file is not built, as nothing would
  // refuse a repeated value: only the load that left the keys out (Create
  // without keys, DropKeys) adds records to such a file, until BuildKeys.
  [[nodiscard]] bool Add(const Record& record);
  // Writes record over the current record (the last one read or added); 46
  // as Add.
  [[nodiscard]] bool Put(const Record& record);
  // Deletes the current record; reading in order goes on after it.
  [[nodiscard]] bool Delete();

  // Groups changes into one transaction (a load of many records).
  [[nodiscard]] bool BeginTransaction();
  [[nodiscard]] bool Commit();
  [[nodiscard]] bool Rollback();

  // For salvage: the highest record number, and one record read alone by
  // number (35 when there is none, 90 when its page is damaged).
  [[nodiscard]] bool LastRecordNumber(std::int64_t* number);
  [[nodiscard]] bool ReadRecordNumber(std::int64_t number, Record* record);
  // For salvage: the pages the file's header counts, and the bytes of one.
  [[nodiscard]] bool PageCount(std::int64_t* pages, std::int64_t* page_bytes);
  // For salvage: page `number` (from 1) as it is, decrypted, whatever the
  // tree above it: 90 when it is damaged (it does not decrypt).
  [[nodiscard]] bool ReadPage(std::int64_t number, std::string* bytes);
  // For salvage: a transaction that only reads, ended by Commit. The file's
  // read lock is held from the first read to the end, so that pages read one
  // by one belong to one state of the file and it is not looked at again
  // between reads; writers elsewhere wait meanwhile.
  [[nodiscard]] bool BeginReadTransaction();
  // For salvage: opens for reading only, like kSharedReadOnly, but without
  // reading the layout the file stores (the caller knows it from elsewhere),
  // so that damage to it does not keep the records from being read.
  [[nodiscard]] bool OpenForSalvage();
  // For salvage: writes page `number` (from 1) as given, decrypted; the
  // engine encrypts it. The file must be open exclusively.
  [[nodiscard]] bool WritePage(std::int64_t number, const std::string& bytes);
  // For salvage: the first page of each key's index, as the file's schema
  // names them.
  [[nodiscard]] bool IndexRootPages(std::vector<std::int64_t>* pages);
  // For salvage: the first page of the records' tree, as the file's schema
  // names it.
  [[nodiscard]] bool RecordsRootPage(std::int64_t* page);
  // Number of the current record; 0 when none.
  std::int64_t current_record_number() const { return current_; }

  // Reads every page: 90 with "data corruption" when any is damaged.
  [[nodiscard]] bool CheckIntegrity();

  // Re-encrypts the file opened exclusively under another owner password.
  [[nodiscard]] bool ChangePassword(const std::string& new_password);

 private:
  struct Statement;

  // Create and CreateIfAbsent: replace says whether an existing file may be
  // replaced.
  // records are written into the file before it gets its name.
  bool CreateFile(bool with_keys, bool replace, const std::vector<Record>& records = {});
  // Builds an empty file of the declaration under the name building.
  bool BuildEmptyFile(const std::string& building, bool with_keys);
  // Opens the file and reads the layout it stores, without comparing it.
  // label is nullptr when the layout is not to be read.
  bool OpenFile(OpenMode mode, std::string* label, std::string* signature, int* format);
  bool RebuildKeys(bool with_keys);
  bool Fail(int number, std::string driver_text);
  bool FailSqlite(int rc, std::string_view doing);
  bool RequireOpen();
  bool RequireWritable();
  bool RequireRecord(const Record& record);
  // 46 when a unique key is not built and this table is not the load that
  // left it out.
  bool RequireUniqueKeys();
  const KeyDecl* FindKey(std::string_view key_name);
  // The statement prepared for purpose, built and prepared on first use.
  sqlite3_stmt* Prepare(const std::string& purpose, const std::function<std::string()>& build,
                        int* rc);
  bool Execute(const std::string& sql, std::string_view doing);
  void BindValues(sqlite3_stmt* statement, const Record& record, int first_parameter);
  void BindKeyValues(sqlite3_stmt* statement, const KeyDecl& key, const Record& record,
                     int first_parameter);
  void ReadValues(sqlite3_stmt* statement, Record* record);
  int StepRecord(sqlite3_stmt* statement, Record* record);
  // Finalizes every prepared statement (and so ends a scan).
  void FinalizeStatements();
  // Names of the key indexes the file holds, as stored.
  bool BuiltIndexNames(std::vector<std::string>* names);
  void CloseConnection();
  // Ends a file-order scan in progress; the next read seeks from the position.
  void StopScan();
  bool NextByScan(Record* record);

  platform::FileSystem* fs_ = &platform::DefaultFileSystem();  // not owned
  const TableDecl* decl_ = nullptr;
  std::string path_;
  std::string password_;
  sqlite3* db_ = nullptr;
  platform::OpenModeLock lock_;
  OpenMode mode_ = OpenMode::kShared;
  std::map<std::string, sqlite3_stmt*> statements_;  // by purpose, prepared once per open
  TableError error_;
  bool full_build_ = false;
  // This table left the keys out for a load (Create without keys, DropKeys):
  // its adds go in without them until BuildKeys or another Point.
  bool loading_without_keys_ = false;
  // Unique keys the open file lacks, found at the first write of the open;
  // only an exclusive open changes keys, so it holds while the file is open.
  bool unique_keys_checked_ = false;
  std::string missing_unique_keys_;  // their names, ", " between; empty when all are built

  std::int64_t current_ = 0;          // rowid of the current record; 0 none
  const KeyDecl* order_key_ = nullptr;  // key of the reading order; nullptr file order
  bool order_started_ = false;        // a record of the order has been read
  std::int64_t order_rowid_ = 0;      // position: rowid of the last record read
  Record order_record_;               // position: key values of the last record read
  // Reading in file order with the file open exclusively steps one statement
  // instead of seeking at every record; any other use of the connection ends
  // the scan first. In shared modes it would hold a read lock between reads
  // and keep other computers from writing.
  bool scan_active_ = false;
  bool reading_key_ = false;  // ReadKey is calling its visitor
};

}  // namespace tables
