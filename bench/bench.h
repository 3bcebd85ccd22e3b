// What every figure of the benchmarks shares: the run's options, the table of figures that the
// driver prints at the end, and a few clocks. Each figure lives in a file of its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string name;
  double value;
  std::string unit;
  double ratio;
  double target;
};

struct Run {
  bool quick = false;   // everything once, briefly (CI keeps the benchmarks from rotting)
  std::string game;     // --game=<path>: another build of the game for the process figures
  std::string screens;  // --screens=1920x1080x24,...: the display figure's screens only
  std::vector<Figure> figures;
  void Add(Figure f) { figures.push_back(std::move(f)); }
};

double CpuSeconds();  // this process's CPU time, all its threads
int64_t MonotonicNs();
double Median(std::vector<double> v);

// The figures, one per file.
void FrameFigures(Run& run);
void FadeFigures(Run& run);
void TickFigure(Run& run);
void ReplayFigure(Run& run);
void MixFigure(Run& run);
void StartupFigures(Run& run);
void PacingFigure(Run& run);
void ProcessFigures(Run& run);
void DisplayFigures(Run& run);

// The start-up figure's own process (see startup_figure.cpp).
int StartupChild(int64_t execNs, int64_t skipMs);

}  // namespace bench
