// What the loader is measured against: the SDK's one-call decoder alone, from memory to memory.

#include <LzmaDec.h>

namespace {

struct Workspace : ISzAlloc {
  void* start;
};

}  // namespace

// Gives the number of bytes unpacked, or 0 on an error.
extern "C" SizeT baseline(Byte* output, SizeT output_size, const Byte* stream, SizeT stream_size,
                          void* workspace) {
  constexpr SizeT header_size = 13;
  Workspace allocator{{[](void* self, size_t) { return static_cast<Workspace*>(self)->start; },
                       [](void*, void*) {}},
                      workspace};
  SizeT input_size = stream_size - header_size;
  ELzmaStatus status;
  const SRes result = LzmaDecode(output, &output_size, stream + header_size, &input_size, stream,
                                 LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &allocator);
  return result == SZ_OK ? output_size : 0;
}
