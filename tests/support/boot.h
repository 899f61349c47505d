// One boot of an image on the emulated board, held to the rules that bind on every road.
#pragma once

#include <gtest/gtest.h>

#include "board/board.h"
#include "tests/support/images.h"
#include "tests/support/streams.h"

enum class Road { kernel_started, bad_properties, data_error, none_of_the_three };

using Events = std::vector<Event>;
void PrintTo(const Event& event, std::ostream* out);

// The pairs of cache operations on `count` lines from `first` upwards.
Events line_maintenance(uint32_t first, uint32_t count);

constexpr Arguments boot_arguments = {2, 0xFFFFFFFF, 0x80001234, 0x0BADCAFE};

class Boot {
 public:
  // Runs the boot to its end. The test fails unless
  //  - the serial line shows exactly the bytes of one of the three roads, and the run ends to suit;
  //  - each load and store was within the loader's regions, and the stack under 512 bytes;
  //  - at a hand-off, a0 to a3 and sp are as they were and the kernel is coherent.
  explicit Boot(const Image& booted);
  explicit Boot(const Bytes& stream, const Addresses& addresses = {});

  // The bytes from the load address up to the last that the loader stored there.
  Bytes unpacked() const;

  // The eight words at the copy end.
  std::vector<uint32_t> variables() const;

  // Those of load_kernel alone.
  Events cache_operations() const;

  Image image;
  Board board;
  Road road = Road::none_of_the_three;

 private:
  void run_startup();
  End run_load_kernel();
  void find_road(End end);

  uint32_t unpacked_end_;
};

// The stream boots, and unpacks to exactly this kernel.
void expect_boots(const Bytes& stream, const Bytes& kernel);

inline bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}
