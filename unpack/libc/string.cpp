#include <string.h>

// Called at most once in a boot, for fewer than 20 bytes: small is better than fast.
void* memcpy(void* destination, const void* source, size_t size) {
  auto* const to = static_cast<char*>(destination);
  auto* const from = static_cast<const char*>(source);
  for (size_t i = 0; i < size; ++i) to[i] = from[i];
  return destination;
}
