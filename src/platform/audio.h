#pragma once
// Audio players: the game makes its clips in memory (no sound files) and plays them on sources.
// Two implementations: SDL_mixer (platform/sdl/audio_sdl.h) and a silent headless one that keeps
// the same state, so the game's sound logic runs and is testable without a sound card.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// 16-bit stereo PCM, samples interleaved left, right.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  std::vector<int16_t> samples;

  size_t Frames() const { return samples.size() / 2; }
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

// One player: one clip at a time, started from its beginning. Mute silences it without stopping
// it, so a muted loop carries on and is heard again when unmuted.
class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual void SetClip(std::shared_ptr<const AudioClip> clip) = 0;
  virtual const std::shared_ptr<const AudioClip>& Clip() const = 0;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool Loop() const = 0;
  virtual void SetVolume(float volume) = 0;  // 0..1
  virtual float Volume() const = 0;
  virtual void SetMute(bool mute) = 0;
  virtual bool Mute() const = 0;
};

class Audio {
 public:
  virtual ~Audio() = default;
  virtual std::unique_ptr<AudioSource> CreateSource() = 0;
  // The driver in use ("pulseaudio", "alsa", "dummy", or "headless").
  virtual std::string DriverName() const = 0;
  // Sample rate the clips should be made at.
  virtual int SampleRate() const = 0;
};

// Silent, keeps state; a clip "plays" for its length in frame-loop time.
std::unique_ptr<Audio> MakeHeadlessAudio();

}  // namespace platform
