#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

Finished run(const Words& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) fail("Cannot make a pipe.");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  pid_t child;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);

  Finished finished{};
  char buffer[4096];
  for (ssize_t size; (size = read(ends[0], buffer, sizeof buffer)) > 0;) {
    finished.output.append(buffer, size);
  }
  close(ends[0]);
  if (error != 0 || waitpid(child, &finished.status, 0) != child) fail("Cannot run ", argv[0], ".");
  return finished;
}

std::string run_or_fail(const Words& command) {
  const Finished finished = run(command);
  if (finished.status != 0) fail(command[0], " failed: ", finished.output);
  return finished.output;
}

Finished make(const Words& arguments) {
  Words command = {"env"};
  for (const char* inherited : {"MAKEFLAGS", "MAKELEVEL", "KERNEL", "STREAM", "LOAD_ADDRESS",
                                "LINK_ADDRESS", "UART_BASE"}) {
    command.insert(command.end(), {"-u", inherited});
  }
  command.insert(command.end(), {"LC_ALL=C", "make", "BUILD=" + scratch("build")});
  return run(concat(command, arguments));
}

std::string setting(const char* name) {
  const char* const value = std::getenv(name);
  if (!value) fail(name, " is not set; run this program through make.");
  return value;
}

std::string scratch(const std::string& name) {
  return setting("SCRATCH") + "/" + name;
}

std::string scratch(const std::string& name, const Bytes& content) {
  update_file(scratch(name), content);
  return scratch(name);
}

Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
