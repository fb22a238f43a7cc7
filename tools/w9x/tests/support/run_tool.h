// Runs a host program with arguments and environment additions, capturing its output.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace tooltest {

struct Result {
  // Stays -1 when the program could not be started, a value WEXITSTATUS cannot give, since that
  // ranges from 0 to 255.
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Blocks until the program ends. Output goes through a temporary file rather than a pipe, so a
// talkative child cannot stall on a full buffer while the parent waits.
inline Result Run(const std::filesystem::path &program, const std::vector<std::string> &args,
                  const std::vector<std::string> &env = {}) {
  std::filesystem::path out = std::filesystem::temp_directory_path() /
                              ("w9x-tool-out-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
  std::vector<std::string> argv = {program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> argp;
  for (auto &a : argv) argp.push_back(a.data());
  argp.push_back(nullptr);
  std::vector<std::string> envs;
  for (char **e = environ; *e; ++e) {
    std::string v = *e;
    bool replaced = false;
    // An addition wins over an inherited variable of the same name. Names compare with their
    // equals sign, so HOME= does not replace HOMEDIR=.
    for (const auto &add : env)
      if (v.substr(0, v.find('=') + 1) == add.substr(0, add.find('=') + 1)) replaced = true;
    if (!replaced) envs.push_back(v);
  }
  envs.insert(envs.end(), env.begin(), env.end());
  std::vector<char *> envp;
  for (auto &e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open of descriptor 1, because file actions run in the order they were added.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  pid_t pid = 0;
  Result r;
  if (posix_spawn(&pid, argv[0].c_str(), &fa, nullptr, argp.data(), envp.data()) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A killed child reports as in a shell: signal 9 gives 128 + 9 = 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&fa);
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  r.output = s.str();
  std::error_code ec;
  std::filesystem::remove(out, ec);
  return r;
}

}  // namespace tooltest
