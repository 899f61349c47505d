// The console routines, called in loader.elf on the emulated board.

#include <variant>

#include "tests/support/boot.h"
#include "tests/support/call.h"

namespace {

using namespace std::string_literals;

// An argument: a word, or a string whose address becomes the word.
using Argument = std::variant<int64_t, std::string>;

// Googletest builds a new fixture for each test, so every test starts with its own freshly loaded
// board and an unused string area. The routines are called directly and the boot itself is never
// run.
class Console : public testing::Test {
 protected:
  Console() { board.load(loader(), {}); }

  // Linked on first use and then shared by all tests in the process, since a link is slow and
  // nothing here changes the file. The 18 zero bytes merely stand in the stream's place; no test
  // here unpacks them.
  static const ElfFile& loader() {
    static const ElfFile file = link_image(Bytes(18)).loader;
    return file;
  }

  // Hands out memory upwards from 0x80100000 and never takes any back, so strings from earlier
  // calls in a test stay intact. The text may hold zeros of its own; one more is added behind it.
  // Addresses are not aligned: after "abc" the next string starts 4 bytes on.
  uint32_t place(const std::string& text) {
    const uint32_t address = free_memory_;
    board.write(address, bytes_of(text + '\0'));
    free_memory_ += text.size() + 1;
    return address;
  }

  // Reads exactly size bytes and does not stop at a zero, so tests can compare zeros and text that
  // has no terminator.
  std::string text_at(uint32_t address, uint32_t size) const {
    const Bytes bytes = board.read(address, size);
    return std::string(bytes.begin(), bytes.end());
  }

  // Does everything for a call except running it, so that a test can still change the breakpoint
  // or the return address. Strings are placed in argument order, and old events are dropped so
  // that only the routine's own remain.
  void prepare(const std::string& routine, const std::vector<Argument>& arguments) {
    std::vector<uint32_t> words;
    for (const Argument& argument : arguments) {
      const std::string* const text = std::get_if<std::string>(&argument);
      // The cast keeps the low 32 bits, so -42 becomes 0xFFFFFFD6 while 0xFFFFFFFF passes as it
      // is. That is why an argument is held in 64 bits.
      words.push_back(text ? place(*text) : static_cast<uint32_t>(std::get<int64_t>(argument)));
    }
    board.events.clear();
    prepare_call(board, loader().symbol(routine), words);
  }

