#include "tables/owner_password.h"

#include <array>
#include <string_view>

namespace tables {
namespace {

// Pieces are stored reversed and joined in a shuffled order; the result only
// uses letters, digits and '-', so it travels on command lines ("file?password")
// without quoting.
std::string Assemble(const std::array<std::string_view, 4>& pieces, const std::array<int, 4>& order) {
  std::string password;
  for (int index : order) {
    std::string_view piece = pieces[index];
    password.append(piece.rbegin(), piece.rend());
  }
  return password;
}

}  // namespace

std::string CurrentOwnerPassword() {
  static constexpr std::array<std::string_view, 4> kPieces = {"-2Wq", "7vKr", "x9Ht", "Lm4-"};
  return Assemble(kPieces, {1, 3, 2, 0});
}

std::string EarlierOwnerPassword() {
  static constexpr std::array<std::string_view, 4> kPieces = {"4nBc", "8eTs", "Gp1-", "-yZo"};
  return Assemble(kPieces, {2, 0, 3, 1});
}

}  // namespace tables
