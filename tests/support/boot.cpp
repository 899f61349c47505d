/*
 * Boots a stream on the emulated board and reports as test failures whatever breaks the rules that
 * hold for every boot, so constructing a Boot is already a test. The constructor loads the image,
 * runs the startup code as far as load_kernel, then runs load_kernel to its end and names the
 * outcome from the serial text. During both runs a watcher checks each memory access against the
 * regions allowed at that stage. In the second run it also records how far the output has grown,
 * which later tells which bytes were unpacked.
 */
#include "tests/support/boot.h"

#include <algorithm>
#include <cstdio>

namespace {

// A range whose end is not part of it. An access must lie inside as a whole: four bytes starting
// two before the end are outside.
struct Region {
  uint32_t start;
  uint32_t end;

  bool holds(const Access& access) const {
    return access.address >= start && access.address + access.size <= end;
  }
};

// Fails at the first stray access only: there may be millions.
void watch(Board& board, std::function<bool(const Access&)> is_allowed) {
  // The flag lives in the callback, so a new call of watch can report one stray access again. The
  // callback refers to the board and must not outlive it.
  board.on_access = [&board, is_allowed, reported = false](const Access& access) mutable {
    if (is_allowed(access) || reported) return;
    reported = true;
    ADD_FAILURE() << "Stray " << (access.store ? "store to " : "load from ") << hex(access.address)
                  << " at " << hex(board.pc);
  };
}

// A link takes longer than a small boot, and sees nothing of a stream but its length.
Image image_around(const Bytes& stream, const Addresses& addresses) {
  // Kept for the whole process. The addresses belong to the key because they change the layout
  // even when the length is the same.
  static std::map<std::pair<size_t, Addresses>, Image> linked;
  const std::pair key{stream.size(), addresses};
  if (!linked.contains(key)) linked.emplace(key, link_image(stream, addresses));
  // Work on a copy: the cached image still holds the first stream of this length, which is then
  // overwritten by the one asked for. Equal lengths make it fit exactly.
  Image image = linked.at(key);
  std::ranges::copy(stream, image.boot.segment.begin() + image.loader_size());
  return image;
}

}  // namespace

// Googletest finds this by its name and uses it to show events when a comparison fails. The names
// must stand in the order of the event kinds, which serve as the index.
void PrintTo(const Event& event, std::ostream* out) {
  constexpr const char* kinds[] = {"mtc0", "cache", "ehb", "sync", "status", "transmit"};
  *out << kinds[event.kind] << " " << event.which << " " << hex(event.value);
}

// Lists two operations for each 32-byte line, 0x15 before 0x10, and finishes a line before going
// on to the next. count is in lines, not bytes.
Events line_maintenance(uint32_t first, uint32_t count) {
  Events events;
  for (uint32_t i = 0; i < count; ++i) {
    events.push_back({Event::cache, first + 32 * i, 0x15});
    events.push_back({Event::cache, first + 32 * i, 0x10});
  }
  return events;
}

// The board and the output's end are set from the member image, so image must be initialised
// before them. The end starts at the load address, which means that nothing is unpacked yet.
Boot::Boot(const Image& booted)
    : image(booted), board(image["uart_base"]), unpacked_end_(image["load_address"]) {
  board.load(image.boot, boot_arguments);
  run_startup();
  find_road(run_load_kernel());
  // The watcher moves the output's end and reports stray accesses, so it is removed before a test
  // goes on using the board.
  board.on_access = nullptr;

  EXPECT_LT(image["stack_top"] - board.lowest_sp, 512u);
  // The remaining checks concern the hand-off to the kernel, which the two error roads never
  // reach.
  if (road != Road::kernel_started) return;
  EXPECT_EQ(board.arguments(), boot_arguments);
  EXPECT_EQ(board.reg(sp), image["stack_top"] - 16);
  EXPECT_TRUE(board.coherent(image["load_address"], image["link_address"]));
}

Boot::Boot(const Bytes& stream, const Addresses& addresses)
    : Boot(image_around(stream, addresses)) {}

