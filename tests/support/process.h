// Running other programs, and the scratch folder in which they work.
#pragma once

#include "image/tool/files.h"

using Words = std::vector<std::string>;

struct Finished {
  int status;          // 0 for success
  std::string output;  // standard output and standard error together
};

// No shell is involved.
Finished run(const Words& command);

// Gives the command's output, or throws it if the command fails.
std::string run_or_fail(const Words& command);

// Runs make as a user would, at the default addresses, with BUILD=scratch("build") unless the
// arguments say otherwise.
Finished make(const Words& arguments);

// A variable that tests/rules.mk puts into the environment.
std::string setting(const char* name);

// The path of a file in the scratch folder. The second form also writes the file.
std::string scratch(const std::string& name);
std::string scratch(const std::string& name, const Bytes& content);

Bytes bytes_of(const std::string& text);

template <typename Sequence>
Sequence concat(Sequence first, const Sequence& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
