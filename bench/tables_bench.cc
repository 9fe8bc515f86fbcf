// Our table layer beside the raw SQLite library (SQLite3 Multiple Ciphers)
// doing the same work on the same kind of file: NFe.tps of
// TABLES_BENCH_RECORDS records (default 20000; the figures to watch come from
// 1,000,000), in TABLES_BENCH_FOLDER (default a
// new temporary folder, removed at the end).
//
//   import     records added in one transaction to a file without keys
//   build_keys every key rebuilt (the maintenance's "Reindexar")
//   read_keys  every record read in file order, taking its primary key (the
//              duplicate sweep's read through whole records)
//   read_key   only the primary key's values and record numbers, in key order
//              (the duplicate sweep's read through ReadKey: from the index)
//   read_key_unbuilt  the same once the keys are dropped (a sweep after a key
//              build that failed on a file without keys): SQLite sorts
//   salvage    a copy with one damaged page salvaged into a new file with its
//              keys: raw reads every record alone by number and adds it with
//              the keys in place; ours (tables::Salvage, which tpsfix's repair
//              runs) reads the file page by page, loads the records without
//              keys and builds them once
//
// "ours" goes through tables::Table (and tables::Salvage); "raw"
// uses the sqlite3 API directly with the same key, key derivation, page size
// and cache pragmas and the same SQL. Each runs once; peak_rss_mib is the
// process's peak so far (run one side alone with --benchmark_filter to see
// its own).
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "dictionary/catalogo.h"
#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "fiscal/chave_acesso.h"
#include "tables/collations.h"
#include "tables/owner_password.h"
#include "tables/record.h"
#include "tables/salvage.h"
#include "tables/cipher_settings.h"
#include "tables/schema.h"
#include "tables/table.h"
#include "tpsfix/gerador_documentos.h"

