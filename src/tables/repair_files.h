// The files a table's repair leaves beside the table: the empty example the
// table tool shapes the new file after, the repaired copy it writes, and the
// numbered saved copies of damaged originals.
//
// A repair puts the repaired copy in the table's place with two renames: the
// table to its next saved copy, then the repaired copy (checked whole
// beforehand) to the table's name. A run killed between the two leaves no
// file under the table's name, a sound repaired copy and the saved copy.
// Whoever is about to look at a table, or at the tables of a folder, first
// calls FinishInterruptedRepair(s), which puts a table back under its name.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"
#include "tables/declaration.h"

namespace tables {

inline constexpr char kExampleSuffix[] = ".tpe";
inline constexpr char kRepairedSuffix[] = ".tpr";
// Saved copies are numbered from 1 up to this.
inline constexpr int kHighestSavedCopy = 999999;

// table + "." + the number, three digits with leading zeros below 1000.
std::string SavedCopyName(const std::string& table, int number);
// The saved copy of table with the highest number; "" when there is none.
std::string NewestSavedCopy(const std::string& table);

enum class RepairRecovery {
  kNothingToDo,  // the table is under its name, or no repair of it was under way
  kFinished,     // the repaired copy took the table's name
  kUndone,       // the repaired copy was not whole: the newest saved copy went back
  kFailed,       // a rename failed: status says why; nothing was lost
};

struct RepairRecoveryResult {
  std::string table;  // the table's path
  RepairRecovery outcome = RepairRecovery::kNothingToDo;
  std::string from;        // the file that took the table's name
  platform::Status status;  // kFailed: the rename's failure
};

// The declaration of a label a file stores; nullptr for a label not known.
using FindDeclaration = std::function<const TableDecl*(std::string_view label)>;

// When table is missing and its repaired copy is there: the copy takes the
// table's name when it opens with its stored layout and reads whole (the
// repair was killed between its renames), else the newest saved copy goes
// back. password opens the repaired copy (a repair writes it with the
// current owner password).
RepairRecoveryResult FinishInterruptedRepair(const std::string& table, const std::string& password,
                                             const FindDeclaration& find_declaration,
                                             platform::FileSystem& fs);

// The same for every repaired copy in folder (any letter case of the
// suffix); only the tables that needed it are in the result.
std::vector<RepairRecoveryResult> FinishInterruptedRepairs(const std::string& folder,
                                                           const std::string& password,
                                                           const FindDeclaration& find_declaration,
                                                           platform::FileSystem& fs);

}  // namespace tables
