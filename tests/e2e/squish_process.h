#pragma once
// The `squish` program started as a child process, for tests of the command itself.

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace e2e {

// Runs SQUISH_BINARY with `args` in this process's environment, where `env` ("NAME=value")
// replaces the variables of the same names; returns the exit status, or -1 when it did not start
// or did not exit.
inline int RunSquish(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<std::string> argStore{SQUISH_BINARY};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore = env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool replaced = false;
    for (const std::string& mine : env)
      replaced = replaced || v.starts_with(mine.substr(0, mine.find('=') + 1));
    if (!replaced) envStore.push_back(v);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : argStore) argv.push_back(a.data());
  for (std::string& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace e2e
