// Bounded waits on a condition that another process brings about (a file it writes, a window
// it shows): the condition is looked at again every step until it holds or the time is up.
#pragma once

#include <chrono>
#include <functional>

namespace w9x::test {

// True when the condition held within the time.
bool WaitUntil(const std::function<bool()> &condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds step = std::chrono::milliseconds(2));
inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 10000) {
  return WaitUntil(condition, std::chrono::milliseconds(timeoutMs));
}

}  // namespace w9x::test
