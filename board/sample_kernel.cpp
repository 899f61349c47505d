// The smallest useful payload: it shows that it runs, and with which arguments. It has its own copy
// of the console routines and borrows the stack that the loader leaves behind.

#include "console/console.h"

extern "C" [[noreturn]] void sample_kernel(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  console_printf("Sample kernel: a0=%08x a1=%08x a2=%08x a3=%08x\n", a0, a1, a2, a3);
  hang();
}
