// A small machine program for tests: runs until killed or told to quit.
//   --window TITLE     registers a top-level window with that title (class --class, default "W9xTestWindow")
//   --quit-marker FILE writes FILE (a host path) when WM_QUIT arrives, with the message's wParam
//   --ready FILE       writes FILE once it runs (and its window is registered)
//   --report FILE      writes what it was started with: arguments, own path, current folder
//   --exit CODE        exits with CODE at once (after --report), or after WM_QUIT when a window is asked
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "w9x/windows.h"
#include "win/windows.h"

namespace {
void WriteFile(const std::string &path, const std::string &text) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::rename(tmp.c_str(), path.c_str());
}
}  // namespace

int main(int argc, char **argv) {
  std::string title, cls = "W9xTestWindow", quitMarker, ready, report;
  bool hasWindow = false, hasExit = false;
  int exitCode = 0;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (args[i] == "--window") {
      title = next();
      hasWindow = true;
    } else if (args[i] == "--class") {
      cls = next();
    } else if (args[i] == "--quit-marker") {
      quitMarker = next();
    } else if (args[i] == "--ready") {
      ready = next();
    } else if (args[i] == "--report") {
      report = next();
    } else if (args[i] == "--exit") {
      exitCode = std::atoi(next().c_str());
      hasExit = true;
    }
  }
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, sizeof self);
  if (!report.empty()) {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof cwd, cwd);
    std::string text = "program=" + std::string(self) + "\ncwd=" + cwd + "\ncmdline=" + GetCommandLineA() + "\n";
    for (size_t i = 0; i < args.size(); ++i) text += "arg" + std::to_string(i + 1) + "=" + args[i] + "\n";
    WriteFile(report, text);
  }
  if (hasExit && !hasWindow) {
    if (!ready.empty()) WriteFile(ready, "ready\n");
    return exitCode;
  }
  if (hasWindow && !w9x::RegisterTopLevelWindow(cls, title)) {
    std::fprintf(stderr, "w9x_testprog: cannot register the window \"%s\"\n", title.c_str());
    return 3;
  }
  if (!ready.empty()) WriteFile(ready, std::to_string(GetCurrentProcessId()) + "\n");
  MSG msg;
  BOOL r;
  while ((r = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (r < 0) return 4;
  if (!quitMarker.empty()) WriteFile(quitMarker, "WM_QUIT " + std::to_string(msg.wParam) + "\n");
  return hasExit ? exitCode : static_cast<int>(msg.wParam);
}
