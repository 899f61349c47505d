/*
 * Reads files in one piece and writes them by way of a temporary neighbour, which takes the final
 * name only once it is complete. read_file takes its length from file_size, and update_file reads
 * the old content first to see whether a write is needed at all.
 */
#include "image/tool/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

std::string hex(uint32_t value) {
  char text[sizeof "0x12345678"];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

uint64_t file_size(const std::string& path) {
  std::error_code error;
  const uint64_t size = fs::file_size(path, error);
  if (error == std::errc::not_supported) fail("Cannot read '", path, "': Not a regular file.");
  if (error) fail("Cannot read '", path, "': ", error.message(), ".");
  return size;
}

Bytes read_file(const std::string& path, uint64_t most) {
  Bytes content(std::min(file_size(path), most));
  std::ifstream file(path, std::ios::binary);
  if (!file) fail("Cannot read '", path, "': ", std::strerror(errno), ".");
  file.read(reinterpret_cast<char*>(content.data()), std::ssize(content));
  if (!file) fail("Cannot read '", path, "': it ends after ", file.gcount(), " bytes.");
  return content;
}

void update_file(const std::string& path, const Bytes& content) {
  // The test for a regular file comes first because read_file throws for a missing one.
  if (fs::is_regular_file(path) && read_file(path) == content) return;

  const std::string part = path + ".part";
  std::ofstream file(part, std::ios::binary);
  file.write(reinterpret_cast<const char*>(content.data()), std::ssize(content));
  // Closing flushes, so a full disk shows in the stream's state before the rename.
  file.close();
  if (!file || std::rename(part.c_str(), path.c_str()) != 0) {
    // Copied first, since std::remove may change errno.
    const std::string reason = std::strerror(errno);
    std::remove(part.c_str());
    fail("Cannot write '", path, "': ", reason, ".");
  }
}
