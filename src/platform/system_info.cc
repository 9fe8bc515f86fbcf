/*
 * Draws integers from one Mersenne Twister, seeded once per process and shared by all callers
 * under a mutex.
 */
#include "platform/system_info.h"

#include <mutex>
#include <random>
#include <utility>

namespace platform {

int RandomInt(int low, int high) {
  // Reversed bounds are swapped, so RandomInt(9, 2) draws from [2, 9].
  if (low > high) std::swap(low, high);
  static std::mutex mutex;
  static std::mt19937 generator{std::random_device{}()};
  std::lock_guard<std::mutex> guard(mutex);
  return std::uniform_int_distribution<int>(low, high)(generator);
}

}  // namespace platform
