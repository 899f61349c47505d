// load_kernel: the three roads, the variables and the cache maintenance. Boot itself holds each
// boot to the bytes on the serial line, the memory map and the state at the hand-off.

#include "tests/support/boot.h"

#include "tests/support/call.h"

namespace {

// Runs on from a halt in 100 short turns. Each must halt again at the same place, without a store
// or an event; the events of the boot itself are cleared first.
void expect_stays_halted(Boot& boot) {
  const uint32_t place = boot.board.pc;
  boot.board.events.clear();
  boot.board.on_access = [](const Access& access) { EXPECT_FALSE(access.store); };
  for (int turn = 0; turn < 100; ++turn) {
    ASSERT_EQ(boot.board.run(10), End::halt);
    ASSERT_EQ(boot.board.pc, place);
  }
  EXPECT_EQ(boot.board.events, Events());
}

TEST(Roads, AGoodStreamStartsTheKernel) {
  const Bytes kernel = sample_bytes(0x12345);
  const Bytes stream = pack(kernel, {.lc = 3, .lp = 1, .pb = 2});
  const Boot boot(stream);
  ASSERT_EQ(boot.road, Road::kernel_started);
  EXPECT_EQ(boot.unpacked(), kernel);
  // The first two values are those left by the header's 13 bytes, so decoding the rest does not
  // move them. The next four are decoder_props, whose workspace starts at the top of the stack.
  const std::vector<uint32_t> variables = {uint32_t(stream.size() - 13),
                                           boot.image["stream_start"] + 13,
                                           3,
                                           1,
                                           2,
                                           boot.image["stack_top"],
                                           0x12345,
                                           default_load};
  EXPECT_EQ(boot.variables(), variables);

  // The cache operations are all that stands between "done!" and the start message.
  std::string order;
  // Builds one string in order of time, with a star for each event that is not serial traffic.
  // Status reads are left out.
  for (const Event& event : boot.board.events) {
    if (event.kind == Event::status_read) continue;
    order += event.kind == Event::transmit ? static_cast<char>(event.value) : '*';
  }
  // Two operations for each line: 0x12345 is 74565 bytes, which is 2330 full lines and a part of
  // one, so 4662 operations.
  const size_t operations = 2 * (0x12345 / 32 + 1);
  EXPECT_TRUE(contains(order, "done!\n\r" + std::string(operations, '*') + "Starting"));
  EXPECT_EQ(order.size(), boot.board.serial().size() + operations);
}

TEST(Roads, ABadPropertiesByteHaltsOnceTheHeaderIsRead) {
  // 225 is the first invalid value and 255 the last.
  for (const uint8_t properties : {225, 255}) {
    const Bytes stream = with_size(with_byte(pack(sample_bytes(99)), 0, properties), 0x80EE7185);
    Boot boot(stream);
    ASSERT_EQ(boot.road, Road::bad_properties);
    EXPECT_EQ(boot.unpacked(), Bytes());
    const uint32_t remaining = stream.size() - 13;
    const uint32_t cursor = boot.image["stream_start"] + 13;
    // The size is already stored when the byte is refused, but decoder_props is still all zero.
    EXPECT_EQ(boot.variables(),
              (std::vector<uint32_t>{remaining, cursor, 0, 0, 0, 0, 0x80EE7185, default_load}));
    expect_stays_halted(boot);
  }
}

TEST(Roads, ADataErrorHaltsAndLeavesWhatWasWritten) {
  const Bytes kernel = sample_bytes(2000);
  Boot boot(cut_to(pack(kernel), 300));
  ASSERT_EQ(boot.road, Road::data_error);
  // The sample compresses well, so 300 bytes of stream yield more than 300 bytes of kernel before
  // the input runs out.
  EXPECT_GT(boot.unpacked().size(), 300u);
  EXPECT_EQ(boot.unpacked(), cut_to(kernel, boot.unpacked().size()));
  EXPECT_EQ(boot.cache_operations(), Events());
  expect_stays_halted(boot);
}

TEST(StreamHeader, IsReadBy13CallsOfNextStreamByte) {
  // The invalid first byte makes the loader halt after the header, so no call for compressed data
  // is counted. It also shows, further down, that a byte of 0xFF comes back as 255 and not as -1.
  const Bytes stream = with_byte(random_bytes(18), 0, 0xFF);
  const Image image = link_image(stream);
  Board board(default_uart);
  board.load(image.boot, boot_arguments);
  board.breakpoint = image["next_stream_byte"];
  int calls = 0;
  while (board.run(100'000) == End::breakpoint) ++calls;
  EXPECT_EQ(calls, 13);

  // The cursor has moved past the header by now, so it goes back to the first byte.
  board.write_word(image["stream_cursor"], image["stream_start"]);
  prepare_call(board, image["next_stream_byte"], {});
  ASSERT_EQ(board.run(100), End::breakpoint);
  EXPECT_EQ(board.reg(v0), 255u);
}

TEST(CacheMaintenance, CoversExactlyTheKernelsLines) {
  // The end marker stops decoding after 40 bytes whatever size the header claims. A claim of 100
  // bytes still means 4 lines, as long as it fits the room; one beyond the room, or none at all,
  // leaves the 40 bytes written, which is 2 lines.
  const Bytes marked = pack(sample_bytes(40), {.end_marker = true});
  const uint32_t room = default_link - default_load;
  const struct {
    const char* name;
    Bytes stream;
    uint32_t lines;
    uint32_t load = default_load;
  } cases[] = {
      {"one_byte", pack(Bytes(1)), 1},
      {"one_line", pack(Bytes(32)), 1},
      {"one_line_and_a_byte", pack(Bytes(33)), 2},
      {"starts_inside_a_line", pack(Bytes(32)), 2, default_load + 16},
      {"size_beyond_the_marker", with_size(marked, 100), 4},
      {"size_is_the_room", with_size(marked, room), room / 32},
      {"size_above_the_room", with_size(marked, room + 1), 2},
      {"size_not_stored", with_size(marked, size_not_stored), 2},
  };
  for (const auto& [name, stream, lines, load] : cases) {
    SCOPED_TRACE(name);
    const Boot boot(stream, {.load = load});
    EXPECT_EQ(boot.road, Road::kernel_started);
    // The expected operations start at default_load even for a load address 16 bytes further on,
    // as that lies in the same line.
    EXPECT_EQ(boot.cache_operations(), line_maintenance(default_load, lines));
  }
}

}  // namespace
