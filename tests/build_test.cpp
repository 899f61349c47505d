// The make commands, run as a user runs them.

#include <cstdlib>
#include <filesystem>

#include "tests/support/boot.h"

namespace {

namespace fs = std::filesystem;
using std::to_string;

// 64 KiB between the load and the link address, so that small files can reach the limits.
constexpr uint32_t small_room = 0x10000;
const std::string small_room_setting = "LINK_ADDRESS=" + hex(default_load + small_room);

// Writes the content to a scratch file and gives the make argument that names it. A second call
// with the same name replaces the content, which some tests use to change an input.
std::string kernel_setting(const std::string& name, const Bytes& content) {
  return "KERNEL=" + scratch(name, content);
}

std::string stream_setting(const std::string& name, const Bytes& content) {
  return "STREAM=" + scratch(name, content);
}

Bytes built(const std::string& name) {
  return read_file(scratch("build/" + name));
}

// Writes a shell script that stands in for a tool, and gives the folder that it is in.
std::string fake_tool(const std::string& name, const std::string& script) {
  const std::string folder = "fake-" + name;
  fs::create_directory(scratch(folder));
  // The script needs permission to execute before a shell can find it through PATH.
  fs::permissions(scratch(folder + "/" + name, bytes_of("#!/bin/sh\n" + script)), fs::perms::all);
  return fs::absolute(scratch(folder));
}

void expect_says(const Finished& finished, const Words& pieces) {
  for (const std::string& piece : pieces) EXPECT_PRED2(contains, finished.output, piece);
}

// Checks the default road from a raw kernel to the boot image: the header that the encoder writes,
// the kernel that comes out, and the figures of the summary.
TEST(MakeImage, CompressesAKernelAndSumsUp) {
  const Bytes kernel = sample_bytes(0x1234);
  const Finished finished = make({"image", kernel_setting("kernel", kernel)});
  ASSERT_EQ(finished.status, 0) << finished.output;

  const Image image(scratch("build"));
  const Bytes stream = image.stream();
  // 0x6D stands for lc 1, lp 2 and pb 2. The next four bytes are a dictionary of 8 MiB, and the
  // last eight the size, 0x1234, all little-endian.
  EXPECT_EQ(cut_to(stream, header_size),
            (Bytes{0x6D, 0, 0, 0x80, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Boot(image).unpacked(), kernel);
  // The other tests' short cut gives this very image, and so the defaults are as they expect.
  link_image(stream);
  EXPECT_EQ(built("boot.elf"), read_file(scratch("boot.elf")));
  // With an end marker there would be bytes to spare.
  EXPECT_EQ(Boot(cut_to(stream, stream.size() - 1)).road, Road::data_error);

  // 31960 bytes is the workspace for lc 1 and lp 2, and it starts at the top of the stack. The
  // default link address is 24 MiB into RAM, so the end falls in the 25th.
  expect_says(finished, {"boot.elf: " + to_string(built("boot.elf").size()), "4660 bytes",
                         hex(image["stack_top"] + 31960) + " (25 MiB)"});
}

TEST(MakeImage, TakesAStreamFromXzAsItIs) {
  const Bytes kernel = sample_bytes(5000);
  // With --force, a result from an earlier run does not stop xz.
  run_or_fail({"xz", "--format=lzma", "--force", scratch("for-xz", kernel)});
  const Image image = make_image({"STREAM=" + scratch("for-xz.lzma")});
  EXPECT_EQ(image.stream(), read_file(scratch("for-xz.lzma")));
  const Boot boot(image);
  EXPECT_EQ(boot.road, Road::kernel_started);
  EXPECT_EQ(boot.unpacked(), kernel);
}

// Switches between kernels, a stream and other addresses in one build folder. Each image must come
// from the present input, even where a file's time gives make no reason to rebuild.
TEST(MakeImage, FollowsEveryChangeOfInputAndSetting) {
  const Bytes old_kernel = sample_bytes(700);
  const std::string old = kernel_setting("old", old_kernel);
  // A year old, and so older than all that is built from the new kernel. Going by file times alone
  // would keep the new kernel's image.
  fs::last_write_time(scratch("old"), fs::file_time_type::clock::now() - std::chrono::years(1));
  make_image({kernel_setting("new", random_bytes(700))});
  EXPECT_EQ(Boot(make_image({old})).unpacked(), old_kernel);

  make_image({stream_setting("between", pack(Bytes(9)))});
  const Image moved = make_image(
      {old, "LOAD_ADDRESS=0x80002000", "LINK_ADDRESS=0x80a00000", "UART_BASE=0xb8500000"});
  EXPECT_EQ(moved.boot.entry, 0x80002000);
  EXPECT_EQ(moved["startup"], 0x80A00000);
  EXPECT_EQ(moved["uart_base"], 0xB8500000);
  EXPECT_EQ(Boot(moved).unpacked(), old_kernel);
}

// Compares a build in the usual folder with a parallel one elsewhere. A path or a time that
// slipped into the output would make the bytes differ.
TEST(MakeImage, GivesTheSameBytesInAnyFolderAndBuildsNoMore) {
  const std::string kernel = kernel_setting("kernel", sample_bytes(3000));
  make_image({kernel});
  std::string outside = fs::temp_directory_path() / "quarnet-XXXXXX";
  // mkdtemp fills in the name in place, so the string must not be const.
  ASSERT_TRUE(mkdtemp(outside.data()));
  // Neither of these two folders exists yet, so the build has to create both.
  const std::string elsewhere = outside + "/some/where";
  ASSERT_EQ(make({"image", "-j16", kernel, "BUILD=" + elsewhere}).status, 0);
  EXPECT_EQ(read_file(elsewhere + "/boot.elf"), built("boot.elf"));
  EXPECT_EQ(read_file(elsewhere + "/loader.elf"), built("loader.elf"));
  for (const std::string file : {"run-board", "board", "tests"}) {
    EXPECT_FALSE(fs::exists(elsewhere + "/obj/host/" + file));
  }
  fs::remove_all(outside);
}

TEST(MakeImage, AcceptsEachLimitItself) {
  // Exactly as large as the room, and its stream is short enough to fit there too.
  const Bytes kernel = sample_bytes(small_room);
  const Image image = make_image({small_room_setting, kernel_setting("kernel", kernel)});
  EXPECT_EQ(Boot(image).unpacked(), kernel);

  // The highest valid properties byte and an unpacked size equal to the room. These streams only
  // have to pass the checks and are not booted.
  const Bytes stream = with_byte(with_size(Bytes(18), small_room), 0, 224);
  // With this length the loader and the stream together fill the room to the last byte.
  const uint32_t longest = small_room - image.loader_size();
  for (const uint32_t length : {18u, longest}) {
    const Bytes padded = cut_to(stream, length);
    EXPECT_EQ(make_image({small_room_setting, stream_setting("stream", padded)}).stream(), padded);
  }
}

// Each case runs make with one bad setting or file, looks for its key words in the first line of
// output, and then compares boot.elf with the image built at the start.
TEST(MakeImage, RefusesInOneSentenceAndKeepsTheEarlierImage) {
  const Bytes good = pack(sample_bytes(500));
  const std::string kernel = kernel_setting("good", sample_bytes(500));
  const uint32_t loader_size = make_image({kernel}).loader_size();
  const Bytes earlier = built("boot.elf");
  // 0x81800000 - 0x80060000, the default room in bytes.
  const std::string room = "24772608";

  // Several sizes sit just past a limit. "wide" is one byte too long and rounds up to 65568.
  // "high" would be 1 if it were cut to 32 bits, and "ones" is not the mark for an unstored size,
  // which has 64 bits set. "noise" fits as a raw kernel, but does not compress, so its stream no
  // longer fits beside the loader. "greedy" needs a workspace of 12590296 bytes where 1 MiB is
  // left.
  const struct {
    Words settings;
    Words says;
  } cases[] = {
      {{}, {"KERNEL=", "STREAM="}},
      {{kernel, stream_setting("too", good)}, {"/good", "/too", "not both"}},
      {{"KERNEL=" + scratch("absent")}, {"/absent", "No such file"}},
      {{"KERNEL=" + scratch("build")}, {"/build", "directory"}},
      {{kernel_setting("void", {})}, {"/void", "empty"}},
      {{kernel_setting("long", Bytes(24772609))}, {"/long", "24772609", room}},
      {{kernel_setting("vmlinux", earlier)}, {"/vmlinux", "ELF", "objcopy -O binary"}},
      {{kernel_setting("noise", random_bytes(small_room)), small_room_setting},
       {"/noise", "65536"}},
      {{stream_setting("wide", cut_to(good, small_room - loader_size + 1)), small_room_setting},
       {"/wide", "65568", "65536"}},
      {{stream_setting("short", cut_to(good, 17))}, {"/short", "17 bytes", "18"}},
      {{stream_setting("props", with_byte(good, 0, 225))}, {"/props", "byte 225"}},
      {{stream_setting("zero", with_size(good, 0))}, {"/zero", "0 bytes"}},
      {{stream_setting("big", with_size(good, 24772609))}, {"/big", "24772609", room}},
      {{stream_setting("high", with_size(good, 0x100000001))}, {"/high", "4294967297", room}},
      {{stream_setting("ones", with_size(good, 0xFFFFFFFF))}, {"/ones", "4294967295", room}},
      {{stream_setting("greedy", with_byte(good, 0, 224)), "LINK_ADDRESS=0x8FF00000"},
       {"/greedy", "0x90000000"}},
      {{kernel, "LOAD_ADDRESS=80060000"}, {"LOAD_ADDRESS", "hexadecimal"}},
      {{kernel, "LOAD_ADDRESS=0x180060000"}, {"0x180060000", "32-bit"}},
      {{kernel, "LINK_ADDRESS=0x81800000;true"}, {"LINK_ADDRESS", "hexadecimal"}},
      {{kernel, "LOAD_ADDRESS=0x80060002"}, {"0x80060002", "multiple of 4"}},
      {{kernel, "LINK_ADDRESS=0x81800010"}, {"0x81800010", "multiple of 32"}},
      {{kernel, "LINK_ADDRESS=0x80060000"}, {"LINK_ADDRESS", "not above LOAD_ADDRESS"}},
      {{kernel, "UART_BASE=0x18020000"}, {"0x18020000", "0xB0000000"}},
      {{kernel, "BUILD=two words"}, {"BUILD 'two words'"}},
      {{kernel, "BUILD=a;b"}, {"BUILD 'a;b'"}},
      {{kernel, "BUILD=@a"}, {"BUILD '@a'"}},
  };
  for (const auto& [settings, says] : cases) {
    SCOPED_TRACE(testing::PrintToString(settings));
    Finished finished = make(concat({"image"}, settings));
    EXPECT_NE(finished.status, 0);
    // Keeps the first line alone, so that make's own messages cannot supply a missing word. Output
    // without a line end becomes empty and fails the check.
    finished.output.resize(finished.output.find('\n') + 1);
    expect_says(finished, says);
    EXPECT_EQ(built("boot.elf"), earlier);
  }
}

TEST(MakeImage, RecoversFromAnEncoderThatIsKilledHalfWay) {
  make_image({kernel_setting("kernel", sample_bytes(100))});
  const Bytes earlier = built("boot.elf");

  // Leaves a partial output file and dies from a signal that it cannot catch, so it has no chance
  // to clean up.
  const std::string folder = fake_tool("lzma_alone", "echo half a stream >$3; kill -9 $$");
  const Bytes kernel = sample_bytes(200);
  const std::string second = kernel_setting("kernel", kernel);
  EXPECT_NE(make({"image", second, "PATH=" + folder + ":" + setting("PATH")}).status, 0);
  EXPECT_EQ(built("boot.elf"), earlier);
  // The same command with the real encoder must not take the partial stream for a finished one.
  EXPECT_EQ(Boot(make_image({second})).unpacked(), kernel);
}

// The name holds a space, quotes and the special characters of both the shell and make. If any
// part of it were run as a command, a file named "ran" would appear in the current folder.
TEST(MakeImage, NeverRunsAFileName) {
  const std::string name = "a b'c\"d;e `touch ran` $(touch ran) $(shell touch ran) #%\\";
  const Bytes kernel = sample_bytes(300);
  EXPECT_EQ(Boot(make_image({kernel_setting(name, kernel)})).unpacked(), kernel);
  const Bytes stream = pack(Bytes(30));
  EXPECT_EQ(make_image({stream_setting(name, stream)}).stream(), stream);
  // remove gives false if there was no such file, and clears it away if there was.
  EXPECT_FALSE(fs::remove("ran"));
}

TEST(MakeBoot, ShowsTheConsoleAndFailsOnAHalt) {
  const Finished sample = make({"boot", "LOAD_ADDRESS=0x80100000", "UART_BASE=0xB8008000"});
  EXPECT_EQ(sample.status, 0);
  expect_says(sample, {"Starting kernel at 80100000...\n\r\n\r"
                       "Sample kernel: a0=11111111 a1=22222222 a2=33333333 a3=44444444\n\r"});

  // Random bytes are no program, so this boot counts as good once the hand-off is reached.
  const Finished other = make({"boot", kernel_setting("kernel", random_bytes(100))});
  EXPECT_EQ(other.status, 0);
  expect_says(other, {"done!", "hand-off"});

  // The stream breaks off after 40 bytes, so the loader runs out of data and halts.
  const Finished bad = make({"boot", stream_setting("cut", cut_to(pack(sample_bytes(500)), 40))});
  EXPECT_NE(bad.status, 0);
  expect_says(bad, {"System halted!"});
}

TEST(Packages, AreInstalledOnlyWhenMissingAndTheBuildGoesOn) {
  // The package that this apt "installs" is the SDK, in a folder that was not there before.
  const std::string sdk = scratch("sdk");
  // "update" only prints its arguments, while any other call copies the real SDK to the new
  // folder.
  const std::string apt = fake_tool(
      "apt-get", "echo apt-get $*; [ $1 = update ] || cp -r " + setting("LZMA_SDK") + " " + sdk);
  // Runs its arguments as they are, so the test needs no password.
  const std::string sudo = fake_tool("sudo", "exec \"$@\"");
  Words command = {"image", kernel_setting("kernel", Bytes(9)), "LZMA_SDK=" + sdk,
                   "PATH=" + apt + ":" + sudo + ":" + setting("PATH")};

  // A folder that the user has chosen is not apt's business.
  const Finished mistyped = make(command);
  EXPECT_NE(mistyped.status, 0);
  expect_says(mistyped, {"is LZMA_SDK right?"});
  // Had the fake apt been asked to install anything, the folder would be there.
  EXPECT_FALSE(fs::exists(sdk));

  // Now the missing folder is also the one that the package would fill, so the same command
  // installs it and goes on to build.
  command.push_back("debian_LZMA_SDK=" + sdk);
  const Finished first = make(command);
  EXPECT_EQ(first.status, 0);
  expect_says(first, {"missing packages: lzma-dev\n", "apt-get install", "boot.elf"});
  // With the SDK in place, a repeated build must not call apt at all.
  EXPECT_FALSE(contains(make(command).output, "apt-get"));
}

// Runs the script with a PATH of a single new folder that holds nothing but a link to sort, so apt
// cannot be found whatever the host has installed. The scratch path is passed as $0 of the inner
// shell.
TEST(Packages, AreNamedWhenThereIsNoApt) {
  const Finished finished = run({"sh", "-c",
                                 "mkdir $0 && ln -s $(command -v sort) $0 && "
                                 "PATH=$0 scripts/install-packages.sh boot",
                                 scratch("bare-path")});
  EXPECT_NE(finished.status, 0);
  expect_says(finished, {"no apt", "g++-mips-linux-gnu", "lzma-alone", "libunicorn-dev"});
}

}  // namespace
