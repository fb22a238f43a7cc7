// w9x: make a machine and install the system, start a machine program, do the start-up file list.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "w9x/machine.h"
#include "w9x/process.h"
#include "w9x/registry.h"
#include "w9x/setup.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: w9x setup [--colors 8|16|24] [--machine DIR]\n"
               "       w9x run [--machine DIR] PATH [ARGS...]\n"
               "       w9x boot [--machine DIR]\n");
  return 2;
}

void Print(const w9x::setup::Log &log) {
  for (const auto &line : log) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  std::vector<std::string> rest(argv + 2, argv + argc);
  std::optional<fs::path> machine;
  std::optional<int> colors;
  std::vector<std::string> positional;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Options count only until the first positional argument, and a repeated option overrides the
    // earlier one.
    if (positional.empty() && rest[i] == "--machine") {
      if (i + 1 >= rest.size()) return Usage();
      machine = rest[++i];
    } else if (positional.empty() && command == "setup" && rest[i] == "--colors") {
      if (i + 1 >= rest.size()) return Usage();
      std::string v = rest[++i];
      if (v != "8" && v != "16" && v != "24") {
        std::fprintf(stderr, "w9x setup: --colors takes 8, 16 or 24, not \"%s\"\n", v.c_str());
        return 2;
      }
      // The check above leaves only three possible strings, so stoi cannot throw here, outside the
      // try block.
      colors = std::stoi(v);
    } else {
      positional.push_back(rest[i]);
      if (command == "run") {  // everything after PATH belongs to the program
        // The program's own arguments are copied unread, so in "run PATH --machine X" the last two
        // words reach the program instead of choosing a machine.
        positional.insert(positional.end(), rest.begin() + static_cast<long>(i) + 1, rest.end());
        break;
      }
    }
  }
  // A folder given on the command line wins; Locate() is asked only without one.
  fs::path root = machine ? *machine : w9x::Machine::Locate();
  try {
    if (command == "setup") {
      if (!positional.empty()) return Usage();
      w9x::setup::Log log;
      w9x::setup::MachineOptions mo;
      mo.colors = colors;
      // Asked before CreateMachine, so that a build with programs missing does not leave a new
      // machine with nothing installed in it. The default options are the same ones Install gets
      // below.
      auto missing = w9x::setup::MissingPrograms(w9x::setup::InstallOptions{});
      if (!missing.empty()) {
        std::string text = "cannot install: not built yet:";
        for (const auto &s : missing) text += "\n  " + s;
        text += "\nbuild them first; nothing was changed";
        throw w9x::Error(text);
      }
      try {
        w9x::setup::CreateMachine(root, mo, &log);
        w9x::setup::Install(root, w9x::setup::InstallOptions{}, &log);
      } catch (...) {
        // The steps done before the failure are still shown; the rethrown error then reaches the
        // outer handler, which prints it and returns 1.
        Print(log);
        throw;
      }
      Print(log);
      std::printf("machine ready: %s\n", w9x::Machine::Current().Root().c_str());
      return 0;
    }
    if (command == "boot") {
      if (!positional.empty()) return Usage();
      w9x::Machine check(root);
      w9x::setup::Log log;
      bool ok;
      try {
        ok = w9x::setup::Boot(root, &log);
      } catch (...) {
        Print(log);
        throw;
      }
      Print(log);
      if (!ok) std::fprintf(stderr, "w9x boot: some lines of wininit.ini could not be carried out (see above)\n");
      // A line that failed gives 1, as a thrown error does; a missing wininit.ini counts as
      // success and gives 0.
      return ok ? 0 : 1;
    }
    if (command == "run") {
      if (positional.empty()) return Usage();
      w9x::Machine check(root);
      w9x::Machine::SetCurrent(root);
      // A damaged registry stops the run here, before any program is started on it.
      if (auto problem = w9x::RegistryProblem())
        throw w9x::Error(*problem + " (mend the file or run w9x setup on a fresh machine)");
      // CreateProcessA takes one command line, so each argument is quoted on its own and joined by
      // spaces; a path with a space in it stays one argument.
      std::string line = w9x::QuoteArgument(positional[0]);
      for (size_t i = 1; i < positional.size(); ++i) line += " " + w9x::QuoteArgument(positional[i]);
      STARTUPINFOA si{};
      si.cb = sizeof si;
      PROCESS_INFORMATION pi{};
      // With no application name given, the program is taken from the first word of the line. The
      // call wants a writable buffer, hence line.data() and not c_str().
      if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        DWORD e = GetLastError();
        const char *why = e == ERROR_FILE_NOT_FOUND   ? "no such program"
                          : e == ERROR_PATH_NOT_FOUND ? "no such folder"
                          : e == ERROR_BAD_FORMAT     ? "not a program this machine can run"
                                                      : "it cannot be started";
        std::fprintf(stderr, "w9x run: cannot start %s: %s (error %lu)\n", positional[0].c_str(), why,
                     static_cast<unsigned long>(e));
        // Shells use 127 for a command that could not be found; here it covers every failed start,
        // and the message tells the reason.
        return 127;
      }
      // Waits without a time limit, so the tool lives as long as the program. The exit code can be
      // read only after this, and through a handle that is still open.
      WaitForSingleObject(pi.hProcess, INFINITE);
      DWORD code = 0;
      const bool known = GetExitCodeProcess(pi.hProcess, &code);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
      if (!known) {
        std::fprintf(stderr, "w9x run: %s ended, but its exit code was lost\n", positional[0].c_str());
        return 1;
      }
      std::fprintf(stderr, "w9x run: %s ended with exit code %lu\n", positional[0].c_str(),
                   static_cast<unsigned long>(code));
      // A host exit status has eight bits, so only the low byte is returned: 259 comes back as 3.
      // The line printed above has the full value.
      return static_cast<int>(code & 0xFF);
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "w9x %s: %s\n", command.c_str(), e.what());
    return 1;
  }
  // Reached when the command is none of the three, since each branch above returns or throws.
  return Usage();
}
