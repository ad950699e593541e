#pragma once
// The `squish` program started as a child process, for tests of the command itself.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace e2e {

struct SpawnOptions {
  std::vector<std::string> drop;  // this environment's variables starting so are left out
  std::filesystem::path output;   // when set, standard output and error both go to this file
};

// Runs SQUISH_BINARY with `args` in this process's environment, where `env` ("NAME=value")
// replaces the variables of the same names; returns the exit status, or -1 when it did not start
// or did not exit.
inline int RunSquish(const std::vector<std::string>& args, const std::vector<std::string>& env,
                     const SpawnOptions& options = {}) {
  std::vector<std::string> argStore{SQUISH_BINARY};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore = env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    bool left = false;
    for (const std::string& mine : env) left = left || v.starts_with(mine.substr(0, mine.find('=') + 1));
    for (const std::string& prefix : options.drop) left = left || v.starts_with(prefix);
    if (!left) envStore.push_back(v);
  }
  std::vector<char*> argv, envp;
  for (std::string& a : argStore) argv.push_back(a.data());
  for (std::string& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!options.output.empty()) {
    posix_spawn_file_actions_addopen(&files, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace e2e
