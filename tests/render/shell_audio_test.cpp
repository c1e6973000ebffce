// The SDL_mixer sound service on a machine without a sound card: it must fall back to SDL's
// dummy driver once, and its players must still keep time, loop and mute for real.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/log.h"
#include "platform/sdl/audio_sdl.h"

namespace {

std::shared_ptr<const platform::AudioClip> Tone(double seconds, int rate) {
  auto clip = std::make_shared<platform::AudioClip>();
  clip->name = "tone";
  clip->sampleRate = rate;
  clip->samples.assign(static_cast<size_t>(seconds * rate) * 2, 1000);
  return clip;
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

TEST(SdlAudio, WithoutADeviceFallsBackToTheDummyDriverAndStillPlays) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "no-such-sound-card", 1);
  platform::ScopedDebugBuild debug(true);
  platform::LogCapture log;
  std::unique_ptr<platform::Audio> audio = platform::OpenSdlAudio();
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");

  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->DriverName(), "dummy");
  int fallbackLines = 0;
  for (const auto& l : log.Lines()) fallbackLines += l.find("dummy driver") != std::string::npos;
  EXPECT_EQ(fallbackLines, 1);

  auto shortOne = audio->CreateSource();
  auto looping = audio->CreateSource();
  shortOne->SetClip(Tone(0.15, audio->SampleRate()));
  looping->SetClip(Tone(0.1, audio->SampleRate()));
  looping->SetLoop(true);
  shortOne->Play();
  looping->Play();
  EXPECT_TRUE(shortOne->IsPlaying());
  // The dummy driver plays in real time on its own thread: a busy machine may starve it for long.
  EXPECT_TRUE(WaitUntil([&] { return !shortOne->IsPlaying(); }, 120.0)) << "a one-shot clip never ended";
  looping->SetMute(true);
  EXPECT_TRUE(looping->IsPlaying()) << "muting must not stop a loop";
  looping->SetMute(false);
  EXPECT_TRUE(looping->IsPlaying());
  looping->Stop();
  EXPECT_FALSE(looping->IsPlaying());
  // Replaying from the start after it ended works too.
  shortOne->Play();
  EXPECT_TRUE(shortOne->IsPlaying());
}

}  // namespace
