// The main of a benchmark program that builds windows: offscreen Qt and the silent sound sink
// (real-time, no sound card needed) before the first benchmark runs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vcl/Forms.h"

inline int RunWindowBenchmarks(int argc, char **argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("W9X_AUDIO", "silent", 1);
  Vcl::ConnectDisplay();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
