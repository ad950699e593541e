#pragma once
// The entry point every fuzz target defines, as libFuzzer calls it: one input, any bytes.
// Built with libFuzzer (the fuzz preset), the fuzzer drives it; otherwise replay_main.cpp feeds
// it the files of a corpus. A target must never crash, hang or allocate wildly on any input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace sq::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A folder of this process's own for the files a target writes, made on first use and removed
// at exit.
const std::filesystem::path& ScratchDir();

// Writes `bytes` to `name` inside ScratchDir() and returns the full path.
std::filesystem::path WriteScratch(const std::string& name, std::string_view bytes);

// The shipped assets folder of the source tree.
std::filesystem::path SourceAssets();

}  // namespace sq::fuzz

namespace sq::fuzz {

// Turns the console log off once: loaders report every bad input with an error line.
void QuietLog();

// An assets root inside ScratchDir() that shows the shipped assets (through links) beside one
// file `name` holding `bytes`; returns the root.
std::filesystem::path AssetsRootWith(const std::string& name, std::string_view bytes);

}  // namespace sq::fuzz
