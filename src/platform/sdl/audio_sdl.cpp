/*
 * Plays clips through SDL_mixer, one mixer channel per source. The opened Mixer is shared by the
 * audio object and the sources it creates, so a source can outlive that object. A source wraps its
 * clip in a WAV image, has SDL_mixer decode it into a chunk and plays that on its own channel. If
 * the device will not open, the dummy driver is tried, then the headless audio.
 */
#include "platform/sdl/audio_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

// The open mixer, shared by the audio object and its sources so that whichever goes last closes it.
class Mixer {
 public:
  Mixer(std::string driver, int rate) : driver_(std::move(driver)), rate_(rate) {}
  ~Mixer() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Takes the lowest free slot, or adds one when all are taken. With slots used, free, used it
  // returns 1; with three used it grows SDL_mixer to four channels and returns 3.
  int AcquireChannel() {
    for (size_t i = 0; i < used_.size(); ++i) {
      if (!used_[i]) {
        used_[i] = true;
        return static_cast<int>(i);
      }
    }
    used_.push_back(true);
    Mix_AllocateChannels(static_cast<int>(used_.size()));
    return static_cast<int>(used_.size() - 1);
  }
  void ReleaseChannel(int ch) {
    Mix_HaltChannel(ch);
    if (ch >= 0 && static_cast<size_t>(ch) < used_.size()) used_[ch] = false;
  }
  const std::string& Driver() const { return driver_; }
  int Rate() const { return rate_; }

 private:
  std::string driver_;
  int rate_;
  std::vector<bool> used_;
};

// A RIFF/WAVE image of the clip, so that SDL_mixer converts it to whatever the device took.
std::vector<uint8_t> WaveImage(const AudioClip& clip) {
  const uint32_t dataBytes = static_cast<uint32_t>(clip.samples.size() * sizeof(int16_t));
  // The header takes 44 bytes, and the RIFF size leaves out its own first 8: four samples give 8
  // data bytes, 52 bytes in all and a RIFF size of 44.
  std::vector<uint8_t> w(44 + dataBytes);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) w[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    w[at] = static_cast<uint8_t>(v);
    w[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  std::memcpy(&w[0], "RIFF", 4);
  put32(4, 36 + dataBytes);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, 2);  // stereo
  put32(24, static_cast<uint32_t>(clip.sampleRate));
  // Bytes per second: a stereo frame is two 16-bit samples, so 44100 Hz gives 176400.
  put32(28, static_cast<uint32_t>(clip.sampleRate) * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&w[36], "data", 4);
  put32(40, dataBytes);
  for (size_t i = 0; i < clip.samples.size(); ++i) put16(44 + 2 * i, static_cast<uint16_t>(clip.samples[i]));
  return w;
}

class SdlSource final : public AudioSource {
 public:
  // mixer_ is declared before channel_, so it is set by the time the channel is acquired. A reused
  // channel still has its last owner's volume, hence ApplyVolume.
  explicit SdlSource(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)), channel_(mixer_->AcquireChannel()) {
    ApplyVolume();
  }
  // The body runs before mixer_ is let go, so the chunk is freed while the mixer is still open.
  ~SdlSource() override {
    mixer_->ReleaseChannel(channel_);
    FreeChunk();
  }

  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    Mix_HaltChannel(channel_);
    FreeChunk();
    clip_ = std::move(clip);
    if (!clip_ || clip_->samples.empty()) return;
    std::vector<uint8_t> wav = WaveImage(*clip_);
    // The 1 makes SDL_mixer close the stream. The chunk holds its own converted samples, so wav
    // may go out of scope.
    chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk_) Log("Sound: clip \"{}\" could not be prepared: {}", clip_->name, Mix_GetError());
  }
  const std::shared_ptr<const AudioClip>& Clip() const override { return clip_; }
  void Play() override {
    if (!chunk_) return;
    ApplyVolume();
    // -1 repeats without end, 0 plays once. The flag is handed over only here, so SetLoop on a
    // playing source counts from the next Play.
    if (Mix_PlayChannel(channel_, chunk_, loop_ ? -1 : 0) < 0) Log("Sound: cannot play \"{}\": {}", clip_->name, Mix_GetError());
  }
  void Stop() override { Mix_HaltChannel(channel_); }
  bool IsPlaying() const override { return chunk_ && Mix_Playing(channel_) != 0; }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool Loop() const override { return loop_; }
  void SetVolume(float v) override {
    volume_ = std::clamp(v, 0.0f, 1.0f);
    ApplyVolume();
  }
  float Volume() const override { return volume_; }
  void SetMute(bool m) override {
    mute_ = m;
    ApplyVolume();
  }
  bool Mute() const override { return mute_; }

 private:
  void ApplyVolume() {
    // Muting leaves volume_ alone, so unmuting brings it back; a volume of 0.5 becomes 64 of
    // SDL_mixer's 128.
    int v = mute_ ? 0 : static_cast<int>(std::lround(volume_ * MIX_MAX_VOLUME));
    Mix_Volume(channel_, v);
  }
  void FreeChunk() {
    if (chunk_) {
      Mix_HaltChannel(channel_);
      Mix_FreeChunk(chunk_);
      chunk_ = nullptr;
    }
  }

  std::shared_ptr<Mixer> mixer_;
  int channel_;
  std::shared_ptr<const AudioClip> clip_;
  Mix_Chunk* chunk_ = nullptr;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1.0f;
};

class SdlAudio final : public Audio {
 public:
  explicit SdlAudio(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  std::unique_ptr<AudioSource> CreateSource() override { return std::make_unique<SdlSource>(mixer_); }
  std::string DriverName() const override { return mixer_->Driver(); }
  int SampleRate() const override { return mixer_->Rate(); }

 private:
  std::shared_ptr<Mixer> mixer_;
};

std::shared_ptr<Mixer> TryOpen(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = 44100;
  Uint16 format = 0;
  int channels = 0;
  // The device may run at another rate than the one asked for, so the real one is read back.
  Mix_QuerySpec(&rate, &format, &channels);
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::make_shared<Mixer>(driver ? driver : "", rate);
}

}  // namespace

std::unique_ptr<Audio> OpenSdlAudio() {
  std::string error;
  if (auto mixer = TryOpen(error)) return std::make_unique<SdlAudio>(std::move(mixer));
  Log("Sound: no audio device ({}); continuing with SDL's silent dummy driver", error);
  // Override priority beats an SDL_AUDIODRIVER environment variable. The hint is reset right after
  // the attempt, so it does not steer later opens.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  std::shared_ptr<Mixer> mixer = TryOpen(error);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (mixer) return std::make_unique<SdlAudio>(std::move(mixer));
  Log("Sound: the dummy driver failed as well ({}); sound stays off", error);
  return MakeHeadlessAudio();
}

}  // namespace platform
