// Counts the instructions of whole boots on the emulated board, so its figures repeat exactly.
// It fails if one of them misses its target.

#include <algorithm>
#include <cstdio>

#include "tests/support/call.h"
#include "tests/support/images.h"

namespace {

constexpr double highest_ratio = 0.95;
// The cost of a byte varies with the data, and the baseline's varies alike. So growth is linear if
// the ratio of the two is the same for the largest payload as for the smallest.
constexpr double highest_growth = 1.02;
constexpr uint32_t largest_loader = 10240;
constexpr uint32_t deepest_stack = 511;

struct Figures {
  double ratio;
  uint32_t loader_size;
  uint32_t stack;
};

// Real MIPS code: 15 MB of the cross toolchain's libraries.
Bytes toolchain_libraries() {
  Bytes all;
  for (const std::string name :
       {"libgcc.a", "libc.so.6", "libstdc++.so.6", "libc.a", "libstdc++.a"}) {
    std::string path = run_or_fail({setting("CROSS_COMPILE") + "g++", "-print-file-name=" + name});
    path.pop_back();  // the line end
    all = concat(std::move(all), read_file(path));
  }
  all.resize(std::min<size_t>(all.size(), 15'000'000));
  return all;
}

// Every nth block, so that even a small payload draws on all of the libraries.
Bytes thinned(const Bytes& all, size_t nth) {
  constexpr size_t block = 64 << 10;
  Bytes some;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i / block % nth == 0) some.push_back(all[i]);
  }
  return some;
}

uint64_t budget(const Bytes& kernel) {
  return 1'000'000 + 1000 * kernel.size();
}

uint64_t count_baseline(const Bytes& stream, const Bytes& kernel) {
  constexpr uint32_t output = 0x80100000;
  constexpr uint32_t input = 0x84000000;
  constexpr uint32_t workspace = 0x88000000;
  const ElfFile baseline = read_elf(setting("BASELINE"));
  Board board(default_uart);
  board.write(baseline.address, baseline.segment);
  board.write(input, stream);
  prepare_call(board, baseline.entry,
               {output, uint32_t(kernel.size()), input, uint32_t(stream.size()), workspace});
  if (board.run(budget(kernel)) != End::breakpoint || board.read(output, board.reg(v0)) != kernel) {
    fail("The baseline did not unpack the payload.");
  }
  return board.instructions;
}

Figures measure(const Bytes& kernel) {
  const Image image = make_image({"KERNEL=" + scratch("kernel", kernel)});
  Board board(default_uart);
  board.load(image.boot, {});
  if (board.run(budget(kernel)) != End::hand_off ||
      board.read(default_load, kernel.size()) != kernel) {
    fail("The loader did not unpack the payload.");
  }
  const Bytes stream = image.stream();
  const uint64_t baseline = count_baseline(stream, kernel);

  const Figures figures = {double(board.instructions) / baseline, image.loader_size(),
                           image["stack_top"] - board.lowest_sp};
  std::printf("%10zu %10zu %12lu %9.1f %12lu %7.3f\n", kernel.size(), stream.size(),
              board.instructions, double(board.instructions) / kernel.size(), baseline,
              figures.ratio);
  std::fflush(stdout);
  return figures;
}

bool report(const char* name, double figure, double most) {
  std::printf("%-28s %8.5g  (at most %g)%s\n", name, figure, most,
              figure <= most ? "" : "  MISSED");
  return figure <= most;
}

bool bench() {
  std::printf("%10s %10s %12s %9s %12s %7s\n", "kernel", "stream", "whole boot", "per byte",
              "baseline", "ratio");
  std::vector<Figures> rows;
  if (const std::string kernel = setting("KERNEL"); !kernel.empty()) {
    rows.push_back(measure(read_file(kernel)));
  } else {
    const Bytes libraries = toolchain_libraries();
    for (const size_t nth : {15, 4, 1}) rows.push_back(measure(thinned(libraries, nth)));
  }

  std::printf("\n");
  const Figures worst = std::ranges::max(rows, {}, &Figures::ratio);
  bool met = report("whole boot / baseline", worst.ratio, highest_ratio);
  if (rows.size() > 1) {
    met &= report("ratio, largest / smallest", rows.back().ratio / rows[0].ratio, highest_growth);
  }
  met &= report("bytes ahead of the stream", worst.loader_size, largest_loader);
  met &= report("bytes of stack", worst.stack, deepest_stack);
  return met;
}

}  // namespace

int main() {
  try {
    return bench() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 2;
  }
}
