/*
 * Polls a condition, testing it before the clock: a zero timeout still checks once, and a
 * condition that already holds returns without sleeping.
 */
#include "testing/wait_until.h"

#include <thread>

namespace w9x::test {

bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace w9x::test
