/*
 * Creates clips from memory or from audio files, and writes them back as WAV. Both creation paths
 * check channels, rate and sample values before a clip is constructed, because the constructor
 * checks nothing and the mixer relies on those limits. Reading decodes through libsndfile in
 * blocks into one float vector; writing goes through a temporary file that takes the final name as
 * its last step. Failures come back as text, not as exceptions thrown by this code.
 */
#include "engine/audio/audio_clip.h"
#include "engine/audio/detail/clip_io.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <fmt/format.h>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace sq {

namespace {

constexpr int kMaxChannels = 8;
constexpr int kMaxRate = 768000;
// Refuse files that would decode to more than 1 GiB of samples.
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 28;

}  // namespace

// frames_ is computed from samples_ and not from the parameter, which has been moved from by then;
// this depends on samples_ being declared before frames_ in the class. channels must not be 0. For
// example, 96000 samples in 2 channels make 48000 frames.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      channels_(channels),
      sampleRate_(sampleRate),
      frames_(static_cast<std::int64_t>(samples_.size()) / channels) {}

AudioClipResult MakeAudioClip(std::string name, std::vector<float> samples, int channels,
                              int sampleRate) {
  if (channels < 1 || channels > kMaxChannels)
    return {nullptr, fmt::format("audio clip '{0}': {1} channels (1 to {2} allowed)", name,
                                 channels, kMaxChannels)};
  if (sampleRate < 1 || sampleRate > kMaxRate)
    return {nullptr, fmt::format("audio clip '{0}': sample rate {1} (1 to {2} allowed)", name,
                                 sampleRate, kMaxRate)};
  // A partial last frame would be dropped by the division in the constructor, so it is refused
  // here.
  if (samples.size() % static_cast<std::size_t>(channels) != 0)
    return {nullptr, fmt::format("audio clip '{0}': {1} samples is not a whole number of "
                                 "{2}-channel frames",
                                 name, samples.size(), channels)};
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (!std::isfinite(samples[i]))
      return {nullptr, fmt::format("audio clip '{0}': sample {1} is not a finite number", name, i)};
  return {
      std::make_shared<const AudioClip>(std::move(name), std::move(samples), channels, sampleRate),
      {}};
}

namespace detail {

// problem must not be null: every failure writes through it. It is left untouched on success.
ClipPtr ReadClipFile(const std::filesystem::path& path, std::string* problem) {
  auto fail = [&](std::string text) -> ClipPtr {
    *problem = std::move(text);
    return nullptr;
  };
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return fail("no such audio file");
  if (std::filesystem::is_directory(path, ec)) return fail("is a folder, not an audio file");

  // libsndfile expects the format field to be zero when it opens a file for reading that describes
  // itself.
  SF_INFO info{};
  SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf)
    return fail(fmt::format("not a readable WAV, OGG or FLAC file ({0})", sf_strerror(nullptr)));
  // Closes the handle on every return below, while keeping it open for the sf_error call after the
  // loop.
  struct Closer {
    SNDFILE* sf;
    ~Closer() { sf_close(sf); }
  } closer{sf};

  if (info.channels < 1 || info.channels > kMaxChannels)
    return fail(fmt::format("{0} channels (1 to {1} supported)", info.channels, kMaxChannels));
  if (info.samplerate < 1 || info.samplerate > kMaxRate)
    return fail(fmt::format("sample rate {0} Hz is out of range", info.samplerate));
  // Dividing the limit avoids overflow in frames * channels, here and in the products below. With
  // 2 channels the limit is 134217728 frames.
  if (info.frames < 0 || info.frames > kMaxSamples / info.channels)
    return fail(fmt::format("{0} frames is more than this engine loads", info.frames));

  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(info.frames * info.channels));
  std::vector<float> chunk(static_cast<std::size_t>(4096 * info.channels));
  for (;;) {
    // Counts are in frames, not samples: 4096 stereo frames fill 8192 floats of the chunk.
    const sf_count_t got = sf_readf_float(sf, chunk.data(), 4096);
    // Zero means the end of the data, but a decoding error can end the loop too; sf_error tells
    // them apart afterwards.
    if (got <= 0) break;
    samples.insert(samples.end(), chunk.begin(),
                   chunk.begin() + static_cast<std::ptrdiff_t>(got * info.channels));
    // The frame count in the header is only a claim, so the limit is also applied to what was
    // really decoded.
    if (static_cast<std::int64_t>(samples.size()) > kMaxSamples)
      return fail("more audio than this engine loads");
  }
  if (const int err = sf_error(sf); err != SF_ERR_NO_ERROR)
    return fail(fmt::format("cannot decode the audio data ({0})", sf_error_number(err)));
  // A truncated file can end without a decoder error, so the total is compared with the header.
  // Extra frames are accepted.
  if (static_cast<sf_count_t>(samples.size()) < info.frames * info.channels)
    return fail(fmt::format("the audio data ends after {0} of {1} frames (file cut short?)",
                            samples.size() / static_cast<std::size_t>(info.channels), info.frames));
  for (float& s : samples)
    if (!std::isfinite(s)) s = 0;  // float files may carry NaN or infinity; never let them in
  return std::make_shared<const AudioClip>(path.stem().string(), std::move(samples), info.channels,
                                           info.samplerate);
}

}  // namespace detail

