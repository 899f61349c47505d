// A real Linux as the payload, on our board and on an emulator that we did not write.

#include "tests/support/boot.h"

namespace {

TEST(Linux, ReachesTheHandOffOnOurBoard) {
  const Boot boot(make_image({"KERNEL=" + setting("LINUX_KERNEL")}));
  EXPECT_EQ(boot.road, Road::kernel_started);
  EXPECT_TRUE(boot.unpacked() == read_file(setting("LINUX_KERNEL")));
}

TEST(Linux, BootsToUserSpaceUnderQemuWithItsArguments) {
  // Malta has no UART of our kind. This address reads as all ones and drops what is written.
  make_image({"KERNEL=" + setting("LINUX_KERNEL"), "UART_BASE=0xB8008000"});
  const Finished qemu =
      run({"timeout", "120", "qemu-system-mips", "-M", "malta", "-cpu", "74Kf", "-nographic",
           "-vga", "none", "-nic", "none", "-no-reboot", "-kernel", scratch("build/boot.elf"),
           "-append", "console=ttyS0 through-a0-and-a1"});
  EXPECT_EQ(qemu.status, 0) << "QEMU failed or timed out.";
  EXPECT_PRED2(contains, qemu.output, "init received: through-a0-and-a1");
}

}  // namespace
