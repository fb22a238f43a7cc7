// Host programs started by the tests: stdin from /dev/null, stdout and stderr together in a
// file, waited for with a bound (on the process itself, without sleeping) and stopped at the
// end when they still run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace w9x::test {

// What a started program's environment holds.
struct Environment {
  std::vector<std::string> set;    // NAME=VALUE, replacing what the test runs with
  std::vector<std::string> unset;  // NAME
  bool inherit = true;             // false: nothing but `set`
};

class Process {
 public:
  // Starts program (found on PATH when it has no folder) with args; argv0 replaces the
  // program's path as the first argument when given. Throws w9x::Error when it cannot start.
  Process(const std::filesystem::path &program, const std::vector<std::string> &args, const Environment &env = {},
          const std::string &argv0 = "");
  ~Process();
  Process(const Process &) = delete;
  Process &operator=(const Process &) = delete;

  pid_t Pid() const { return pid_; }
  // The exit status (128 + signal when killed), or nullopt when it still runs after timeout.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  bool Running();
  // Ends it when it still runs: TERM, then KILL when it does not end within a bound.
  void Stop();
  // Ends it at once (KILL) when it still runs, and reaps it.
  void Kill();
  // What it wrote so far.
  std::string Output() const;

 private:
  bool Reap(bool block);

  pid_t pid_ = 0;
  int pidfd_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_;
};

// Runs a program to its end (bounded; stopped when it does not end in time).
struct Result {
  int status = -1;  // as Process::Wait; -1 when it did not end in time
  std::string output;
};
Result Run(const std::filesystem::path &program, const std::vector<std::string> &args, const Environment &env = {},
           std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace w9x::test
