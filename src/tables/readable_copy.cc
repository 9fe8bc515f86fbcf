#include "tables/readable_copy.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "tables/cipher_settings.h"
#include "tables/table.h"
#include "tables/work_files.h"

namespace tables {
namespace {

// Suffix, after the copy's name, of the empty file the pages come from.
constexpr char kEmptyFileSuffix[] = ".vazia";
// Suffix of the copy a decryption probe makes beside a file.
constexpr char kProbeSuffix[] = ".prova";
// Pages a probe looks at.
constexpr std::int64_t kProbedPages = 32;

void PutBigEndian(std::string* page, std::size_t at, std::uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    (*page)[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
}

// The empty file's bytes, with its first page's header counting pages pages
// and no free page; *roots are the first pages of its records and keys,
// which hold nothing but stand where the damaged file may hold records.
bool EmptyFileBytes(const TableDecl& decl, const std::string& path, const std::string& key,
                    std::int64_t pages, platform::FileSystem& fs, std::string* bytes,
                    std::vector<std::int64_t>* roots, std::string* why) {
  RemoveWorkFile(path, fs);
  Table empty(fs);
  empty.Point(decl, path);
  empty.SetPassword(key);
  std::string first;
  std::int64_t records_root = 0;
  bool ok = empty.Create(/*with_keys=*/true) && empty.Open(OpenMode::kExclusive) &&
            empty.RecordsRootPage(&records_root) && empty.IndexRootPages(roots) &&
            empty.ReadPage(1, &first);
  roots->push_back(records_root);
  if (ok && first.size() >= 100) {
    PutBigEndian(&first, 28, static_cast<std::uint32_t>(pages));  // pages in the file
    PutBigEndian(&first, 32, 0);                                  // first free-list page
    PutBigEndian(&first, 36, 0);                                  // free pages
    ok = empty.WritePage(1, first);
  }
  if (!ok) *why = "an empty file of " + decl.label + ": " + empty.error().driver_text;
  empty.Close();
  if (ok) {
    const platform::Status read = platform::ReadFile(path, bytes);
    ok = read.ok();
    if (!ok) *why = read.ToString();
  }
  RemoveWorkFile(path, fs);
  return ok;
}

}  // namespace

bool MakeReadableCopy(const TableDecl& decl, const std::string& origin, const std::string& password,
                      const std::string& copy, ReplacedPages what, platform::FileSystem& fs,
                      std::int64_t* replaced, std::string* why, std::int64_t first_pages) {
  *replaced = 0;
  platform::FileInfo info;
  platform::Status status = platform::GetFileInfo(origin, &info);
  if (!status.ok()) {
    *why = status.ToString();
    return false;
  }
  std::int64_t pages = static_cast<std::int64_t>(info.size) / kPageSize;
  if (first_pages > 0) pages = std::min(pages, first_pages);
  if (pages < 2) {
    *why = "the file holds less than two pages";
    return false;
  }
  std::string key;
  const std::string own_password = decl.PasswordFor(password);
  if (!own_password.empty()) {
    std::string salt(kSaltBytes, '\0');
    std::ifstream in(origin, std::ios::binary);
    if (!in.read(salt.data(), kSaltBytes)) {
      *why = "the file's salt cannot be read";
      return false;
    }
    key = RawKeyFor(own_password, salt);
    if (key.empty()) {
      *why = "the file's key cannot be derived";
      return false;
    }
  }
  std::string empty;
  std::vector<std::int64_t> roots;
  if (!EmptyFileBytes(decl, copy + kEmptyFileSuffix, key, pages, fs, &empty, &roots, why)) {
    return false;
  }
  if (first_pages > 0) {
    // The first pages only, read and written in one piece.
    std::string head(static_cast<std::size_t>(pages * kPageSize), '\0');
    std::ifstream in(origin, std::ios::binary);
    if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) {
      *why = "the file's first pages cannot be read";
      return false;
    }
    RemoveWorkFile(copy, fs);
    status = platform::WriteFile(copy, head);
  } else {
    status = platform::CopyFile(origin, copy, /*overwrite=*/true, fs);
    if (status.ok()) status = platform::ClearReadOnly(copy);
  }
  if (!status.ok()) {
    *why = status.ToString();
    return false;
  }
  const std::int64_t empty_pages = static_cast<std::int64_t>(empty.size()) / kPageSize;
  const std::int64_t last = what == ReplacedPages::kFirstPage ? 1 : std::min(empty_pages, pages);
  std::fstream out(copy, std::ios::binary | std::ios::in | std::ios::out);
  for (std::int64_t page = 1; out && page <= last; ++page) {
    if (std::find(roots.begin(), roots.end(), page) != roots.end()) continue;
    out.seekp(static_cast<std::streamoff>((page - 1) * kPageSize));
    out.write(empty.data() + (page - 1) * kPageSize, kPageSize);
    *replaced = page;
  }
  out.close();
  if (!out) {
    *why = "the copy " + copy + " cannot be written";
    return false;
  }
  return true;
}

bool MostPagesDecrypt(const TableDecl& decl, const std::string& path, const std::string& password,
                      platform::FileSystem& fs) {
  RemoveLeftoverWorkFiles(path, kProbeSuffix, fs);
  const std::string copy = WorkFileName(path, kProbeSuffix);
  std::int64_t replaced = 0;
  std::string why;
  std::int64_t looked = 0;
  std::int64_t decrypted = 0;
  // The empty file's pages and as many again are enough to look at.
  constexpr std::int64_t kProbeCopyPages = 256;
  if (MakeReadableCopy(decl, path, password, copy, ReplacedPages::kSchemaAndLayout, fs, &replaced,
                       &why, kProbeCopyPages)) {
    Table table(fs);
    table.Point(decl, copy);
    table.SetPassword(decl.PasswordFor(password));
    std::int64_t pages = 0;
    std::int64_t page_bytes = 0;
    if (table.OpenForSalvage() && table.PageCount(&pages, &page_bytes)) {
      std::string bytes;
      for (std::int64_t page = replaced + 1; page <= pages && looked < kProbedPages; ++page) {
        ++looked;
        // A page that fails is read in a new transaction.
        if (table.ReadPage(page, &bytes)) {
          ++decrypted;
        } else {
          table.Abandon();
          table.Point(decl, copy);
          table.SetPassword(decl.PasswordFor(password));
          if (!table.OpenForSalvage()) break;
        }
      }
    }
    table.Close();
  }
  RemoveWorkFile(copy, fs);
  return looked > 0 && decrypted * 2 > looked;
}

}  // namespace tables
