// Windows 9x's start-up file list: wininit.ini's [Rename] section.
#include <fstream>
#include <sstream>

#include "w9x/files.h"
#include "w9x/machine.h"
#include "w9x/registry.h"
#include "w9x/setup.h"
#include "win/windows.h"

namespace fs = std::filesystem;

namespace w9x::setup {
namespace {

// The result is a view into the caller's text and is valid only while that text is unchanged.
// Blank input gives an empty view.
std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Matches in any letter case, but only the bare name: "NUL.txt" is an ordinary file name.
bool IsNul(std::string_view s) {
  return s.size() == 3 && (s[0] == 'N' || s[0] == 'n') && (s[1] == 'U' || s[1] == 'u') && (s[2] == 'L' || s[2] == 'l');
}

// Holds its own copies of the names, because the line buffer they are cut from is reused for the
// next line. The line number counts from 1 and serves the log messages.
struct Operation {
  int line = 0;
  std::string destination;  // "NUL" deletes
  std::string source;
};

}  // namespace

bool Boot(const fs::path &root, Log *log) {
  Machine::SetCurrent(root);
  // The Windows folder comes from the registry: a damaged hive must not send us elsewhere.
  if (auto problem = RegistryProblem()) throw Error(*problem + " (nothing was done)");
  std::string windows = WindowsDirectory();
  // A Windows folder that is a drive root, such as "C:\", has three characters and already ends in
  // a backslash; "C:\WINDOWS" needs one added.
  std::string ini = windows + (windows.size() > 3 ? "\\" : "") + "wininit.ini";
  auto host = ToHost(ini);
  std::error_code ec;
  if (!host || !fs::is_regular_file(*host, ec)) {
    if (log) log->push_back("no " + ini + ": nothing to do");
    return true;
  }
  std::ifstream in(*host, std::ios::binary);
  if (!in) throw Error("cannot read " + ini + " (" + host->string() + ")");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();

  // The whole file is read and checked first: a damaged list does nothing at all.
  std::vector<Operation> ops;
  bool inRename = false;
  int lineNo = 0;
  std::istringstream lines(text);
  std::string raw;
  while (std::getline(lines, raw)) {
    ++lineNo;
    // The file is read in binary mode, so the carriage return of a Windows line end is still
    // there.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';') continue;
    if (t.front() == '[') {
      // A lone "[" fails this test too, so past it the text has at least two characters and size()
      // - 2 below cannot wrap around.
      if (t.back() != ']')
        throw Error(ini + ":" + std::to_string(lineNo) + ": section header without \"]\": " + std::string(t) +
                    " (nothing was done)");
      std::string_view name = Trim(t.substr(1, t.size() - 2));
      // The length is checked first, which keeps name[i] in range. Letter case and inner blanks do
      // not matter, so "[ RENAME ]" opens the section; another header closes it, and a later
      // [Rename] adds to the same list.
      inRename = name.size() == 6;
      for (size_t i = 0; inRename && i < 6; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        inRename = c == "rename"[i];
      }
      continue;
    }
    // Lines of other sections are skipped before the checks below, so their form cannot stop the
    // start-up.
    if (!inRename) continue;
    // The names are passed on as C strings, which end at the first zero byte: the call would act
    // on a shortened name, perhaps another file.
    if (t.find('\0') != std::string_view::npos)
      throw Error(ini + ":" + std::to_string(lineNo) + ": a name holds a zero byte (nothing was done)");
    // Splits at the first "=", so a source may hold one itself: "NUL=C:\A=B" deletes "C:\A=B".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
      throw Error(ini + ":" + std::to_string(lineNo) + ": not a destination=source line: " + std::string(t) +
                  " (nothing was done)");
    Operation op{lineNo, std::string(Trim(t.substr(0, eq))), std::string(Trim(t.substr(eq + 1)))};
    if (op.destination.empty() || op.source.empty())
      throw Error(ini + ":" + std::to_string(lineNo) + ": empty name in " + std::string(t) + " (nothing was done)");
    ops.push_back(std::move(op));
  }

  // The file is taken before anything is done, so that it runs once at most: a
  // later start never repeats a move that already overwrote a file.
  std::string bak = windows + (windows.size() > 3 ? "\\" : "") + "wininit.bak";
  // A wininit.bak from an earlier start is replaced. If the rename fails, the throw comes before
  // the first operation.
  if (!MoveFileExA(ini.c_str(), bak.c_str(), MOVEFILE_REPLACE_EXISTING))
    throw Error("cannot rename " + ini + " to " + bak + " (error " + std::to_string(GetLastError()) +
                "); nothing was done");
  if (log) log->push_back("renamed " + ini + " to " + bak);

  // One failed line does not stop those after it; it only turns the result to false. The order of
  // the file is kept, since a line may depend on an earlier one, such as a move into a name just
  // freed.
  bool allDone = true;
  for (const auto &op : ops) {
    std::string where = ini + ":" + std::to_string(op.line) + ": ";
    if (IsNul(op.destination)) {
      if (DeleteFileA(op.source.c_str())) {
        if (log) log->push_back("deleted " + op.source);
      } else {
        allDone = false;
        if (log) log->push_back(where + "could not delete " + op.source + " (error " + std::to_string(GetLastError()) + ")");
      }
    } else if (MoveFileExA(op.source.c_str(), op.destination.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      if (log) log->push_back("moved " + op.source + " to " + op.destination);
    } else {
      allDone = false;
      if (log)
        log->push_back(where + "could not move " + op.source + " to " + op.destination + " (error " +
                       std::to_string(GetLastError()) + ")");
    }
  }
  return allDone;
}

}  // namespace w9x::setup