  // Gives the way the run ended: End::breakpoint when the routine has returned, End::halt when it
  // hangs. The limit keeps a routine that does neither from blocking the tests.
  End call(const std::string& routine, const std::vector<Argument>& arguments) {
    prepare(routine, arguments);
    return board.run(100'000);
  }

  Board board{default_uart};

 private:
  uint32_t free_memory_ = 0x80100000;
};

TEST_F(Console, PutCharWaitsForBit5BeforeAndAfterTheWrite) {
  // Only 0x20 and 0xFFFFFF20 have bit 5 set. The wait before the write must therefore take four
  // reads, passing over 0xFFFFFFDF, which has every other bit, and the wait after it must take
  // two.
  board.line_status = {0x00, 0x40, 0xFFFFFFDF, 0x20, 0x1F, 0xFFFFFF20};
  // The argument has bits above the character, and the expected transmit event shows that the
  // whole word reaches the UART unmasked.
  ASSERT_EQ(call("serial_put_char", {0x12345641}), End::breakpoint);
  const Events expected = {
      {Event::status_read, 0x00},       {Event::status_read, 0x40},
      {Event::status_read, 0xFFFFFFDF}, {Event::status_read, 0x20},
      {Event::transmit, 0x12345641},    {Event::status_read, 0x1F},
      {Event::status_read, 0xFFFFFF20},
  };
  EXPECT_EQ(board.events, expected);
}

TEST_F(Console, OutputSendsEachByteBetweenTwoWaits) {
  const struct {
    Argument text;
    int length;
    std::vector<uint32_t> words;
  } cases[] = {
      {"abc\n", 4, {'a', 'b', 'c', '\n', '\r'}},
      {"a\n", 1, {'a'}},
      {"\r\n\r\n", 4, {'\r', '\n', '\r', '\r', '\n', '\r'}},
      {"\x80\xFF\x7F\x8A", 4, {0xFFFFFF80, 0xFFFFFFFF, 0x7F, 0xFFFFFF8A}},
      {"", 1, {}},
      {"\0\0"s, 2, {0, 0}},
      {std::string(300, 'x'), 300, std::vector<uint32_t>(300, 'x')},
      // Reading at address 0 would be an exception.
      {0, 0, {}},
      {0, -1, {}},
      {0, INT32_MIN, {}},
  };
  // The length decides where output stops, so zero bytes are sent and "a\n" with length 1 loses
  // its newline. Each newline sent is followed by a carriage return. Bytes from 0x80 up arrive
  // sign-extended: 0x80 is written as 0xFFFFFF80.
  for (const auto& [text, length, words] : cases) {
    ASSERT_EQ(call("console_output", {-1, text, length}), End::breakpoint) << length;
    Events expected;
    for (const uint32_t word : words) {
      // No line_status is set here, so each wait is expected to end at its first read, 0x60, which
      // has bit 5 set.
      const Event ready{Event::status_read, 0x60};
      expected.insert(expected.end(), {ready, {Event::transmit, word}, ready});
    }
    EXPECT_EQ(board.events, expected);
  }
}

// Zero padding goes between sign and digits, as in "-042", while other padding goes in front of
// the sign, as in "**-42". Left-aligned fields are filled with spaces whatever the pad is. A flag
// of 0x100 counts as set, although its low byte is zero.
TEST_F(Console, FormatNumberTouchesExactlyItsField) {
  const struct {
    std::vector<Argument> arguments;  // value, base, negative, width, left, pad, upper
    std::string field;
  } cases[] = {
      {{0, 10, 0, 0, 0, ' ', 0}, "0"},
      {{0, 10, 1, 5, 0, '0', 0}, "-0000"},
      {{42, 10, 1, 4, 0, '0', 0}, "-042"},
      {{42, 10, 1, 3, 0, '0', 0}, "-42"},
      {{42, 10, 0x100, 5, 0, '*', 0}, "**-42"},
      {{42, 10, 0, 5, 0, '0', 0}, "00042"},
      {{42, 10, 1, 5, 0x100, '0', 0}, "-42  "},
      {{42, 10, 0, 5, 1, '*', 0}, "42   "},
      {{0xA9F, 16, 0, 0, 0, ' ', 0}, "a9f"},
      {{0xA9F, 16, 0, 0, 0, ' ', 0x100}, "A9F"},
      {{0xFFFFFFFF, 10, 0, 12, 0, ' ', 0}, "  4294967295"},
      {{0xFFFFFFFF, 2, 1, 0, 0, ' ', 0}, "-" + std::string(32, '1')},
      {{7, 10, 1, INT32_MIN, 0, '0', 0}, "-7"},
  };
  for (const auto& [arguments, field] : cases) {
    // The field starts one byte into 40 marks, which leaves a mark on both sides. The longest
    // field, a sign and 32 binary digits, needs 33 bytes, so it fits. A terminating zero would
    // overwrite the mark behind the field and fail the test.
    const uint32_t buffer = place(std::string(40, '#')) + 1;
    ASSERT_EQ(call("format_number", concat({buffer}, arguments)), End::breakpoint) << field;
    EXPECT_EQ(board.reg(v0), field.size());
    EXPECT_EQ(text_at(buffer - 1, field.size() + 2), "#" + field + "#");
  }
}

// In call the format comes first, followed by the values it consumes.
struct Printing {
  std::vector<Argument> call;
  std::string serial;
};

// An unknown conversion character prints itself and takes no argument, so the 5 behind "%i|%p" is
// still there for the final %d. That holds for '+', ' ' and '#' too, which are no flags here. A
// precision is read but does not shorten a string, and a format that ends inside a conversion
// simply ends the output.
TEST_F(Console, PrintfSpeaksTheWholeFormatLanguage) {
  const Printing cases[] = {
      {{"%d|%5d|%-5d|%05D", -42, -42, -42, -42}, "-42|  -42|-42  |-0042"},
      {{"%012d|%-012d|", INT32_MIN, INT32_MIN}, "-02147483648|-2147483648 |"},
      {{"%u %U %o %O %d", -1, -1, -1, 8, -1}, "4294967295 4294967295 37777777777 10 -1"},
      {{"%x %X %08x %lx\n", 0xABC, 0xABC, 0x80060000, 0xABC}, "abc ABC 80060000 abc\n\r"},
      {{"%b|%08b|%-8b|", 5, 5, 0}, "101|00000101|0       |"},
      {{"[%c][%3c][%-3c][%03c]", 0x341, 'B', 'E', 'F'}, "[A][  B][E  ][  F]"},
      {{"[%c][%3c]", 0x100, 0}, "[][  \0]"s},
      {{"[%6s][%-6s][%.2s][%06s]", "hey", "hey", "hey", "hey"}, "[   hey][hey   ][hey][   hey]"},
      {{"[%2s][%5s][%s][%s]", "hello", "", "", "50%d"}, "[hello][     ][][50%d]"},
      {{"%%|%i|%p|%B|%C|%S|%5%|%\xE4|%d", 5}, "%|i|p|B|C|S|%|\xE4|5"},
      {{"%+d|% d|%#x|%0-5d|%--5d|%d", 5}, "+d| d|#x|-5d|-5d|5"},
      {{"%-ld|%lld|%Ld|%l-5d|%l05x", 7, 10}, "ld|ld|Ld|7    |0000a"},
      {{"%005d|%00d|%5.3d|%.d|%5.3.2d", 7, 7, 42, 43}, "00007|7|   42|43|.2d"},
      {{"end%\0more"s}, "end"},
      {{"end%l-08.5\0more"s}, "end"},
      // Widths wrap at 32 bits: these are 5, 0 and three times -5.
      {{"%4294967301d|%4294967296d|", 3, 3}, "    3|3|"},
      {{"%4294967291d|%4294967291c|%-4294967291s|", 3, 'c', "s"}, "3|c|s|"},
      {{std::string(256, 'r')}, std::string(256, 'r')},
      {{"%256d", 1}, std::string(255, ' ') + "1"},
      {{"%-256c", 'c'}, "c" + std::string(255, ' ')},
      {{"%s", std::string(256, 's')}, std::string(256, 's')},
  };
  for (const auto& [arguments, serial] : cases) {
    ASSERT_EQ(call("console_printf", arguments), End::breakpoint) << serial;
    EXPECT_EQ(board.serial(), serial);
  }
}

TEST_F(Console, PrintfHangsOnMoreThan256BytesBeforeBuildingAnyOfThem) {
  const Printing cases[] = {
      {{"abc%%" + std::string(257, 'r')}, "abc%"},
      {{"[%257d", 1}, "["},
      {{"%-257c", 'c'}, ""},
      {{"%257s", "s"}, ""},
      {{"%s", std::string(257, 's')}, ""},
      {{"%2147483647x", 1}, ""},
  };
  for (const auto& [arguments, serial] : cases) {
    // The one byte allowed is a character's own place, which is not in the field.
    int bytes_stored = 0;
    // The callback refers to this round's counter, so it has to be replaced in each round before
    // the board runs again. A field built before the length check would show up as many one-byte
    // stores.
    board.on_access = [&](const Access& access) {
      bytes_stored += access.store && access.size == 1;
    };
    // The text in front of the oversized piece has already been sent by then, so it precedes the
    // error message.
    ASSERT_EQ(call("console_printf", arguments), End::halt);
    EXPECT_EQ(board.serial(), serial + "fatal error in lp_Print!");
    EXPECT_LE(bytes_stored, 1);
  }
}

TEST_F(Console, LpPrintHandsOverWholeRunsAndFields) {
  const uint32_t format = place("at %d%d%y%");
  const uint32_t args = 0x80200000;
  board.write_word(args, 1);
  board.write_word(args + 4, 23);
  prepare("lp_Print", {format, args});

  // Each call's text, and where it stands in the format if it does.
  std::vector<std::pair<std::string, int>> calls;
  board.write_word(return_address, 0x1000FFFF);  // a halt, since the breakpoint is needed here
  // This must follow prepare, which sets a breakpoint of its own for the return. Each run then
  // stops on entry to console_output, while its arguments are still in the registers.
  board.breakpoint = loader().symbol("console_output");
  while (board.run(100'000) == End::breakpoint) {
    const auto [context, text, length, unused] = board.arguments();
    EXPECT_EQ(context, 0u);
    // The format is 10 characters long, so offset 10 is its terminator. The subtraction is
    // unsigned: text below the format wraps to a huge offset and gives -1, just like text far
    // above it.
    calls.emplace_back(text_at(text, length), text - format <= 10 ? text - format : -1);
  }
  // Empty runs are handed over too: {"", 5} is the gap between the two %d. The unknown %y is
  // passed straight from the format at offset 8, and the last call carries a single zero byte from
  // elsewhere.
  const decltype(calls) expected = {{"at ", 0}, {"1", -1}, {"", 5},  {"23", -1}, {"", 7},
                                    {"y", 8},   {"", 9},   {"", 10}, {"\0"s, -1}};
  EXPECT_EQ(calls, expected);
  // A halt alone could also be the hang after a fatal error; the address shows that lp_Print
  // returned.
  EXPECT_EQ(board.pc, return_address);
}

}  // namespace
