// The board notices what the other tests rely on it to notice.

#include "tests/support/boot.h"

namespace {

// Blanks one cache instruction at a time and boots. If the board missed a single one, the other
// tests could not rely on it to find maintenance that is left out.
TEST(Board, NoticesEachCacheOperationThatIsLeftOut) {
  const Image image = link_image(pack(sample_bytes(100)));
  int operations = 0;
  // Stops ahead of the stream, whose data could look like a cache instruction.
  for (uint32_t offset = 0; offset < image.loader_size(); offset += 4) {
    constexpr uint8_t cache_opcode = 0x2F;
    // The code is big-endian, so the opcode is the top six bits of a word's first byte.
    if (image.boot.segment[offset] >> 2 != cache_opcode) continue;
    ++operations;
    Board board(default_uart);
    board.load(image.boot, boot_arguments);
    board.write_word(default_load + offset, 0);  // nop
    EXPECT_EQ(board.run(1'000'000), End::incoherent) << "offset " << offset;
  }
  // Without this count the test would pass if the loop found nothing.
  EXPECT_EQ(operations, 4);
}

TEST(Board, SaysWhyARunEnded) {
  constexpr uint32_t code = 0x80001000;
  const struct {
    const char* name;
    uint32_t instruction;  // with a0 as its address
    uint32_t address;
    End end;
  } cases[] = {
      {"branch_to_itself", 0x1000FFFF, 0, End::halt},
      {"endless_loop", 0x00800008, code, End::out_of_budget},
      {"jump_to_nowhere", 0x00800008, 0, End::exception},
      {"reserved_instruction", 0x0000003F, 0, End::exception},
      {"unaligned_load", 0x8C820000, code + 1, End::exception},
      {"load_beyond_ram", 0x8C820000, 0x90000000, End::exception},
      {"uart_status", 0x8C820000, default_uart + 0x14, End::breakpoint},
      {"uart_other_register", 0x8C820000, default_uart + 4, End::exception},
      {"uart_through_the_cache", 0x8C820000, default_uart + 0x14 - 0x20000000, End::exception},
      {"uart_by_bytes", 0xA0820000, default_uart, End::exception},
  };
  for (const auto& [name, instruction, address, end] : cases) {
    Board board(default_uart);
    // The second word stays zero, a nop, and fills the delay slot of a jump or branch.
    board.write(code, Bytes(8));
    board.write_word(code, instruction);
    board.set_reg(a0, address);
    board.pc = code;
    // An access that the board lets through runs on to here, so a missed fault shows as
    // End::breakpoint.
    board.breakpoint = code + 8;
    EXPECT_EQ(board.run(1001), end) << name;
  }
}

}  // namespace
