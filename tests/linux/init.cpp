// The test kernel's first and only process. Linux hands it the words of the command line that
// Linux has no use for; it prints them and resets the board.

#include <stdio.h>
#include <sys/reboot.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) printf("init received: %s\n", argv[i]);
  fflush(stdout);
  tcdrain(STDOUT_FILENO);
  return reboot(RB_AUTOBOOT);
}
