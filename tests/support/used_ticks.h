// How much work a process has done, read from outside: a process that keeps using processor
// time is making progress, however slowly a busy machine lets it run.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <string>

// Processor time (user and system, in clock ticks) that process `pid` has used so far; -1
// once it cannot be read.
inline long long UsedTicks(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!f) return -1;
  char text[1024] = {};
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  // The name in brackets may hold spaces: the fields are counted after its closing one.
  const std::string stat(text, n);
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  unsigned long long user = 0, system = 0;
  if (std::sscanf(stat.c_str() + close + 1,
                  " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
    return -1;
  return static_cast<long long>(user + system);
}

// Tells a process that has stopped working (no processor time used for `idleSeconds`) from
// one that is merely slow.
class ProgressWatch {
 public:
  ProgressWatch(pid_t pid, double idleSeconds)
      : pid_(pid),
        idle_(idleSeconds),
        ticks_(UsedTicks(pid)),
        last_(std::chrono::steady_clock::now()) {}
  bool Stalled() {
    const long long now = UsedTicks(pid_);
    if (now != ticks_) {
      ticks_ = now;
      last_ = std::chrono::steady_clock::now();
      return false;
    }
    return std::chrono::steady_clock::now() - last_ > std::chrono::duration<double>(idle_);
  }

 private:
  pid_t pid_;
  double idle_;
  long long ticks_;
  std::chrono::steady_clock::time_point last_;
};
