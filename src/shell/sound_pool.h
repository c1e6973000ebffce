#pragma once
// The game's sounds, made by code when the sound service starts: no sound files ship with it.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

using AudioClipPtr = std::shared_ptr<const platform::AudioClip>;

struct SoundPool {
  std::vector<AudioClipPtr> _bgm;  // music loops
  std::vector<AudioClipPtr> _se;   // effects

  // Every clip the game uses, rendered at `sampleRate`.
  static SoundPool Synthesize(int sampleRate);
  AudioClipPtr FindBgm(std::string_view name) const;
  AudioClipPtr FindSe(std::string_view name) const;
};

// Music clip names the screens ask for.
inline constexpr const char* BgmTitle = "bgm_title";
inline constexpr const char* BgmGame = "bgm_game";
