#pragma once
// The game's sounds, made by code when the sound service starts: no sound files ship with it.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

using AudioClipPtr = std::shared_ptr<const platform::AudioClip>;

struct SoundPool {
  std::vector<AudioClipPtr> _bgm;  // music loops made so far
  std::vector<AudioClipPtr> _se;   // effects
  int sampleRate = 44100;

  // What the first screen needs, rendered at `sampleRate`: every effect and the title's loop. The
  // other loops take long to make, so each is made when it is first asked for.
  static SoundPool Synthesize(int sampleRate);
  // The loop of that name, made now when it was not yet; null for an unknown name.
  AudioClipPtr FindBgm(std::string_view name);
  AudioClipPtr FindSe(std::string_view name) const;
  // Whether a loop of that name has been made.
  bool HasMade(std::string_view name) const;
};

// Music clip names the screens ask for.
inline constexpr const char* BgmTitle = "bgm_title";
inline constexpr const char* BgmGame = "bgm_game";
