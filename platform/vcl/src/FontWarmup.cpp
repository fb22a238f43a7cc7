// The toolkit's font database is filled on its first use from fontconfig's whole setup, which
// takes longer than building a window. A thread of its own fills it from the moment the program
// connects to the display, while the windows are built; a font asked for meanwhile waits for it
// (the database is guarded by its own lock).
#include <QFontDatabase>
#include <thread>

#include "Controls_p.h"

namespace Vcl::detail {

namespace {
struct FontWarmup {
  std::thread thread;
  ~FontWarmup() {
    if (thread.joinable()) thread.join();  // the process ends only after the thread has
  }
};
}  // namespace

void FillFontDatabaseInBackground() {
  static FontWarmup warmup;
  if (warmup.thread.joinable()) return;
  warmup.thread = std::thread([] { QFontDatabase::families(); });
}

}  // namespace Vcl::detail