// Startup may load only from the image where it was loaded, and store only to the copy and the
// variables behind it.
void Boot::run_startup() {
  const Region copy{image["link_address"], image["copy_end"]};
  const Region source{image["load_address"], image["load_address"] + (copy.end - copy.start)};
  const Region copy_and_variables{copy.start, image["stack_bottom"]};
  watch(board, [=](const Access& access) {
    return (access.store ? copy_and_variables : source).holds(access);
  });
  board.breakpoint = image["load_kernel"];
  EXPECT_EQ(board.run(1000 + 2 * image.boot.segment.size()), End::breakpoint);
  // Both are cleared for the second run: load_kernel must not stop at its own entry, and the
  // events are to show only what it does itself.
  board.breakpoint.reset();
  board.events.clear();
}

End Boot::run_load_kernel() {
  const uint32_t stream_size = image["image_end"] - image["stream_start"];
  const Bytes header = board.read(image["stream_start"], header_size);
  // The size's low word, stored with its low byte first from offset 5. The high word is ignored,
  // and a size too large for the room is limited to it in the next line.
  const uint32_t size = header[5] | header[6] << 8 | header[7] << 16 | uint32_t{header[8]} << 24;
  const uint32_t most_output = std::min(size, image["link_address"] - image["load_address"]);
  // The number of four-byte workspace entries depends on two of the values in the properties byte.
  // For 93 these are 3 and 0, so there are 1846 + (768 << 3) = 7990 entries.
  const uint32_t entries = 1846 + (768 << (header[0] % 9 + header[0] / 9 % 5));

  const Region kernel{image["load_address"], image["load_address"] + most_output};
  const Region copy{image["link_address"], image["image_end"]};
  const Region variables{image["copy_end"], image["stack_bottom"]};
  const Region stack_and_workspace{image["stack_top"] - 512, image["stack_top"] + 4 * entries};
  watch(board, [=, this](const Access& access) {
    if (kernel.holds(access)) {
      // A store moves the end first and so passes the check below. A load must begin under the
      // end, since behind it lie remains of the loaded image and not output.
      if (access.store) unpacked_end_ = std::max(unpacked_end_, access.address + access.size);
      return access.address < unpacked_end_;
    }
    // The variables can lie directly behind the stream; reading a byte of them is an overrun.
    return stack_and_workspace.holds(access) || (copy.holds(access) && !access.store) ||
           (variables.holds(access) && access.size == 4);
  });

  // One input byte can hold some 360 coded bits, and a copied byte costs a few instructions.
  return board.run(100'000 + 10'000 * uint64_t{stream_size} + 10 * uint64_t{entries + most_output});
}

// A road needs both the right kind of end and the exact serial text, so a missing or additional
// character leaves it at none_of_the_three and fails the test.
void Boot::find_road(End end) {
  char address[9];
  std::snprintf(address, sizeof address, "%08x", image["load_address"]);
  const std::string banner =
      "\n\r\n\rQuarnet kernel loader for AR7XXX/AR9XXX\n\r"
      "LZMA payload; a0-a3 go to the kernel unchanged.\n\r";
  const std::string started =
      banner + "Decompressing kernel... done!\n\rStarting kernel at " + address + "...\n\r\n\r";
  const std::string refused = banner + "Incorrect LZMA stream properties!\n\r";
  const std::string failed = banner + "Decompressing kernel... failed, data error!\n\r";
  const std::string halted = "\n\rSystem halted!\n\r";

  const std::string serial = board.serial();
  if (end == End::hand_off && serial == started) road = Road::kernel_started;
  if (end == End::halt && serial == refused + halted) road = Road::bad_properties;
  if (end == End::halt && serial == failed + halted) road = Road::data_error;
  EXPECT_NE(road, Road::none_of_the_three) << end << " at " << hex(board.pc) << " after\n"
                                           << serial;
}

// After a data error this is the part that was written before it, and it is empty if nothing was.
Bytes Boot::unpacked() const {
  return board.read(image["load_address"], unpacked_end_ - image["load_address"]);
}

// The eight words fill the 32 bytes from the copy's end to the bottom of the stack.
std::vector<uint32_t> Boot::variables() const {
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < 8; ++i) words.push_back(board.read_word(image["copy_end"] + 4 * i));
  return words;
}

// Filters a copy, so the board's own list stays complete. It starts at load_kernel, because the
// events of startup were dropped.
Events Boot::cache_operations() const {
  Events operations = board.events;
  std::erase_if(operations, [](const Event& event) { return event.kind != Event::cache; });
  return operations;
}

void expect_boots(const Bytes& stream, const Bytes& kernel) {
  const Boot boot(stream);
  EXPECT_EQ(boot.road, Road::kernel_started);
  EXPECT_EQ(boot.unpacked(), kernel);
}
