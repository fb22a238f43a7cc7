/*
 * Starts a host program with posix_spawn, gathers its stdout and stderr in one temporary file and
 * watches it by polling waitpid. The first waitpid that returns the child also reaps it, so the
 * result is kept in status_, and Wait, Running and Stop go by that from then on. Destroying the
 * object ends a child that still runs and removes the file, so the output must be read before
 * that.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace desktoptest {

namespace {
std::string NameOf(const std::string &assignment) { return assignment.substr(0, assignment.find('=')); }
}  // namespace

Process::Process(const std::filesystem::path &program, const std::vector<std::string> &args, const Environment &env) {
  static std::atomic<int> serial{0};
  out_ = std::filesystem::temp_directory_path() /
         ("desktop-test-out-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> argp;
  for (auto &a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> envs;
  for (char **e = environ; *e; ++e) {
    std::string v = *e;
    bool drop = false;
    for (const auto &u : env.unset) drop |= NameOf(v) == u;
    // A name in set loses its inherited value: "DISPLAY=:99" drops "DISPLAY=:0" but keeps
    // "DISPLAYS=x". The set entries are added after this loop, so a name in both lists ends up
    // set.
    for (const auto &s : env.set) drop |= NameOf(v) == NameOf(s);
    if (!drop) envs.push_back(v);
  }
  envs.insert(envs.end(), env.set.begin(), env.set.end());
  std::vector<char *> envp;
  for (auto &e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Comes after the open of 1, so both streams share one file offset and do not overwrite each
  // other.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  int rc = posix_spawn(&pid_, argv[0].c_str(), &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) throw std::runtime_error("cannot start " + program.string());
}

Process::~Process() {
  Stop();
  std::error_code ec;
  std::filesystem::remove(out_, ec);
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  PollUntil(
      [&] {
        if (status_) return true;
        int st = 0;
        // A killed child maps above 128: SIGTERM, 15, gives 143.
        if (::waitpid(pid_, &st, WNOHANG) == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_.has_value();
      },
      timeout, std::chrono::milliseconds(20));
  return status_;
}

bool Process::Running() { return !Wait(std::chrono::milliseconds(0)); }

void Process::Stop() {
  // kill with pid 0 would signal the test's whole process group, and a reaped pid may already
  // belong to another process.
  if (!pid_ || status_) return;
  if (Running()) ::kill(pid_, SIGTERM);
  if (!Wait(std::chrono::seconds(3))) {
    ::kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(3));
  }
}

std::string Process::Output() const {
  std::ifstream in(out_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Result RunToEnd(const std::filesystem::path &program, const std::vector<std::string> &args, const Environment &env,
                std::chrono::milliseconds timeout) {
  Process p(program, args, env);
  Result r;
  auto st = p.Wait(timeout);
  // No ended child yields -1, so it marks a timeout; the child is then stopped when p goes out of
  // scope, after its output so far was read.
  r.status = st ? *st : -1;
  r.output = p.Output();
  return r;
}

}  // namespace desktoptest
