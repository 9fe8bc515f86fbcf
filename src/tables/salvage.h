// Salvage of a damaged table file: every record that can still be read is
// copied into a new file shaped after an example file, and what was lost is
// counted. The table tool's repair command calls it; the texts shown to
// people are the caller's, made from the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"
#include "tables/declaration.h"
#include "tables/table_error.h"

namespace tables {

// A table file and the owner password it is opened or created with.
struct SalvageFile {
  std::string path;
  std::string password;  // not used for a table without protection
};

struct SalvageOptions {
  SalvageFile origin;       // the damaged file; never written to
  SalvageFile destination;  // the new file; its name only ever holds a whole file
  SalvageFile example;      // a file of the table (empty), naming its declaration
  // The declaration of a label a file stores (the catalogue's lookup);
  // nullptr for a label it does not know.
  std::function<const TableDecl*(std::string_view label)> find_declaration;
};

// Why a salvage failed. The fields of SalvageResult named after each are set.
enum class SalvageFailure {
  kNone,
  kExampleUnreadable,          // error: the example's stored label could not be read
  kExampleUnknown,             // label: the example is of a table find_declaration does not know
  kExampleDoesNotOpen,         // error: the example does not open with that declaration
  kDestinationIsInput,         // the destination is the origin or the example
  kDestinationInUse,           // another program has the destination open
  kDestinationNotReserved,     // status: the destination's lock could not be taken
  kOriginDoesNotOpen,          // error
  kOriginNotCopied,            // status: an origin left inside a transaction could not be copied
  kOriginCopyDoesNotOpen,      // origin_error: the origin's own; error: its copy's
  kDestinationNotCreated,      // error
  kOriginUnreadable,           // error: not even its first page could be read
  kOriginReadStopped,          // error, at last_number: a failure that is not damage
  kDestinationNotWritten,      // error
  kNothingReadable,            // not one record could be read from a damaged origin
  kKeysNotBuilt,               // error
  kOldJournalNotRemoved,       // status: the destination's stale journal stayed
  kDestinationNotPlaced,       // status: the new file could not take the destination's name
};

struct SalvageResult {
  const TableDecl* declaration = nullptr;  // named by the example file's label
  std::int64_t last_number = 0;            // highest record number looked at
  // Highest record number the file still tells: its last record's, else the
  // highest a key or a record read gives (0: none).
  std::int64_t highest_number = 0;
  std::int64_t read = 0;      // records read from the origin
  std::int64_t written = 0;   // records written to the destination
  std::int64_t repeated = 0;  // read, left out: they repeat a unique key already written
  // Record numbers on damaged pages up to highest_number: records lost (or,
  // where a number was never used, counted as if).
  std::int64_t unreadable = 0;
  // The damage reaches beyond highest_number, so how many records it took
  // cannot be known: unreadable is only the part that is known.
  bool loss_uncertain = false;
  std::int64_t pages = 0;          // pages the origin's header counts
  std::int64_t pages_present = 0;  // pages the origin file holds (fewer when cut short)

  SalvageFailure failure = SalvageFailure::kNone;
  TableError error;          // the engine's error behind the failure
  TableError origin_error;   // kOriginCopyDoesNotOpen: why the origin itself did not open
  platform::Status status;   // a file operation's failure
  std::string label;         // kExampleUnknown: the label the example stores
  std::string destination;   // the destination's full path, as the failures name it

  bool ok() const { return failure == SalvageFailure::kNone; }
  std::int64_t lost() const { return repeated + unreadable; }
};

// Writes into options.destination every record of options.origin that can
// be read; see the algorithm in salvage.cc. The result tells what was read,
// written and lost, and on failure why: no destination could be written, the
// destination is open in another program, or not one record could be read
// from a damaged origin (the counts then tell what was lost). The origin is
// never written to, and a failed salvage leaves no destination behind (an
// earlier file of that name stays as it was).
[[nodiscard]] SalvageResult Salvage(const SalvageOptions& options, platform::FileSystem& fs);

}  // namespace tables
