// The size of an installation's database, as the subfolder warning shows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabwarden {

// Bytes of the "*.tps" files in folder + "dados", and for every year from
// 2000 to ano_atual whose folder exists under it, of its year folder and of
// its month folders "01" to "12".
std::uint64_t TamanhoBase(std::string_view pasta, int ano_atual);

}  // namespace tabwarden
