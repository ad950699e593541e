#pragma once
// The toys' sounds, synthesised from fixed seeds: the soft toy's press and release, and the
// gadget toys' clicks, slide, beep, hum and three radio stations.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sq::tools {

inline constexpr int kSoundRate = 44100;  // samples a second, mono
inline constexpr int kMusicRate = 22050;  // the menu music's, which needs no more

struct Sound {
  std::vector<std::int16_t> samples;  // mono, `rate` a second
  int rate = kSoundRate;
  double Seconds() const { return static_cast<double>(samples.size()) / rate; }
};

// A soft, low squish of 0.28 s: band-passed noise whose band glides down, over a tone gliding
// from about 210 Hz to 95 Hz; 12 ms attack, smooth fade to silence. Peak -6 dBFS.
Sound MakePressSound();
// A lighter, higher bloop of 0.18 s: a tone gliding up from about 380 Hz to 760 Hz with a faint
// airy pop at its start; 4 ms attack, smooth fade to silence. Peak -6 dBFS.
Sound MakeReleaseSound();

// Gadget sounds. The one-shots start and end at silence; the loops (hum and stations) have no
// fades: their end runs on into their start, so a looping source plays them without a seam.
// A bright key click of 0.09 s: a short 2.2 kHz ping over a burst of high noise. Peak -6 dBFS.
Sound MakeKeyDownSound();
// The softer, lower click of a key coming back up, 0.07 s. Peak -9 dBFS.
Sound MakeKeyUpSound();
// A slide switch's swish of 0.2 s: noise in a band sweeping up, ending on a small tick.
Sound MakeSlideSound();
// A two-note chirp of 0.16 s, 880 Hz then 1320 Hz, for screen buttons and the master key.
Sound MakeBeepSound();
// A 2 s loop: a warm mains hum (100 Hz and its harmonics) under soft radio static.
Sound MakeHumSound();
// 3 s loops of music-box tunes heard through a small speaker (band-limited, a little static):
// 1 a bright major arpeggio, 2 a slower minor tune, lower, 3 a quick pentatonic bounce.
Sound MakeStationSound(int station);

// The menu music: a gentle 9.6 s loop at 100 beats a minute in C major (four bars of C, A minor,
// F and G), a soft pad under a music-box tune and a round bass, at kMusicRate. Every note's tail
// wraps round into the loop's start, so the loop has no seam. Peak -9 dBFS.
Sound MakeMenuMusic();

// Writes a 16-bit PCM WAV file through a temporary file, so a failure never leaves a partial
// file. Returns "" or one line naming the file and the problem.
std::string WriteWav(const Sound& sound, const std::filesystem::path& path);

// Every sound the tool writes, by file name: the soft toy's in assets/sounds, the gadget toys'
// in assets/gadgets/sounds.
struct NamedSound {
  const char* file;
  Sound (*make)();
};
std::vector<NamedSound> SoftToySounds();
std::vector<NamedSound> GadgetSounds();
std::vector<NamedSound> MusicSounds();  // assets/music

}  // namespace sq::tools
