// Figures of the lists: "Find Now" beside find(1) over the same tree, duplicate removal, "Save All".
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "w9x/machine.h"
#include "frontend/PLR.h"
#include "frontend/Unit1.h"
#include "vcl/Forms.h"
#include "window_bench_main.h"
#include "vcl/Testing.h"
#include "w9x/setup.h"
#include "testing/setup_machine.h"
#include "win/windows.h"

// POSIX leaves it to the program to declare this; posix_spawnp hands it to the child so that it
// inherits the environment.
extern char **environ;

namespace {

class Session {
public:
  Session() {
    VclTest::ResetApplication();
    VclTest::SetManualTimers(true);
    machine_ = std::make_unique<w9x::TestMachine>();
    const std::string install = std::string(w9x::setup::kInstallDir) + "\\";
    std::string config = "[Randomize]\r\n";
    for (const char *key : {"startup", "wait", "shutdown", "wallpaper", "screensaver", "IE5Skins", "start", "exit",
                            "theme"})
      config += std::string(key) + "=true\r\n";
    // Both files are in place before Start creates the forms, so the program starts with every
    // Randomize key set to true and with empty lists.
    machine_->WriteFile(install + "config.ini", config);
    machine_->WriteFile(install + "Listfiles.ini", "");
  }
  ~Session() {
    // The application is reset while the machine it ran on still exists; the machine goes last.
    VclTest::ResetApplication();
    machine_.reset();
  }
  w9x::TestMachine &Machine() { return *machine_; }
  // Kept apart from the constructor so that a benchmark can put files on the machine before the
  // forms exist.
  void Start() {
    CreateTessivarForms();
    VclTest::ActivateForm(Form1);
  }

private:
  std::unique_ptr<w9x::TestMachine> machine_;
};

// 2,000 folders (40 at the top, 49 below each) holding 10 files each: 20,000 files, a fifth of them
// sounds of the five masks in mixed letter case.
std::filesystem::path MakeTree(w9x::TestMachine &machine) {
  const std::filesystem::path root = machine.Host("C:\\") / "TREE";
  // Ignoring letter case, six of these ten names match the five masks, two of them as .wav, so
  // 2,000 folders hold 12,000 matches.
  const char *names[] = {"a.wav", "B.WAV", "c.mid", "d.txt", "e.bmp", "f.rmi", "g.Mp3", "h.doc", "i.snd", "j.jpg"};
  for (int top = 0; top < 40; ++top) {
    const auto t = root / ("top" + std::to_string(top));
    // The pass with -1 stands for the top folder itself, which gets its ten files too: 40 x (1 +
    // 49) = 2,000 folders.
    for (int sub = -1; sub < 49; ++sub) {
      const auto dir = sub < 0 ? t : t / ("sub" + std::to_string(sub));
      std::filesystem::create_directories(dir);
      for (const char *n : names)
        std::ofstream(dir / n) << "x";
    }
  }
  return root;
}

void BM_FindNowFiveSoundMasksOver20000Files(benchmark::State &state) {
  Session session;
  MakeTree(session.Machine());
  session.Start();
  Main->Speedbutton5->Click();  // the start sound category
  Main->DirectoryListBox1->SetDirectory("C:\\TREE");
  Main->FindandaddClick(Main);
  int hits = 0;
  for (auto _ : state) {
    // Emptied on each pass, so that the hits counted afterwards are those of a single search and
    // the list does not grow from pass to pass.
    Main->MainList->Items()->Clear();
    Main->FindNowClick(Main);
    hits = Main->MainList->Items()->Count();
  }
  state.counters["hits"] = hits;
  // The 2,000 folders that MakeTree fills and the TREE folder above them.
  state.counters["folders"] = 2001;
}
BENCHMARK(BM_FindNowFiveSoundMasksOver20000Files)->Unit(benchmark::kMillisecond)->MinTime(3);

int Run(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  // The pointers refer to the strings in args, which stay alive until the child has been waited
  // for. The array must end with a null pointer.
  for (const auto &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptor 1 of the child goes to /dev/null, so the thousands of paths find prints cost no
  // terminal output and do not mix with the benchmark's report.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return -1;
  int status = 0;
  // Waiting makes the pass last as long as the child runs and leaves no zombie process. The result
  // is the raw wait status, not the exit code, or -1 when nothing was started.
  waitpid(pid, &status, 0);
  return status;
}

// find(1) over the same tree: one walk per pattern, as "Find Now" takes the masks one after the other.
void BM_FindCommandFiveWalks(benchmark::State &state) {
  // Start is not called here: the session only supplies the disk for the tree, and find needs no
  // forms.
  Session session;
  const std::string root = MakeTree(session.Machine()).string();
  for (auto _ : state)
    for (const char *mask : {"*.wav", "*.mid", "*.rmi", "*.mp3", "*.snd"})
      Run({"find", root, "-iname", mask});
}
BENCHMARK(BM_FindCommandFiveWalks)->Unit(benchmark::kMillisecond)->MinTime(3);

// find(1) with the five patterns in one walk.
void BM_FindCommandOneWalk(benchmark::State &state) {
  Session session;
  const std::string root = MakeTree(session.Machine()).string();
  for (auto _ : state)
    Run({"find", root, "(", "-iname", "*.wav", "-o", "-iname", "*.mid", "-o", "-iname", "*.rmi", "-o", "-iname",
         "*.mp3", "-o", "-iname", "*.snd", ")"});
}
BENCHMARK(BM_FindCommandOneWalk)->Unit(benchmark::kMillisecond)->MinTime(3);

// 10,000 entries, one in ten a repeat of an earlier one.
void BM_DelSamefile10000Entries(benchmark::State &state) {
  Session session;
  session.Start();
  std::vector<std::string> entries;
  for (int i = 0; i < 10000; ++i) {
    char line[64];
    // Entry 9 repeats entry 4, entry 19 repeats entry 14, and so on. The repeated index ends in 4
    // and is no repeat itself, so 9,000 distinct entries remain. The folder number comes from n as
    // well, which makes the whole path equal.
    const int n = i % 10 == 9 ? i - 5 : i;
    std::snprintf(line, sizeof line, "C:\\PICS\\FOLDER%02d\\PICTURE%05d.BMP", n % 37, n);
    entries.push_back(line);
  }
  int left = 0;
  for (auto _ : state) {
    // Removing the duplicates changes the list, so each pass needs a fresh one; the refill is kept
    // out of the measured time.
    state.PauseTiming();
    TStrings *items = Main->MainList->Items();
    // Adding between BeginUpdate and EndUpdate holds back the change notices that would otherwise
    // follow each of the 10,000 additions.
    items->BeginUpdate();
    items->Clear();
    for (const auto &e : entries)
      items->Add(e);
    items->EndUpdate();
    state.ResumeTiming();
    Main->DelSamefile(Main->MainList);
    left = Main->MainList->Items()->Count();
  }
  state.counters["left"] = left;
}
BENCHMARK(BM_DelSamefile10000Entries)->Unit(benchmark::kMillisecond);

// "Save All" with nine lists of 10,000 entries; Test: the "Auto Check" box (the entries name
// files that do not exist, so the tested saves leave the pictures and sounds out).
void SaveAll(benchmark::State &state, bool test) {
  Session session;
  session.Start();
  for (const TCategoryInfo &info : CategoryTable()) {
    // Fills the store of each category in the table, with the store's name in the path so that no
    // two lists share entries.
    TStrings *items = Main->Store(info.Category)->Items();
    items->BeginUpdate();
    for (int i = 0; i < 10000; ++i) {
      char line[80];
      std::snprintf(line, sizeof line, "C:\\ITEMS\\%s\\ITEM%05d.BMP", info.StoreName, i);
      items->Add(line);
    }
    items->EndUpdate();
  }
  // The main list gets the same entries as KVZlists1, so that it is not empty when the saving
  // starts.
  Main->MainList->Items()->Assign(Main->KVZlists1->Items());
  Main->Autocheck->SetChecked(test);
  for (auto _ : state) {
    Main->SaveAllClick(Main);
  }
  // Both counters are fixed numbers, not counts, and have to follow any change to the category
  // table or the fill loop.
  state.counters["lists"] = 9;
  state.counters["entries_per_list"] = 10000;
}

void BM_SaveAllNineListsOf10000(benchmark::State &state) { SaveAll(state, false); }
BENCHMARK(BM_SaveAllNineListsOf10000)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_SaveAllNineListsOf10000Tested(benchmark::State &state) { SaveAll(state, true); }
BENCHMARK(BM_SaveAllNineListsOf10000Tested)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char **argv) { return RunWindowBenchmarks(argc, argv); }
