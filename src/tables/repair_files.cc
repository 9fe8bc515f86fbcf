/*
 * Puts a table back under its name after a repair was killed between its two renames. The repaired
 * copy takes the name when its stored label maps to a declaration, it opens read-only with that
 * declaration and it passes the integrity check; otherwise the highest-numbered saved copy takes
 * the name. FinishInterruptedRepairs finds the tables to check by listing a folder for repaired
 * copies and dropping the suffix from each name.
 */
#include "tables/repair_files.h"

#include <cstdio>

#include "tables/file_label.h"
#include "tables/table.h"

namespace tables {
namespace {

// Whether the repaired copy is a whole table of the layout it stores.
bool IsWholeTable(const std::string& path, const std::string& password,
                  const FindDeclaration& find_declaration) {
  std::string label;
  TableError error;
  // A label that cannot be read counts as not whole, so the caller falls back to the newest saved
  // copy.
  if (!ReadFileLabel(path, password, &label, &error)) return false;
  const TableDecl* decl = find_declaration ? find_declaration(label) : nullptr;
  if (decl == nullptr) return false;
  Table table;
  table.Point(*decl, path);
  table.SetPassword(decl->PasswordFor(password));
  return table.Open(OpenMode::kSharedReadOnly) && table.CheckIntegrity();
}

}  // namespace

std::string SavedCopyName(const std::string& table, int number) {
  char digits[16];
  // "%03d" pads to three digits but never cuts: 7 gives "t.007", 1234 gives "t.1234"; 16 bytes
  // hold any int.
  std::snprintf(digits, sizeof digits, "%03d", number);
  return table + "." + digits;
}

std::string NewestSavedCopy(const std::string& table) {
  // Saved copies are taken in order, the first free number each time.
  std::string newest;
  for (int n = 1; n <= kHighestSavedCopy; ++n) {
    const std::string name = SavedCopyName(table, n);
    // The scan stops at the first gap: with .001 and .002 present and .003 missing, .004 is never
    // looked at and .002 is returned.
    if (!platform::PathExists(name)) break;
    newest = name;
  }
  return newest;
}

RepairRecoveryResult FinishInterruptedRepair(const std::string& table, const std::string& password,
                                             const FindDeclaration& find_declaration,
                                             platform::FileSystem& fs) {
  RepairRecoveryResult result;
  result.table = table;
  const std::string repaired = table + kRepairedSuffix;
  // When the table already has its name or there is no repaired copy, the result keeps
  // kNothingToDo and an empty from.
  if (platform::PathExists(table) || !platform::IsRegularFile(repaired)) return result;
  // The repaired copy was checked whole before the table left its name; a
  // copy that is not whole now was never put in place by any repair.
  if (IsWholeTable(repaired, password, find_declaration)) {
    result.from = repaired;
    result.outcome = RepairRecovery::kFinished;
  } else {
    result.from = NewestSavedCopy(table);
    // With neither a whole repaired copy nor a saved copy, nothing is renamed and the outcome
    // stays kNothingToDo.
    if (result.from.empty()) return result;
    result.outcome = RepairRecovery::kUndone;
  }
  result.status = platform::RenameFile(result.from, table, fs);
  // from still names the file that was to take the table's name.
  if (!result.status.ok()) result.outcome = RepairRecovery::kFailed;
  return result;
}

std::vector<RepairRecoveryResult> FinishInterruptedRepairs(const std::string& folder,
                                                           const std::string& password,
                                                           const FindDeclaration& find_declaration,
                                                           platform::FileSystem& fs) {
  std::vector<RepairRecoveryResult> results;
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDirectory(folder, std::string("*") + kRepairedSuffix,
                               platform::ListWhat::kFilesOnly, &entries)
           .ok()) {
    // A folder that cannot be listed gives an empty result, the same as one without repaired
    // copies.
    return results;
  }
  const std::size_t suffix = std::string_view(kRepairedSuffix).size();
  for (const platform::DirEntry& entry : entries) {
    // A name that is only the suffix would give an empty table name, so it is skipped.
    if (entry.name.size() <= suffix) continue;
    const std::string table =
        platform::JoinPath(folder, entry.name.substr(0, entry.name.size() - suffix));
    RepairRecoveryResult result = FinishInterruptedRepair(table, password, find_declaration, fs);
    if (result.outcome != RepairRecovery::kNothingToDo) results.push_back(std::move(result));
  }
  return results;
}

}  // namespace tables
