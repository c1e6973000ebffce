/*
 * Stands in for a sound device by keeping playback state only: Play notes the frame loop's time,
 * and whether a clip is still playing is worked out from that when asked.
 */
#include <algorithm>

#include "platform/audio.h"
#include "platform/routine.h"

namespace platform {
namespace {

class HeadlessSource final : public AudioSource {
 public:
  void SetClip(std::shared_ptr<const AudioClip> clip) override {
    // The noted start time belongs to the old clip, so the new one waits for its own Play.
    Stop();
    clip_ = std::move(clip);
  }
  const std::shared_ptr<const AudioClip>& Clip() const override { return clip_; }
  void Play() override {
    if (!clip_) return;
    playing_ = true;
    start_ = FrameLoop::Main().Time();
  }
  void Stop() override { playing_ = false; }
  bool IsPlaying() const override {
    if (!playing_ || !clip_) return false;
    // No event marks the end. A 2.5 second clip started at 10.0 reads as playing until the loop's
    // time reaches 12.5; a looping one does not run out.
    return loop_ || FrameLoop::Main().Time() - start_ < clip_->Seconds();
  }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool Loop() const override { return loop_; }
  void SetVolume(float v) override { volume_ = std::clamp(v, 0.0f, 1.0f); }
  float Volume() const override { return volume_; }
  void SetMute(bool m) override { mute_ = m; }
  bool Mute() const override { return mute_; }

 private:
  std::shared_ptr<const AudioClip> clip_;
  bool playing_ = false;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1.0f;
  double start_ = 0.0;
};

class HeadlessAudio final : public Audio {
 public:
  std::unique_ptr<AudioSource> CreateSource() override { return std::make_unique<HeadlessSource>(); }
  std::string DriverName() const override { return "headless"; }
  int SampleRate() const override { return 44100; }
};

}  // namespace

std::unique_ptr<Audio> MakeHeadlessAudio() { return std::make_unique<HeadlessAudio>(); }

}  // namespace platform
