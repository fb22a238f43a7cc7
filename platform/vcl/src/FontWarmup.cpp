// The toolkit's font database is filled on its first use from fontconfig's whole setup, which
// takes longer than building a window. Once the first window is up, a thread of its own fills it
// while the program waits for input, so the windows shown later find it ready; a font asked for
// meanwhile waits for it (the database is guarded by its own lock). Filled any earlier, it would
// slow the start: its allocations contend with the building of the first window.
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
