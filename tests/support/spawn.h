// Starts another program the way the player's-eye tests and the process benchmarks need it: in
// a process group of its own, standard input from /dev/null, its output appended to files, in
// a folder of its choosing, with this process's environment minus SDL's settings (and minus
// any name the caller sets or drops) plus the caller's settings.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace support {

// Returns the child's PID, or -1 when no process could be made. An empty folder keeps the
// current one.
inline pid_t Spawn(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env, const std::string& folder,
                   const std::string& stdoutFile, const std::string& stderrFile,
                   const std::vector<std::string>& dropped = {}) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    bool drop = key.starts_with("SDL_") || env.count(key) != 0;
    for (const std::string& d : dropped) drop = drop || key == d;
    if (!drop) entries.push_back(entry);
  }
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setpgid(0, 0);
  const int out = open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int err = stderrFile == stdoutFile
                      ? out
                      : open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = open("/dev/null", O_RDONLY);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

}  // namespace support
