// A readable copy of a table file whose first page, or other pages of its
// schema or of the layout it stores, are damaged, for the salvage.
//
// Every page of a protected file is encrypted under a key derived from the
// owner password and the salt at the start of the first page, and checked
// with its own number: a damaged page does not decrypt, and when it is the
// first page (or a page of the schema) the engine opens nothing at all,
// although the pages holding records are intact. The pages of the schema
// and of the layout are the same in every file of a declaration, as made
// empty. So a new empty file of the same declaration is made under the same
// key and salt, and its pages take the place of the damaged file's in a
// copy: the copy opens with the owner password, and its records' pages are
// the damaged file's own. The roots of the empty file's records and keys are
// never taken: where the damaged file's keys were built after its records,
// its records stand there. The first page's header is made to count every
// page of the file, and to list no free pages (that list is lost).
#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "tables/declaration.h"

namespace tables {

enum class ReplacedPages {
  kFirstPage,        // only the first page
  kSchemaAndLayout,  // every page of the empty file but the roots of its records and keys
};

// Writes at copy the bytes of origin with the pages `what` names taken from
// a new empty file of decl under origin's key (password + origin's salt).
// False with *why when the origin cannot be read, holds less than two pages,
// or the empty file cannot be made. *replaced is the highest page number
// taken from the empty file. With first_pages, the copy holds only the
// origin's first pages up to that many (a probe need not copy a large file).
bool MakeReadableCopy(const TableDecl& decl, const std::string& origin, const std::string& password,
                      const std::string& copy, ReplacedPages what, platform::FileSystem& fs,
                      std::int64_t* replaced, std::string* why, std::int64_t first_pages = 0);

// Whether most pages of a table file that does not open decrypt with
// password: a file damaged where its opening reads, not a file of another
// password. Looks at up to 32 of its pages beyond those of its schema and
// layout; false when none can be looked at.
bool MostPagesDecrypt(const TableDecl& decl, const std::string& path, const std::string& password,
                      platform::FileSystem& fs);

}  // namespace tables