// Puts the path in front of the problem text, which ReadClipFile leaves without a file name.
AudioClipResult LoadAudioClip(const std::filesystem::path& path) {
  std::string problem;
  ClipPtr clip = detail::ReadClipFile(path, &problem);
  if (!clip) return {nullptr, fmt::format("{0}: {1}", path.string(), problem)};
  return {std::move(clip), {}};
}

std::string WriteWav(const std::filesystem::path& path, const AudioClip& clip, WavEncoding encoding,
                     WavReplace replace) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  // The process id and counter keep concurrent writers apart: the first write of out/press.wav in
  // process 42 uses out/.press.wav.42-0.tmp. It lies in the target's folder because link and
  // rename cannot cross file systems.
  const std::filesystem::path temp =
      dir / fmt::format(".{0}.{1}-{2}.tmp", path.filename().string(), ::getpid(), counter++);

  // O_EXCL refuses a name that already exists. This failure returns directly, without the unlink
  // in fail, since no file was created by this call.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0)
    return fmt::format("{0}: cannot write WAV ({1})", path.string(), std::strerror(errno));

  auto fail = [&](std::string message) {
    ::unlink(temp.c_str());
    return message;
  };

  SF_INFO info{};
  info.samplerate = clip.SampleRate();
  info.channels = clip.Channels();
  info.format =
      SF_FORMAT_WAV | (encoding == WavEncoding::Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
  // SF_FALSE leaves the descriptor open after sf_close, so that it can still be synced and closed
  // here.
  SNDFILE* sf = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (!sf) {
    std::string why = sf_strerror(nullptr);
    ::close(fd);
    return fail(fmt::format("{0}: cannot write WAV ({1})", path.string(), why));
  }
  // Without clipping, float samples beyond full scale could wrap around when converted to 16-bit
  // integers.
  sf_command(sf, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const sf_count_t frames = clip.Frames();
  // An empty clip skips the write and yields a WAV file with no frames.
  const sf_count_t written = frames > 0 ? sf_writef_float(sf, clip.Samples().data(), frames) : 0;
  std::string error;
  if (written != frames) error = sf_strerror(sf);
  sf_write_sync(sf);
  // Closing finishes the header, so it must come before fsync. Each step from here on keeps the
  // first error, and both closes run even after a failed write.
  if (const int err = sf_close(sf); err != 0 && error.empty()) error = sf_error_number(err);
  // The data must reach the disk before the file gets its final name.
  if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (!error.empty()) return fail(fmt::format("{0}: cannot write WAV ({1})", path.string(), error));

  if (replace == WavReplace::No) {
    // link() fails if the name exists, atomically; the temporary name is then dropped.
    if (::link(temp.c_str(), path.c_str()) != 0) {
      const int err = errno;
      return fail(fmt::format("{0}: cannot write WAV ({1})", path.string(),
                              err == EEXIST ? "the file already exists" : std::strerror(err)));
    }
    ::unlink(temp.c_str());
    return {};
  }
  std::error_code ec;
  // Replaces an existing file in one step, so a reader of path finds either the old file or the
  // complete new one.
  std::filesystem::rename(temp, path, ec);
  if (ec) return fail(fmt::format("{0}: cannot write WAV ({1})", path.string(), ec.message()));
  return {};
}

}  // namespace sq
