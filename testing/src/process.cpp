/*
 * Runs a host program as a child process and collects its output and exit status. The constructor
 * spawns it with stdout and stderr sent to a temporary file; Wait, Running, Stop and Kill all
 * learn of its end through Reap, which stores the status once. The destructor stops the child
 * before it removes the file, so Output must be read while the object lives. Run wraps the whole
 * course in one call.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "testing/temp_machine.h"
#include "w9x/machine.h"

extern char **environ;

namespace fs = std::filesystem;

namespace w9x::test {

namespace {

std::string NameOf(const std::string &assignment) { return assignment.substr(0, assignment.find('=')); }

std::vector<std::string> EnvironmentFor(const Environment &env) {
  std::vector<std::string> all;
  if (env.inherit)
    for (char **e = environ; *e; ++e) {
      std::string v = *e;
      bool drop = false;
      for (const auto &u : env.unset) drop |= NameOf(v) == u;
      // An inherited variable that is also in set is dropped, so the new value appended below is
      // the only one.
      for (const auto &s : env.set) drop |= NameOf(v) == NameOf(s);
      if (!drop) all.push_back(v);
    }
  all.insert(all.end(), env.set.begin(), env.set.end());
  return all;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn is
// done.
std::vector<char *> Pointers(std::vector<std::string> &strings) {
  std::vector<char *> p;
  for (auto &s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// As shells do, a death by signal becomes 128 plus its number: SIGKILL (9) gives 137.
int StatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }

}  // namespace

Process::Process(const fs::path &program, const std::vector<std::string> &args, const Environment &env,
                 const std::string &argv0) {
  std::string tmpl = (fs::temp_directory_path() / "w9x-test-out-XXXXXX").string();
  int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw Error("cannot make an output file in " + fs::temp_directory_path().string());
  ::close(fd);
  out_ = tmpl;
  std::vector<std::string> argv = {argv0.empty() ? program.string() : argv0};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envs = EnvironmentFor(env);
  auto argp = Pointers(argv), envp = Pointers(envs);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_TRUNC, 0);
  // Actions run in order, so stderr duplicates the file just opened as 1. Sharing one file offset
  // keeps the two streams from overwriting each other.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  const std::string path = program.string();
  // Only a bare name is looked up in PATH.
  int rc = program.has_parent_path() ? posix_spawn(&pid_, path.c_str(), &fa, nullptr, argp.data(), envp.data())
                                     : posix_spawnp(&pid_, path.c_str(), &fa, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    // No destructor runs when the constructor throws, so the output file is removed here.
    std::error_code ec;
    fs::remove(out_, ec);
    pid_ = 0;
    throw Error("cannot start " + path);
  }
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

Process::~Process() {
  Stop();
  if (pidfd_ >= 0) ::close(pidfd_);
  std::error_code ec;
  fs::remove(out_, ec);
}

bool Process::Reap(bool block) {
  int st = 0;
  // Once the status is stored waitpid is not called again: a reaped pid may be given to another
  // process.
  if (!status_ && ::waitpid(pid_, &st, block ? 0 : WNOHANG) == pid_) status_ = StatusOf(st);
  return status_.has_value();
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout) {
  if (Reap(false)) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (pidfd_ >= 0) {
      // The process's descriptor becomes readable when it ends.
      pollfd p{pidfd_, POLLIN, 0};
      int n = ::poll(&p, 1, static_cast<int>(std::max<int64_t>(0, left.count())));
      // A signal cut the wait short; the next round works out the time left from the fixed
      // deadline.
      if (n < 0 && errno == EINTR) continue;
      // After a readable descriptor the blocking wait returns at once; after a timeout this is
      // only a last look.
      Reap(n > 0);
      return status_;
    }
    // Without process descriptors (an old kernel): look again in small steps.
    if (Reap(false) || left.count() <= 0) return status_;
    std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(5)));
  }
}

bool Process::Running() { return !Wait(std::chrono::milliseconds(0)); }

void Process::Stop() {
  // Running reaps a child that has ended, so a signal goes only to a pid that is still this
  // child's.
  if (!pid_ || !Running()) return;
  ::kill(pid_, SIGTERM);
  if (!Wait(std::chrono::seconds(3))) Kill();
}

void Process::Kill() {
  if (!pid_ || !Running()) return;
  ::kill(pid_, SIGKILL);
  Reap(true);
}

std::string Process::Output() const { return ReadHostFile(out_); }

Result Run(const fs::path &program, const std::vector<std::string> &args, const Environment &env,
           std::chrono::milliseconds timeout) {
  Process p(program, args, env);
  Result r;
  auto st = p.Wait(timeout);
  // -1 marks a timeout. The output so far is still returned, and p's destructor then stops the
  // program.
  r.status = st ? *st : -1;
  r.output = p.Output();
  return r;
}

}  // namespace w9x::test
