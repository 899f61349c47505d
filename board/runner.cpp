// Boots an image on the emulated board and shows its serial console.

#include <iostream>

#include "board/board.h"

namespace {

constexpr char usage[] = "usage: run-board BOOT.elf LOADER.elf [--run-kernel]";

// Four words that are easy to recognise in the sample kernel's line.
constexpr Arguments arguments = {0x11111111, 0x22222222, 0x33333333, 0x44444444};

// Random data, the worst there is, takes under 300 instructions a byte. The rest covers the
// largest workspace.
uint64_t boot_budget(uint32_t room) {
  return uint64_t{room} * 1000 + 100'000'000;
}
constexpr uint64_t kernel_budget = 1'000'000;

// The boot loader is given the boot image alone. loader.elf tells where the UART is wired and how
// large the kernel can be.
bool boot(const ElfFile& image, const ElfFile& loader, bool run_kernel) {
  Board board(loader.symbol("uart_base"));
  board.on_transmit = [](char character) { std::cout << character << std::flush; };
  board.load(image, arguments);

  End end = board.run(boot_budget(loader.address - image.address));
  if (end == End::hand_off && !board.coherent(image.address, loader.address)) end = End::incoherent;
  if (end == End::hand_off && run_kernel) {
    end = board.run(kernel_budget);
    if (end == End::halt) {
      std::cout << "[board: the kernel has finished]\n";
      return true;
    }
  }

  std::cout << "[board: " << end << " at " << hex(board.pc) << " after " << board.instructions
            << " instructions]\n";
  return end == End::hand_off && !run_kernel;
}

}  // namespace

int main(int argc, char** argv) try {
  const bool run_kernel = argc == 4 && argv[3] == std::string("--run-kernel");
  if (argc != 3 && !run_kernel) fail(usage);
  return boot(read_elf(argv[1]), read_elf(argv[2]), run_kernel) ? 0 : 1;
} catch (const std::exception& error) {
  std::cerr << error.what() << "\n";
  return 2;
}