namespace {

// Record n is built from pool document n % kPool, so with 20,000 records each of the 1,000
// documents is added 20 times, each time under a new access key from KeyOf.
constexpr int kPool = 1000;       // distinct documents, repeated with new keys
using tables::kPageSize;

// Both sides take their columns, keys and SQL from this one declaration, so the raw and ours files
// have the same layout.
const tables::TableDecl& Decl() { return dictionary::DeclaracaoNFe(); }

// Filled once by Prepare before any benchmark runs, then read by every benchmark through S().
struct Setup {
  long records = 20000;
  std::string folder;
  // Set only when Prepare made a temporary folder; main then deletes that folder, while a folder
  // named by TABLES_BENCH_FOLDER is kept.
  bool remove_folder = false;
  std::vector<tables::Record> pool;  // what ours adds
  // What the sqlite3 side binds: the same values, by column.
  std::vector<std::vector<std::variant<std::int64_t, double, std::string>>> raw_pool;
  // key_prefix holds characters 0–24 of the document's key and key_code holds characters 35–42;
  // KeyOf fills the digits between them per record.
  std::vector<std::string> key_prefix;  // first 25 digits of each pool document's key
  std::vector<std::string> key_code;    // its cNF (8 digits)
  // Chosen by BM_Damage from the size of ours.tps and then used as the page to damage in both
  // copies.
  std::size_t damaged_page = 0;
};

// A function-local static, so the setup is built on first use and shared by main and every
// benchmark.
Setup& S() {
  static Setup setup;
  return setup;
}

std::string Path(const std::string& name) { return S().folder + "/" + name; }

// The access key of record n: a pool document's issuer and code, number n.
std::string KeyOf(long n) {
  // Example: n = 20345 gives pool entry 345 and number "000020345". The key is the 25-digit
  // prefix, the 9-digit number, "1" and the 8-digit code, 43 digits in all, and then the check
  // digit makes 44.
  const std::size_t p = static_cast<std::size_t>(n % kPool);
  char number[16];
  std::snprintf(number, sizeof number, "%09ld", n);
  std::string key = S().key_prefix[p] + number + "1" + S().key_code[p];
  // If DigitoChaveAcesso returns no digit, value_or appends 0.
  return key + std::to_string(fiscal::DigitoChaveAcesso(key).value_or(0));
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB. It is the peak of the whole
// process up to this point.
void PeakRss(benchmark::State& state) {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mib"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Both sides create their files through the layer, so the raw benchmarks work on a file with
// exactly our schema.
bool CreateEmpty(const std::string& path, bool with_keys) {
  tables::Table table;
  table.Point(Decl(), path);
  return table.Create(with_keys);
}

// --- raw SQLite3 Multiple Ciphers---------------------------------------------

sqlite3* RawOpen(const std::string& path) {
  // If the open fails, the handle from sqlite3_open_v2 is returned without the collations or the
  // key set up.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return db;
  // Registers the layer's collations on this connection so that statements naming them can run
  // here as they do in ours.
  tables::RegisterCollations(db);
  // The cipher key comes from the same owner password the layer uses. A negative cache_size is in
  // KiB, so -65536 asks for a 64 MiB page cache.
  const std::string setup =
      tables::CipherKeySql(tables::CurrentOwnerPassword()) + " PRAGMA cache_size = -65536;";
  sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
  return db;
}

// Returns false after passing SQLite's message to SkipWithError, so the caller can stop the
// benchmark. sqlite3_free does nothing when no message was set.
bool RawExec(sqlite3* db, const std::string& sql, benchmark::State& state) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  state.SkipWithError(message != nullptr ? message : "sqlite3_exec failed");
  sqlite3_free(message);
  return false;
}

// SQL parameters are 1-based, so value i binds to parameter i + 1. Value 0 is ignored and the
// record's own access key is bound in its place.
void RawBind(sqlite3_stmt* insert, const std::vector<std::variant<std::int64_t, double, std::string>>& values,
             const std::string& key) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int parameter = static_cast<int>(i) + 1;
    if (i == 0) {
      // SQLITE_STATIC does not copy the text, so key and the pool strings must stay alive until
      // the statement has been stepped.
      sqlite3_bind_text(insert, parameter, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    } else if (const auto* number = std::get_if<std::int64_t>(&values[i])) {
      sqlite3_bind_int64(insert, parameter, *number);
    } else if (const auto* real = std::get_if<double>(&values[i])) {
      sqlite3_bind_double(insert, parameter, *real);
    } else {
      const std::string& text = std::get<std::string>(values[i]);
      sqlite3_bind_text(insert, parameter, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
  }
}

// Creating the empty file is left out of the timing. Opening, preparing, inserting every record
// and committing are all timed.
void BM_Import_Raw(benchmark::State& state) {
  const std::string path = Path("raw.tps");
  for (auto _ : state) {
    state.PauseTiming();
    if (!CreateEmpty(path, false)) return state.SkipWithError("create failed");
    state.ResumeTiming();
    sqlite3* db = RawOpen(path);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, tables::InsertSql(Decl()).c_str(), -1, &insert, nullptr);
    // All inserts go into one transaction. IMMEDIATE takes the write lock at the start.
    if (!RawExec(db, "BEGIN IMMEDIATE", state)) return;
    for (long n = 1; n <= S().records; ++n) {
      const std::string key = KeyOf(n);
      RawBind(insert, S().raw_pool[n % kPool], key);
      if (sqlite3_step(insert) != SQLITE_DONE) return state.SkipWithError(sqlite3_errmsg(db));
      // Reset lets the statement run again. The old bindings stay in place, but the next RawBind
      // overwrites every one of them.
      sqlite3_reset(insert);
    }
    if (!RawExec(db, "COMMIT", state)) return;
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
  // The record count is reported next to the time so that runs of different sizes can be compared.
  state.counters["records"] = static_cast<double>(S().records);
  PeakRss(state);
}

// Each declared key's index is dropped if it exists and then created again, all in one
// transaction. The step therefore works on the file import left without keys and also on a rerun.
void BM_BuildKeys_Raw(benchmark::State& state) {
  for (auto _ : state) {
    sqlite3* db = RawOpen(Path("raw.tps"));
    std::string sql = "BEGIN IMMEDIATE;";
    for (const tables::KeyDecl& key : Decl().keys) {
      sql += " DROP INDEX IF EXISTS " + tables::QuoteIdentifier(key.name) + "; " +
             tables::CreateIndexSql(Decl(), key) + ";";
    }
    if (!RawExec(db, sql + " COMMIT;", state)) return;
    sqlite3_close(db);
  }
  PeakRss(state);
}

// all_columns takes every column as our records do: what the layer's
// whole-record reading costs in SQLite itself.
void ReadKeysRaw(benchmark::State& state, bool all_columns) {
  long count = 0;
  // With one column only result column 1 is copied. That is the first field, where the import put
  // the access key.
  const int columns = all_columns ? static_cast<int>(Decl().fields.size()) : 1;
  for (auto _ : state) {
    sqlite3* db = RawOpen(Path("raw.tps"));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db,
                       ("SELECT " + tables::SelectList(Decl()) + " FROM records ORDER BY _rec").c_str(),
                       -1, &select, nullptr);
    // The count is reset on each pass, so the check after the loop sees the last pass only.
    count = 0;
    std::vector<std::string> values(columns);
    // Result column 0 is skipped: the copy loop reads from column c + 1.
    while (sqlite3_step(select) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        values[c].assign(reinterpret_cast<const char*>(sqlite3_column_text(select, c + 1)),
                         sqlite3_column_bytes(select, c + 1));
      }
      ++count;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    benchmark::DoNotOptimize(values);
  }
  // A read that stops early is reported as an error instead of as a short time.
  if (count != S().records) state.SkipWithError("not every record was read");
  PeakRss(state);
}

void BM_ReadKeys_Raw(benchmark::State& state) { ReadKeysRaw(state, false); }
void BM_ReadRecords_Raw(benchmark::State& state) { ReadKeysRaw(state, true); }

// The key that the duplicate sweep reads, as chosen by the dictionary's ChaveVarredura.
const tables::KeyDecl& SweepKey() { return *dictionary::ChaveVarredura(Decl()); }

// The same statement ReadKey steps: record number and key components in key
// order, texts copied out.
void BM_ReadKey_Raw(benchmark::State& state) {
  long count = 0;
  const int components = static_cast<int>(SweepKey().components.size());
  for (auto _ : state) {
    sqlite3* db = RawOpen(Path("raw.tps"));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, tables::KeyValuesSql(Decl(), SweepKey()).c_str(), -1, &select, nullptr);
    count = 0;
    sqlite3_int64 number = 0;
    std::vector<std::string> values(components);
    while (sqlite3_step(select) == SQLITE_ROW) {
      // Column 0 is the record number, and the key's components follow from column 1.
      number = sqlite3_column_int64(select, 0);
      for (int c = 0; c < components; ++c) {
        values[c].assign(reinterpret_cast<const char*>(sqlite3_column_text(select, c + 1)),
                         sqlite3_column_bytes(select, c + 1));
      }
      ++count;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    // Keeps the compiler from dropping the copies as unused work.
    benchmark::DoNotOptimize(number);
    benchmark::DoNotOptimize(values);
  }
  if (count != S().records) state.SkipWithError("not every record was read");
  PeakRss(state);
}

// read, written and unreadable are never reset, so they add up over iterations. main runs each
// step only once.
void BM_Salvage_Raw(benchmark::State& state) {
  long read = 0, written = 0, unreadable = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string target = Path("raw-salvaged.tps");
    if (!CreateEmpty(target, true)) return state.SkipWithError("create failed");
    state.ResumeTiming();
    sqlite3* origin = RawOpen(Path("raw-damaged.tps"));
    sqlite3* db = RawOpen(target);
    sqlite3_stmt* last = nullptr;
    // If this query returns no row, highest stays 0 and no record is copied.
    sqlite3_prepare_v2(origin, "SELECT max(_rec) FROM records", -1, &last, nullptr);
    sqlite3_int64 highest = 0;
    if (sqlite3_step(last) == SQLITE_ROW) highest = sqlite3_column_int64(last, 0);
    sqlite3_finalize(last);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(origin,
                       ("SELECT " + tables::SelectList(Decl()) + " FROM records WHERE _rec = ?1").c_str(),
                       -1, &select, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, tables::InsertSql(Decl()).c_str(), -1, &insert, nullptr);
    const int columns = static_cast<int>(Decl().fields.size());
    if (!RawExec(db, "BEGIN IMMEDIATE", state)) return;
    for (sqlite3_int64 n = 1; n <= highest; ++n) {
      sqlite3_bind_int64(select, 1, n);
      // SQLITE_DONE means no record has this number. Any result other than a row or done is
      // counted as unreadable, and the loop moves on to the next number.
      const int rc = sqlite3_step(select);
      if (rc == SQLITE_ROW) {
        ++read;
        for (int c = 0; c < columns; ++c) {
          // Each column value is copied straight from the source row to the insert, in the same
          // order as SelectList.
          sqlite3_bind_value(insert, c + 1, sqlite3_column_value(select, c + 1));
        }
        const bool added = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        // The transaction is committed every 10,000 added records. With 20,000 records it commits
        // at 10,000 and 20,000, and the final COMMIT then closes an empty transaction.
        if (added && ++written % 10000 == 0) RawExec(db, "COMMIT; BEGIN IMMEDIATE", state);
      } else if (rc != SQLITE_DONE) {
        ++unreadable;
      }
      // Reset clears the step's result, including an error, before the next number is bound.
      sqlite3_reset(select);
    }
    if (!RawExec(db, "COMMIT", state)) return;
    sqlite3_finalize(select);
    sqlite3_finalize(insert);
    sqlite3_close(origin);
    sqlite3_close(db);
  }
  state.counters["read"] = static_cast<double>(read);
  state.counters["written"] = static_cast<double>(written);
  // The loss is measured against the number of records imported, not against highest.
  state.counters["lost"] = static_cast<double>(S().records - written);
  state.counters["unreadable"] = static_cast<double>(unreadable);
  PeakRss(state);
}

// --- ours ------------------------------------------------------------------

void BM_Import_Ours(benchmark::State& state) {
  const std::string path = Path("ours.tps");
  for (auto _ : state) {
    state.PauseTiming();
    // As on the raw side, creating the file is not timed.
    if (!CreateEmpty(path, false)) return state.SkipWithError("create failed");
    state.ResumeTiming();
    tables::Table table;
    table.Point(Decl(), path);
    // DropKeys marks the load without keys (the file has none yet).
    if (!table.Open(tables::OpenMode::kExclusive) || !table.BeginTransaction() ||
        !table.DropKeys()) {
      return state.SkipWithError(table.error().driver_text.c_str());
    }
    for (long n = 1; n <= S().records; ++n) {
      // The pool record is changed in place: field 0 is overwritten with each new key before Add.
      tables::Record& record = S().pool[n % kPool];
      if (!record.SetTextAt(0, KeyOf(n)) || !table.Add(record)) {
        return state.SkipWithError(table.error().driver_text.c_str());
      }
    }
    // Commit ends the one transaction that holds every added record.
    if (!table.Commit()) return state.SkipWithError(table.error().driver_text.c_str());
  }
  state.counters["records"] = static_cast<double>(S().records);
  PeakRss(state);
}

void BM_BuildKeys_Ours(benchmark::State& state) {
  for (auto _ : state) {
    tables::Table table;
    table.Point(Decl(), Path("ours.tps"));
    // Opening the table and sending the option are timed along with the key build.
    if (!table.Open(tables::OpenMode::kExclusive) || !table.Send("FULLBUILD=on") ||
        !table.BuildKeys()) {
      return state.SkipWithError(table.error().driver_text.c_str());
    }
  }
  PeakRss(state);
}

void BM_ReadKeys_Ours(benchmark::State& state) {
  long count = 0;
  for (auto _ : state) {
    tables::Table table;
    table.Point(Decl(), Path("ours.tps"));
    // SetOrder without an argument is followed by Next, which reads records one after another into
    // the same Record.
    if (!table.Open(tables::OpenMode::kExclusive) || !table.SetOrder()) {
      return state.SkipWithError(table.error().driver_text.c_str());
    }
    tables::Record record(Decl());
    std::string key;
    count = 0;
    while (table.Next(&record)) {
      // Only the access key field is taken from each whole record that is read.
      key = record.Clipped("NFE:CHAVEACESSO");
      ++count;
    }
    benchmark::DoNotOptimize(key);
  }
  if (count != S().records) state.SkipWithError("not every record was read");
  PeakRss(state);
}

void BM_ReadKey_Ours(benchmark::State& state) {
  long count = 0;
  for (auto _ : state) {
    tables::Table table;
    table.Point(Decl(), Path("ours.tps"));
    if (!table.Open(tables::OpenMode::kExclusive)) {
      return state.SkipWithError(table.error().driver_text.c_str());
    }
    count = 0;
    std::int64_t number = 0;
    // The callback returns true to keep reading, so every entry of the sweep key is counted.
    if (!table.ReadKey(SweepKey().name, [&](const tables::Table::KeyEntry& entry) {
          number = entry.record_number;
          ++count;
          return true;
        })) {
      return state.SkipWithError(table.error().driver_text.c_str());
    }
    benchmark::DoNotOptimize(number);
  }
  if (count != S().records) state.SkipWithError("not every record was read");
  PeakRss(state);
}

void BM_Salvage_Ours(benchmark::State& state) {
  tables::SalvageResult result;
  for (auto _ : state) {
    state.PauseTiming();
    // The example file with keys is the damaged file's name plus ".tpe", and it is created fresh,
    // untimed, before each salvage.
    const std::string example = Path("ours-damaged.tps.tpe");
    if (!CreateEmpty(example, true)) return state.SkipWithError("create failed");
    state.ResumeTiming();
    tables::SalvageOptions options;
    const std::string password = tables::CurrentOwnerPassword();
    options.origin = {Path("ours-damaged.tps"), password};
    options.destination = {Path("ours-salvaged.tps"), password};
    // Origin, destination and example all use the same owner password as the files created above.
    options.example = {example, password};
    options.find_declaration = dictionary::ProcuraRotulo;
    // Only the last iteration's result is kept for the counters after the loop.
    result = tables::Salvage(options, platform::DefaultFileSystem());
    if (!result.ok()) {
      // The message joins the failure code as a number, the driver's text and the status text.
      const std::string error = "salvage failed (" +
                                std::to_string(static_cast<int>(result.failure)) + "): " +
                                result.error.driver_text + result.status.text();
      return state.SkipWithError(error.c_str());
    }
  }
  state.counters["read"] = static_cast<double>(result.read);
  state.counters["written"] = static_cast<double>(result.written);
  state.counters["lost"] = static_cast<double>(S().records - result.written);
  state.counters["unreadable"] = static_cast<double>(result.unreadable);
  PeakRss(state);
}

// Copies a file and flips bytes in the middle of one page.
void Damage(benchmark::State& state, const std::string& from, const std::string& to) {
  (void)platform::CopyFile(from, to, true, platform::DefaultFileSystem());
  // Opened for update so the bytes are overwritten inside the copy.
  FILE* file = std::fopen(to.c_str(), "r+b");
  if (file == nullptr) return state.SkipWithError("cannot damage the copy");
  // The damage covers bytes 300 to 1299 of the chosen page. It stays inside that page as long as
  // kPageSize is at least 1300.
  std::fseek(file, static_cast<long>(S().damaged_page * kPageSize + 300), SEEK_SET);
  std::vector<char> bytes(1000);
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::fclose(file);
    return state.SkipWithError("cannot read the page");
  }
  // Every byte is XORed with the same value, so each one is changed.
  for (char& c : bytes) c ^= 0x5A;
  // fread moved the file position forward 1000 bytes, so the position is set back before writing.
  std::fseek(file, static_cast<long>(S().damaged_page * kPageSize + 300), SEEK_SET);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void BM_Damage(benchmark::State& state) {
  for (auto _ : state) {
    platform::FileInfo info;
    if (!platform::GetFileInfo(Path("ours.tps"), &info).ok()) return state.SkipWithError("no file");
    // Integer division picks the middle page: a file of 101 pages gives page 50. The same page
    // number is then damaged in the raw copy.
    S().damaged_page = info.size / kPageSize / 2;
    Damage(state, Path("ours.tps"), Path("ours-damaged.tps"));
    Damage(state, Path("raw.tps"), Path("raw-damaged.tps"));
    state.counters["file_mib"] = static_cast<double>(info.size) / (1024.0 * 1024.0);
  }
}

// Leaves both files without keys, for reading a key that is not built.
void BM_DropKeys(benchmark::State& state) {
  // Both files lose their indexes here. The read_key_unbuilt steps then run BM_ReadKey_Raw and
  // BM_ReadKey_Ours again on these files.
  for (auto _ : state) {
    tables::Table table;
    table.Point(Decl(), Path("ours.tps"));
    if (!table.Open(tables::OpenMode::kExclusive) || !table.DropKeys()) {
      return state.SkipWithError(table.error().driver_text.c_str());
    }
    sqlite3* db = RawOpen(Path("raw.tps"));
    std::string sql = "BEGIN IMMEDIATE;";
    for (const tables::KeyDecl& key : Decl().keys) {
      sql += " DROP INDEX IF EXISTS " + tables::QuoteIdentifier(key.name) + ";";
    }
    const bool dropped = RawExec(db, sql + " COMMIT;", state);
    sqlite3_close(db);
    // The loop stops if the raw drop failed; RawExec has already marked the error.
    if (!dropped) return;
  }
}

bool Prepare() {
  Setup& s = S();
  // std::atol gives 0 for text that is not a number. That run adds no records, and the counts are
  // then checked against 0.
  if (const char* records = std::getenv("TABLES_BENCH_RECORDS")) s.records = std::atol(records);
  if (const char* folder = std::getenv("TABLES_BENCH_FOLDER")) {
    s.folder = folder;
  } else {
    std::string pattern = platform::TempDirectory() + "/tables-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place. If it fails, main stops before running any benchmark.
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    s.folder = pattern;
    s.remove_folder = true;
  }
  // The generator is built from the same constant on every run.
  tpsfix::GeradorDocumentos generator(20261212);
  for (int p = 0; p < kPool; ++p) {
    const tpsfix::Documento doc = generator.Novo(2026, 12, p + 1);
    tables::Record record(Decl());
    if (!tpsfix::GeradorDocumentos::PreencheNFe(doc, &record)) return false;
    std::vector<std::variant<std::int64_t, double, std::string>> values;
    // Each value is converted to the same kind the record holds: integer-like types become int64
    // and reals become double. Strings are taken through Clipped, and any other type as text.
    for (std::size_t i = 0; i < Decl().fields.size(); ++i) {
      switch (Decl().fields[i].type) {
        case tables::FieldType::kByte:
        case tables::FieldType::kLong:
        case tables::FieldType::kDate:
        case tables::FieldType::kTime:
          values.emplace_back(record.IntegerAt(static_cast<int>(i)));
          break;
        case tables::FieldType::kReal:
          values.emplace_back(record.RealAt(static_cast<int>(i)));
          break;
        case tables::FieldType::kString:
          values.emplace_back(record.Clipped(Decl().fields[i].name));
          break;
        default:
          values.emplace_back(record.TextAt(static_cast<int>(i)));
      }
    }
    s.pool.push_back(record);
    s.raw_pool.push_back(std::move(values));
    // Characters 25–34 of the generated key are dropped. KeyOf replaces them with the record's
    // 9-digit number and "1".
    s.key_prefix.push_back(doc.chave.substr(0, 25));
    s.key_code.push_back(doc.chave.substr(35, 8));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!Prepare()) {
    std::fprintf(stderr, "tables_bench: cannot prepare the folder or the documents\n");
    return 1;
  }
  std::printf("tables_bench: %ld records of NFe in %s\n", S().records, S().folder.c_str());
  // Registered in the order they must run: each step works on the last one's file.
  for (auto [name, function] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"import/raw", BM_Import_Raw},
           {"import/ours", BM_Import_Ours},
           {"build_keys/raw", BM_BuildKeys_Raw},
           {"build_keys/ours", BM_BuildKeys_Ours},
           {"read_keys/raw", BM_ReadKeys_Raw},
           {"read_keys/ours", BM_ReadKeys_Ours},
           {"read_keys/raw_all_columns", BM_ReadRecords_Raw},
           {"read_key/raw", BM_ReadKey_Raw},
           {"read_key/ours", BM_ReadKey_Ours},
           {"damage_one_page", BM_Damage},
           {"salvage/raw", BM_Salvage_Raw},
           {"salvage/ours", BM_Salvage_Ours},
           {"drop_keys", BM_DropKeys},
           {"read_key_unbuilt/raw", BM_ReadKey_Raw},
           {"read_key_unbuilt/ours", BM_ReadKey_Ours}}) {
    // One iteration is needed because each step changes the files that the next steps use.
    // UseRealTime measures wall time, so time spent waiting on disk is counted.
    benchmark::RegisterBenchmark(name, function)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  // Initialize runs after Prepare, so the environment variables have been read before any
  // command-line flags. A --benchmark_filter that skips a step leaves the later steps without the
  // file they expect.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // FTW_DEPTH visits a folder's contents before the folder itself, so remove meets only empty
  // folders. FTW_PHYS does not follow symbolic links, and 16 caps the file descriptors nftw may
  // hold open.
  if (S().remove_folder) {
    ::nftw(S().folder.c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
      return ::remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
  }
  return 0;
}
