// From the entry point to load_kernel.

#include "tests/support/boot.h"

namespace {

constexpr uint32_t status_register = 12;
constexpr uint32_t config_register = 16;

class Startup : public testing::Test {
 protected:
  // Plays a boot loader that leaves this value in a coprocessor-0 register. Gives the register as
  // it then reads, since not all of its bits can be written.
  uint32_t leave_in_cp0(uint32_t number, uint32_t value) {
    const uint32_t code = 0x80000000 + 0x100 * number;
    board.write_word(code, 0x40840000 | number << 11);      // mtc0 a0, number
    board.write_word(code + 4, 0x40020000 | number << 11);  // mfc0 v0, number
    board.set_reg(a0, value);
    board.pc = code;
    board.breakpoint = code + 8;
    EXPECT_EQ(board.run(10), End::breakpoint);
    board.events.clear();
    return board.reg(v0);
  }

  void run_to_load_kernel() {
    board.breakpoint = image["load_kernel"];
    ASSERT_EQ(board.run(100'000), End::breakpoint);
  }

  // Its length is odd, so the copy has a tail.
  const Image image = link_image(random_bytes(1001));
  Board board{default_uart};
};

TEST_F(Startup, SetsUpTheProcessorInOrder) {
  // Status: CU1, BEV, interrupt mask 0xA5, both KSU bits, ERL, EXL, IE. Config: K0 all ones.
  ASSERT_EQ(leave_in_cp0(status_register, 0x2040A51F), 0x2040A51Fu);
  const uint32_t config = leave_in_cp0(config_register, 7);
  ASSERT_EQ(config & 0x80000007, 0x80000007);

  board.load(image.boot, boot_arguments, default_link);
  run_to_load_kernel();
  const Events expected = {
      {Event::cp0_write, 0, 18},
      {Event::cp0_write, 0, 19},
      {Event::cp0_write, 0, 13},
      {Event::cp0_write, 0x3040A500, status_register},
      {Event::ehb},
      {Event::cp0_write, config - 7 + 3, config_register},
      {Event::cp0_write, 0, 9},
      {Event::cp0_write, 0, 11},
      {Event::ehb},
  };
  EXPECT_EQ(board.events, expected);
}

class StartupFrom : public Startup, public testing::WithParamInterface<uint32_t> {};

TEST_P(StartupFrom, ReachesLoadKernelInTheCopy) {
  const uint32_t run_address = GetParam();
  const bool in_place = run_address == default_link;
  const uint32_t copy_length = image["copy_end"] - default_link;
  board.load(image.boot, boot_arguments, run_address);
  const Bytes image_and_tail = board.read(run_address, copy_length);
  ASSERT_NE(board.read(image["copy_end"], 32), Bytes(32));

  std::vector<uint32_t> stores;
  board.on_access = [&](const Access& access) {
    if (access.store) stores.push_back(access.address);
  };
  run_to_load_kernel();

  EXPECT_EQ(board.read(default_link, copy_length), image_and_tail);
  EXPECT_EQ(board.read(image["copy_end"], 32), Bytes(32));
  EXPECT_EQ(board.arguments(), boot_arguments);
  EXPECT_EQ(board.reg(sp), image["stack_top"] - 16);

  std::vector<uint32_t> ascending_words;
  for (uint32_t word = in_place ? image["copy_end"] : default_link; word < image["stack_bottom"];
       word += 4) {
    ascending_words.push_back(word);
  }
  EXPECT_EQ(stores, ascending_words);

  constexpr size_t set_up_events = 9;
  ASSERT_GE(board.events.size(), set_up_events);
  const Events maintenance =
      concat(line_maintenance(default_link, copy_length / 32), {{Event::sync}});
  EXPECT_EQ(Events(board.events.begin() + set_up_events, board.events.end()),
            in_place ? Events() : maintenance);
}

INSTANTIATE_TEST_SUITE_P(LoadAddressLinkAddressAndAbove, StartupFrom,
                         testing::Values(default_load, default_link, 0x82000004));

}  // namespace
