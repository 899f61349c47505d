#include <stdarg.h>

#include "console/console.h"

namespace {

// The size of the field buffer; literal runs are held to it too.
constexpr int longest_text = 256;

// What stands between a '%' and its conversion character.
struct Layout {
  bool left_justify;
  char pad_char;
  int width;
};

void output(const char* text, int length) {
  console_output(0, text, length);
}

[[noreturn, gnu::noinline]] void fatal_error() {
  constexpr const char* message = "fatal error in lp_Print!";
  output(message, __builtin_strlen(message));
  hang();
}

void check_length(int length) {
  if (length > longest_text) fatal_error();
}

// Steps over the next byte if it is the wanted one.
bool take(const char*& format, char wanted) {
  if (*format != wanted) return false;
  ++format;
  return true;
}

// Steps over decimal digits. Their value wraps at 32 bits, and so can come out negative.
int take_decimal(const char*& format) {
  uint32_t value = 0;
  while (*format >= '0' && *format <= '9') value = value * 10 + (*format++ - '0');
  return static_cast<int>(value);
}

Layout take_layout(const char*& format) {
  take(format, 'l');
  const bool left_justify = take(format, '-');
  const char pad_char = take(format, '0') ? '0' : ' ';
  const int width = take_decimal(format);
  if (take(format, '.')) take_decimal(format);
  return {left_justify, pad_char, width};
}

// Nothing but a letter comes out as a letter.
char lower_case(char letter) {
  return letter | ('a' - 'A');
}

// The base of a numeric conversion, or 0 for any other.
uint32_t base_of(char conversion) {
  const char letter = lower_case(conversion);
  if (letter == 'd' || letter == 'u') return 10;
  if (letter == 'o') return 8;
  if (letter == 'x') return 16;
  return conversion == 'b' ? 2 : 0;  // 'B' prints itself
}

int build_number(char* field, char conversion, uint32_t word, Layout layout) {
  // The number itself is at most 33 bytes; only the width can outgrow the buffer.
  check_length(layout.width);
  const bool negative = lower_case(conversion) == 'd' && static_cast<int>(word) < 0;
  return format_number(field, negative ? -word : word, base_of(conversion), negative, layout.width,
                       layout.left_justify, layout.pad_char, conversion == 'X');
}

// A character or a string. Their fill is always spaces.
int build_text(char* field, char conversion, uint32_t word, Layout layout) {
  const char character = static_cast<char>(word);
  const char* text = &character;
  int length = 1;
  if (conversion == 's') {
    text = reinterpret_cast<const char*>(word);
    for (length = 0; text[length] != '\0';) ++length;
  }

  const int size = layout.width > length ? layout.width : length;
  check_length(size);
  const int indent = layout.left_justify ? 0 : size - length;
  for (int i = 0; i < size; ++i) field[i] = ' ';
  for (int i = 0; i < length; ++i) field[indent + i] = text[i];
  return size;
}

}  // namespace

// The helpers above are folded in, which is smaller than calling them.
[[gnu::noinline, gnu::flatten]] void lp_Print(const char* format, const uint32_t* args) {
  char field[longest_text];

  for (;;) {
    int run = 0;
    while (format[run] != '%' && format[run] != '\0') ++run;
    check_length(run);
    output(format, run);
    format += run;
    if (!take(format, '%')) break;

    const Layout layout = take_layout(format);
    const char conversion = *format;
    if (conversion == '\0') continue;

    if (base_of(conversion) != 0) {
      output(field, build_number(field, conversion, *args++, layout));
    } else if (conversion == 'c' || conversion == 's') {
      output(field, build_text(field, conversion, *args++, layout));
    } else {
      output(format, 1);
    }
    ++format;
  }
  output("", 1);
}

void console_printf(const char* format, ...) {
  // In the o32 calling convention a va_list is the address of consecutive argument words.
  va_list args;
  va_start(args, format);
  lp_Print(format, static_cast<const uint32_t*>(args));
  va_end(args);
}
