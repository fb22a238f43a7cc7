// Host processes for the desktop tests: started with a chosen environment, their output
// kept in a file, waited for with a bound.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace desktoptest {

struct Environment {
  std::vector<std::string> set;    // NAME=VALUE, replacing what the test runs with
  std::vector<std::string> unset;  // NAME
};

class Process {
 public:
  // Starts program with args; stdout and stderr go to one file. Throws when it cannot start.
  Process(const std::filesystem::path &program, const std::vector<std::string> &args, const Environment &env = {});
  ~Process();
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;

  pid_t Pid() const { return pid_; }
  // The exit status (128 + signal when killed), or nullopt when it still runs after timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  // Ends it (TERM, then KILL after a moment) when it still runs.
  void Stop();
  std::string Output() const;

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
  std::filesystem::path out_;
};

// Runs a program to its end (bounded); status and output.
struct Result {
  int status = -1;
  std::string output;
};
Result RunToEnd(const std::filesystem::path &program, const std::vector<std::string> &args, const Environment &env,
                std::chrono::milliseconds timeout);

// Polls until done() holds or the time is up; true when it held.
template <class F>
bool PollUntil(F done, std::chrono::milliseconds timeout, std::chrono::milliseconds step = std::chrono::milliseconds(40)) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(step);
  }
}

}  // namespace desktoptest
