#include "console/console.h"
#include "image/memory_map.h"

namespace {

// The UART is a 16550 with one 32-bit word for each register.
constexpr int transmit_holding = 0;
constexpr int line_status = 5;
constexpr uint32_t transmit_holding_empty = 0x20;

[[gnu::always_inline]] inline void wait_until_empty() {
  while ((uart_base[line_status] & transmit_holding_empty) == 0) {
  }
}

}  // namespace

[[gnu::noinline]] void serial_put_char(uint32_t character) {
  wait_until_empty();
  uart_base[transmit_holding] = character;
  // The kernel may reset the UART; it must not find our last character still waiting.
  wait_until_empty();
}

void console_output(uint32_t /*context*/, const char* text, int length) {
  if (length == 1 && text[0] == '\0') return;

  for (int i = 0; i < length; ++i) {
    const auto byte = static_cast<int8_t>(text[i]);  // widens with its sign; the UART takes 8 bits
    serial_put_char(byte);
    if (byte == '\n') serial_put_char('\r');
  }
}
