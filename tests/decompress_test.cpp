// Which streams unpack, to what, and which are data errors.

#include "tests/support/boot.h"

namespace {

const std::string digits = "0123456789";

// Starts a symbol list with the text as plain literals, so that matches added afterwards have
// earlier output to copy from.
Symbols after(const std::string& text) {
  return Symbols().literals(text);
}

// The byte packs three values as (third * 5 + second) * 9 + first, with 9, 5 and 5 choices, hence
// 225 in all. For example, 93 gives 3, 0 and 2.
TEST(Decompress, DecodesWithEveryPropertiesByte) {
  const Bytes kernel = sample_bytes(1500);
  for (int properties = 0; properties < 225; ++properties) {
    SCOPED_TRACE(properties);
    const Bytes stream = pack(kernel, {properties % 9, properties / 9 % 5, properties / 45});
    // Makes sure that the packer wrote the intended byte; otherwise the loop could pass without
    // covering all values.
    ASSERT_EQ(stream[0], properties);
    expect_boots(stream, kernel);
  }
}

TEST(Decompress, AcceptsWhatAStricterDecoderWouldNot) {
  const Bytes abc = bytes_of("abc");
  // The header promises 1000 bytes, but the end marker comes after three.
  const Bytes marked = after("abc").end_marker().stream(1000);
  // The match reaches back 5003 bytes, to the very first one, and copies "far" again. Changing
  // only the dictionary size in the header must make no difference to that.
  const std::string far = "far" + std::string(5000, '.');
  const Bytes far_match = after(far).match(far.size(), 3).stream(far.size() + 3);
  const struct {
    const char* name;
    Bytes stream;
    Bytes kernel;
  } cases[] = {
      {"first_data_byte_1", with_byte(pack(abc), header_size, 0x01), abc},
      {"first_data_byte_255", with_byte(pack(abc), header_size, 0xFF), abc},
      {"match_beyond_dictionary", with_dictionary(far_match, 0), bytes_of(far + "far")},
      {"largest_dictionary", with_dictionary(far_match, UINT32_MAX), bytes_of(far + "far")},
      {"marker_before_size", marked, abc},
      {"marker_leaves_code_1", with_byte(marked, marked.size() - 1, marked.back() + 1), abc},
      {"marker_then_junk", concat(marked, random_bytes(50)), abc},
      {"marker_behind_size", with_size(marked, 3), abc},
      {"bad_match_behind_size", after("abc").match(99, 2).stream(3), abc},
      {"high_size_word_set", with_size(pack(abc), 0x1234567800000003), abc},
      {"size_ends_inside_match", after("ab").match(2, 9).stream(5), bytes_of("ababa")},
      {"match_from_first_byte", after("abc").match(3, 2).stream(5), bytes_of("abcab")},
      {"one_byte_repeat_second", after("a").one_byte_repeat().stream(2), bytes_of("aa")},
      {"oldest_repeat_second", after("a").repeat(3, 3).stream(4), bytes_of("aaaa")},
  };
  // The stated size ends the output even inside a match: "ab" and a match of distance 2 and length
  // 9 give "ababa" for size 5. Repeat distances start out at one byte, so after a single 'a' even
  // the oldest one is usable.
  for (const auto& [name, stream, kernel] : cases) {
    SCOPED_TRACE(name);
    expect_boots(stream, kernel);
  }
}

// A match may reach back only as far as output exists: distance 4 after three bytes is an error,
// and so is any match or repeat at the very start.
TEST(Decompress, StopsAtEachDataError) {
  const Bytes marked = after("abc").end_marker().stream(size_not_stored);
  const struct {
    const char* name;
    Bytes stream;
    // What has been unpacked before the error is found; it stays in memory.
    std::string written;
  } cases[] = {
      {"no_data", cut_to(marked, header_size), ""},
      {"four_data_bytes", cut_to(marked, header_size + 4), ""},
      {"marker_cut_short", cut_to(marked, marked.size() - 1), "abc"},
      {"match_before_start", after("abc").match(4, 2).stream(5), "abc"},
      {"match_first", Symbols().match(1, 2).stream(2), ""},
      {"match_just_short_of_marker", after("abc").match(UINT32_MAX, 2).stream(5), "abc"},
      {"repeat_first", Symbols().repeat(0, 2).stream(2), ""},
      {"oldest_repeat_first", Symbols().repeat(3, 2).stream(2), ""},
      {"one_byte_repeat_first", Symbols().one_byte_repeat().stream(1), ""},
      // These would leave the loader at the load address, to be entered again and again.
      {"size_zero", with_size(marked, 0), ""},
      {"marker_first", Symbols().end_marker().stream(100), ""},
      {"marker_first_size_not_stored", Symbols().end_marker().stream(size_not_stored), ""},
  };
  for (const auto& [name, stream, written] : cases) {
    SCOPED_TRACE(name);
    const Boot boot(stream);
    EXPECT_EQ(boot.road, Road::data_error);
    EXPECT_EQ(boot.unpacked(), bytes_of(written));
  }
}

// The range decoder may fetch its last byte while decoding symbols or only when it finishes. Both
// streams must boot, and both must fail once that byte is missing.
TEST(Decompress, NeedsTheLastByteInTheLoopOrAfterIt) {
  for (const bool after_the_loop : {false, true}) {
    SCOPED_TRACE(after_the_loop);
    // Whether a final byte is wanted depends on the coder's state after the text, so characters
    // are added until the wanted case turns up. The first one added is digits[10 % 7], a '3'.
    std::string text = digits;
    while (after(text).wants_final_byte() != after_the_loop) text += digits[text.size() % 7];
    const Bytes stream = after(text).stream(text.size());
    expect_boots(stream, bytes_of(text));
    EXPECT_EQ(Boot(cut_to(stream, stream.size() - 1)).road, Road::data_error);
  }
}

TEST(Decompress, FillsTheRoomButNeverPassesIt) {
  constexpr uint32_t room = 0x10000;
  // Output starts at the load address and must end before the copy at the link address, so this
  // leaves exactly 0x10000 bytes for it.
  const Addresses close_together = {.link = default_load + room};
  const struct {
    const char* name;
    Bytes kernel;
    // Put into the header after packing, so it can differ from the kernel's true length.
    uint64_t size_in_header;
    bool end_marker;
    bool boots;
  } cases[] = {
      {"exactly_the_room", sample_bytes(room), room, false, true},
      {"marker_one_byte_short", sample_bytes(room - 1), size_not_stored, true, true},
      {"marker_behind_last_byte", sample_bytes(room), size_not_stored, true, true},
      {"no_marker_behind_last_byte", sample_bytes(room), room + 1, false, false},
      {"true_size_one_too_many", sample_bytes(room + 1), room + 1, false, false},
      {"literal_one_too_many", concat(Bytes(room), {1}), size_not_stored, true, false},
      {"match_crosses_the_edge", Bytes(room + 1), size_not_stored, true, false},
      {"match_starts_at_the_edge",
       concat(concat(bytes_of(digits), Bytes(room - 10)), bytes_of(digits)), size_not_stored, true,
       false},
  };
  // The second run of digits in the last case begins at offset 0x10000 exactly, so that match has
  // no room for even one byte. The match that crosses the edge still fills the room before it
  // fails.
  for (const auto& [name, kernel, size, end_marker, boots] : cases) {
    SCOPED_TRACE(name);
    const Boot boot(with_size(pack(kernel, {.end_marker = end_marker}), size), close_together);
    EXPECT_EQ(boot.road, boots ? Road::kernel_started : Road::data_error);
    // A failed boot must also have written everything up to the edge and nothing behind it. The
    // minimum is for the kernel that is one byte shorter than the room.
    EXPECT_EQ(boot.unpacked(), cut_to(kernel, std::min<size_t>(kernel.size(), room)));
  }
}

}  // namespace
