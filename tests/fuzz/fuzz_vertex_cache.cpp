// The vertex cache reader: an accepted cache is valid and reads back the same from its own text.
#include <cstdlib>

#include "softbody/vertex_cache.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sq::fuzz::QuietLog();
  const std::string text(sq::fuzz::AsText(data, size));
  const Squeezer::VertexCacheLoad r = Squeezer::ParseVertexCache(text, "input.cache.json");
  if (!r.Ok()) return 0;
  if (Squeezer::ValidateVertexCache(r.cache.vertices, r.cache.meshVertexCount)) std::abort();
  const std::string written = Squeezer::VertexCacheToText(r.cache);
  const Squeezer::VertexCacheLoad again = Squeezer::ParseVertexCache(written, "again.cache.json");
  if (!again.Ok() || Squeezer::VertexCacheToText(again.cache) != written) std::abort();
  return 0;
}
