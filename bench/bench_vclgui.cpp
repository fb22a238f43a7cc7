// Windows of the class library: making a full form, filling a list box, and the pace of
// the message loop when an idle handler never says it is done.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "w9x/machine.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/Testing.h"
#include "testing/setup_machine.h"

namespace {

struct Headless {
  Headless() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} headless;

w9x::TestMachine &Machine() {
  static w9x::TestMachine m([] {
    w9x::TestMachine::Options o;
    o.install = false;
    return o;
  }());
  return m;
}

void BM_FormWith200Controls(benchmark::State &state) {
  Machine();
  Vcl::ConnectDisplay();
  VclTest::SetHeadless(true);
  for (auto _ : state) {
    auto *f = new TForm(Application);
    for (int i = 0; i < 50; ++i) {
      auto *p = new TPanel(f);
      p->SetParent(f);
      p->SetBounds(i, i, 100, 40);
      auto *l = new TLabel(f);
      l->SetParent(p);
      l->SetCaption("Label " + std::to_string(i));
      auto *b = new TButton(f);
      b->SetParent(p);
      b->SetCaption("&Ok");
      auto *c = new TCheckBox(f);
      c->SetParent(p);
      c->SetChecked(true);
    }
    delete f;
  }
}
BENCHMARK(BM_FormWith200Controls)->Unit(benchmark::kMillisecond);

void BM_ListBoxAdd1000(benchmark::State &state) {
  Machine();
  Vcl::ConnectDisplay();
  auto *f = new TForm(Application);
  auto *lb = new TListBox(f);
  lb->SetParent(f);
  for (auto _ : state) {
    lb->Items()->BeginUpdate();
    for (int i = 0; i < 1000; ++i) lb->Items()->Add("C:\\WINDOWS\\picture" + std::to_string(i) + ".bmp");
    lb->Items()->EndUpdate();
    lb->Clear();
  }
  delete f;
}
BENCHMARK(BM_ListBoxAdd1000)->Unit(benchmark::kMillisecond);

// 100 idle passes with Done left false: the loop paces them at one per IdlePaceMs (20 ms).
void BM_IdleLoop100Passes(benchmark::State &state) {
  Machine();
  Vcl::ConnectDisplay();
  for (auto _ : state) {
    VclTest::ResetApplication();
    TForm *main = nullptr;
    Application->CreateForm(main);
    int passes = 0;
    Application->OnIdle = [&](TObject *, bool &done) {
      done = false;
      if (++passes == 100) Application->Terminate();
    };
    Application->Run();
  }
  VclTest::ResetApplication();
}
BENCHMARK(BM_IdleLoop100Passes)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
