#include "console/console.h"

namespace {

void reverse(char* first, char* last) {
  for (; first < last; ++first, --last) {
    const char byte = *first;
    *first = *last;
    *last = byte;
  }
}

}  // namespace

// Division yields the last digit first, so the field is built backwards and turned round in place.
int format_number(char* buffer, uint32_t value, uint32_t base, int negative, int width,
                  int left_justify, char pad_char, int upper_case) {
  const char ten = upper_case ? 'A' : 'a';
  int size = 0;
  do {
    const uint32_t digit = value % base;
    buffer[size++] = static_cast<char>(digit < 10 ? '0' + digit : ten + (digit - 10));
    value /= base;
  } while (value != 0);

  if (negative) {
    // Zeros go between the sign and the digits; any other fill goes outside the sign.
    if (!left_justify && pad_char == '0') {
      while (size + 1 < width) buffer[size++] = '0';
    }
    buffer[size++] = '-';
  }
  if (!left_justify) {
    while (size < width) buffer[size++] = pad_char;
  }

  reverse(buffer, buffer + size - 1);

  while (size < width) buffer[size++] = ' ';
  return size;
}
