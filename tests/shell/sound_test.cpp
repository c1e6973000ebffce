/*
 * Checks SoundManager with headless players: which clips it makes and how loud they are, when it
 * starts or stops them, and how mute and volume reach both the players and the settings store.
 * CountingAudio passes each call on to a headless source and counts the starts by clip name.
 * SoundTest installs it beside an in-memory store, and stepping its HeadlessLoop lets playback
 * move on. SoundManager keeps its players from one call to the next, so Shutdown has to run while
 * the audio and store they were made with are still alive. The last test goes through an SQLite
 * file instead, to carry settings from one run to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "common/sound_manager.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/service.h"
#include "platform/store.h"
#include "platform/temp_dir.h"

namespace {

// Headless players that also count how often each clip was started.
class CountingAudio : public platform::Audio {
 public:
  // Every Source writes here through a reference, so this object must outlive the sources it hands
  // out.
  std::map<std::string, int> starts;
  // Reported as the device's sample rate, so set it before the first sound is asked for; clips are
  // made at this rate.
  int rate = 22050;

  // All sources share the one map, so a clip's count is the total over every player that started
  // it.
  std::unique_ptr<platform::AudioSource> CreateSource() override {
    return std::make_unique<Source>(inner_->CreateSource(), starts);
  }
  std::string DriverName() const override { return "counting"; }
  int SampleRate() const override { return rate; }

 private:
  class Source : public platform::AudioSource {
   public:
    Source(std::unique_ptr<platform::AudioSource> in, std::map<std::string, int>& starts)
        : in_(std::move(in)), starts_(starts) {}
    void SetClip(std::shared_ptr<const platform::AudioClip> c) override { in_->SetClip(std::move(c)); }
    const std::shared_ptr<const platform::AudioClip>& Clip() const override { return in_->Clip(); }
    void Play() override {
      // A source with no clip is still told to play but counts nothing. The name is read at each
      // start, so a source that changes clips counts for the clip it holds at that moment.
      if (Clip()) ++starts_[Clip()->name];
      in_->Play();
    }
    void Stop() override { in_->Stop(); }
    bool IsPlaying() const override { return in_->IsPlaying(); }
    void SetLoop(bool l) override { in_->SetLoop(l); }
    bool Loop() const override { return in_->Loop(); }
    void SetVolume(float v) override { in_->SetVolume(v); }
    float Volume() const override { return in_->Volume(); }
    void SetMute(bool m) override { in_->SetMute(m); }
    bool Mute() const override { return in_->Mute(); }

   private:
    std::unique_ptr<platform::AudioSource> in_;
    std::map<std::string, int>& starts_;
  };
  std::unique_ptr<platform::Audio> inner_ = platform::MakeHeadlessAudio();
};

class SoundTest : public ::testing::Test {
 protected:
  // The frame loop is shared by the whole process, so routines left by an earlier test are dropped
  // before this one starts.
  SoundTest() { platform::FrameLoop::Main().Reset(); }
  ~SoundTest() override {
    // The destructor body runs before the members are destroyed, so the players go while the
    // audio, its count map and the store still exist.
    SoundManager::Shutdown();
    platform::FrameLoop::Main().Reset();
  }

  // The scoped services below hold raw pointers to the store and the audio. Each is declared after
  // its object and is therefore destroyed before it.
  std::unique_ptr<platform::KeyValueStore> store = platform::MakeMemoryStore();
  platform::ScopedService<platform::KeyValueStore> storeService{store.get()};
  CountingAudio audio;
  platform::ScopedService<platform::Audio> audioService{&audio};
  platform::HeadlessLoop loop;
};

// Root mean square loudness as a share of full scale. Samples {16384, -16384} give a mean square
// of 16384 squared, a root of 16384 and a result of about 0.5. An empty clip gives 0 instead of
// dividing by zero, and summing in double keeps long clips from overflowing.
double Rms(const platform::AudioClip& c) {
  double sum = 0;
  for (int16_t s : c.samples) sum += double(s) * s;
  return c.samples.empty() ? 0 : std::sqrt(sum / c.samples.size()) / 32767.0;
}

TEST_F(SoundTest, EveryNamedClipIsMadeAudibleAndUnclipped) {
  const char* effects[] = {"button2", "cancel2", "result2", "piece_move1", "put2", "chess_piece_plastic_3", "promotion3"};
  for (const char* name : effects) {
    const platform::AudioSource* s = SoundManager::SeSource(name);
    ASSERT_NE(s, nullptr) << name;
    const platform::AudioClip& clip = *s->Clip();
    EXPECT_EQ(clip.sampleRate, 22050) << name;  // made at the device's rate
    EXPECT_GT(clip.Seconds(), 0.05) << name;
    EXPECT_LT(clip.Seconds(), 3.0) << name;
    EXPECT_GT(Rms(clip), 0.005) << name;
    int peak = 0;
    // Widened to int before abs, since -32768 has no positive counterpart in 16 bits. The limit
    // below is 19660.2, so the highest peak that passes is 19660.
    for (int16_t v : clip.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32767 * 0.6) << name;  // soft: far from full scale
  }
  for (const char* name : {BgmTitle, BgmGame}) {
    // Asking the pool returns the music without playing it, so no start is counted here.
    AudioClipPtr clip = SoundManager::Pool().FindBgm(name);
    ASSERT_TRUE(clip) << name;
    EXPECT_GT(clip->Seconds(), 8.0) << name;  // a few bars, not a blip
    EXPECT_GT(Rms(*clip), 0.01) << name;
  }
  // The sliding loop must not click where it wraps: the jump across the loop point is no bigger
  // than the steps inside the clip.
  const platform::AudioClip& slide = *SoundManager::SeSource("piece_move1")->Clip();
  // Samples are compared two apart, which stays on one channel when two are interleaved. With six
  // samples the inner steps are 0 to 2 and 2 to 4, and the wrap is 4 back to 0.
  int maxStep = 0;
  for (size_t i = 2; i < slide.samples.size(); i += 2) maxStep = std::max(maxStep, std::abs(slide.samples[i] - slide.samples[i - 2]));
  EXPECT_LE(std::abs(slide.samples[0] - slide.samples[slide.samples.size() - 2]), maxStep);
}

TEST_F(SoundTest, StartMakesOnlyTheTitleMusicAndTheGameMusicWhenFirstPlayed) {
  // Clips live for the run, per device rate: a rate no other test uses starts from nothing.
  SoundManager::Shutdown();
  CountingAudio fresh;
  fresh.rate = 16000;
  // Takes the place of the fixture's audio until the end of the test, so the players made from
  // here on come from the 16000 Hz device.
  platform::ScopedService<platform::Audio> freshService{&fresh};
  SoundManager::PlayBgm(BgmTitle);
  EXPECT_EQ(SoundManager::BgmSource().Clip()->sampleRate, 16000);
  EXPECT_TRUE(SoundManager::Pool().HasMade(BgmTitle));
  EXPECT_FALSE(SoundManager::Pool().HasMade(BgmGame));  // not before the first frame
  SoundManager::PlayBgm(BgmGame);
  EXPECT_TRUE(SoundManager::Pool().HasMade(BgmGame));
  ASSERT_NE(SoundManager::BgmSource().Clip(), nullptr);
  EXPECT_EQ(SoundManager::BgmSource().Clip()->name, BgmGame);
  EXPECT_TRUE(SoundManager::BgmSource().IsPlaying());
  EXPECT_GT(Rms(*SoundManager::BgmSource().Clip()), 0.01);
  // Compares shared pointers, not samples: the pool has to hand back the very clip that is
  // playing.
  EXPECT_EQ(SoundManager::Pool().FindBgm(BgmGame), SoundManager::BgmSource().Clip());  // made once
  EXPECT_EQ(SoundManager::Pool().FindBgm("no such music"), nullptr);
  SoundManager::Shutdown();  // its players belong to `fresh`
}

TEST_F(SoundTest, MusicAlreadyPlayingIsNotRestartedAndUnknownNamesChangeNothing) {
  SoundManager::PlayBgm(BgmTitle);
  loop.Step(30);
  SoundManager::PlayBgm(BgmTitle);
  // Two PlayBgm calls but one start: asking for the current music again leaves it running.
  EXPECT_EQ(audio.starts[BgmTitle], 1);
  EXPECT_TRUE(SoundManager::BgmSource().IsPlaying());
  EXPECT_TRUE(SoundManager::BgmSource().Loop());

  SoundManager::PlayBgm("no such music");
  // An unknown name neither stops the music nor replaces the current name.
  EXPECT_EQ(SoundManager::CurrentBgm(), BgmTitle);
  EXPECT_TRUE(SoundManager::BgmSource().IsPlaying());

  SoundManager::PlayBgm(BgmGame);
  EXPECT_EQ(SoundManager::CurrentBgm(), BgmGame);
  EXPECT_EQ(audio.starts[BgmGame], 1);

  SoundManager::PlaySe("no such effect");
  SoundManager::StopSe("no such effect");
  int total = 0;
  for (auto& [name, n] : audio.starts) total += n;
  // One start for the title and one for the game. The unknown effect would show up here as a
  // third.
  EXPECT_EQ(total, 2);
}

TEST_F(SoundTest, PlayingMusicRaisesAQuietenedVolumeBackToFull) {
  SoundManager::PlayBgm(BgmGame);
  SoundManager::Volume::SetBgm(0.2f);  // the lesson result panel quietens the music
  EXPECT_FLOAT_EQ(SoundManager::BgmSource().Volume(), 0.2f);
  // The default of -1 tells a missing key from a stored value, so this proves that SetBgm wrote to
  // the store.
  EXPECT_FLOAT_EQ(store->GetFloat(SoundManager::Volume::BgmKey, -1), 0.2f);
  // The same music is already playing, so the volume has to be raised even when nothing is
  // restarted.
  SoundManager::PlayBgm(BgmGame);
  EXPECT_FLOAT_EQ(SoundManager::BgmSource().Volume(), 1.0f);
  EXPECT_FLOAT_EQ(SoundManager::Volume::Bgm(), 1.0f);
}

TEST_F(SoundTest, MutingTheEffectsSilencesARunningLoopWithoutStoppingIt) {
  SoundManager::PlaySe("piece_move1", true);
  // The pointer is kept through muting and stopping, so the later checks look at the same player
  // that was started.
  const platform::AudioSource* slide = SoundManager::SeSource("piece_move1");
  loop.Step(120);  // longer than the clip: it loops
  EXPECT_TRUE(slide->IsPlaying());
  SoundManager::Mute::SetSe(true);
  EXPECT_TRUE(slide->Mute());
  // This effect was never played; the mute covers idle players as well as running ones.
  EXPECT_TRUE(SoundManager::SeSource("button2")->Mute());
  EXPECT_TRUE(slide->IsPlaying());
  EXPECT_EQ(store->GetInt(SoundManager::Mute::SeKey, -1), 1);
  SoundManager::Mute::SetSe(false);
  EXPECT_FALSE(slide->Mute());
  EXPECT_TRUE(slide->IsPlaying());
  EXPECT_EQ(audio.starts["piece_move1"], 1);  // it carried on rather than starting over

  SoundManager::StopSe("piece_move1");
  EXPECT_FALSE(slide->IsPlaying());
  SoundManager::PlaySe("button2");
  // Played without the loop argument, so it must run once, unlike the slide above.
  EXPECT_FALSE(SoundManager::SeSource("button2")->Loop());
  EXPECT_TRUE(SoundManager::SeSource("button2")->IsPlaying());
  loop.Step(30);  // a one-shot ends by itself
  EXPECT_FALSE(SoundManager::SeSource("button2")->IsPlaying());
  SoundManager::PlaySe("put2");
  SoundManager::PlaySe("result2");
  // Without a name, StopSe stops every effect, here two started one after the other.
  SoundManager::StopSe();
  EXPECT_FALSE(SoundManager::SeSource("put2")->IsPlaying());
  EXPECT_FALSE(SoundManager::SeSource("result2")->IsPlaying());
}

// Stands outside the SoundTest fixture, so it installs its own store and must call Shutdown
// itself.
TEST(SoundSettings, ARunMutedLastTimeStartsSilentFromTheStoredFlags) {
  platform_test::TempDir dir;
  const std::string path = dir.File("prefs.sqlite3");
  platform::FrameLoop::Main().Reset();
  {
    auto opened = platform::OpenSqliteStore(path);
    ASSERT_TRUE(opened.store);
    // Declared after the store, so at the end of the block the service is withdrawn first and the
    // store is then released before the file is opened again.
    platform::ScopedService<platform::KeyValueStore> s(opened.store.get());
    SoundManager::Mute::SetBgm(true);
    SoundManager::Mute::SetSe(true);
    SoundManager::Volume::SetSe(0.5f);
    // Drops the players made under the first store, so the checks below depend on what the file
    // holds.
    SoundManager::Shutdown();
  }
  auto reopened = platform::OpenSqliteStore(path);
  ASSERT_TRUE(reopened.store);
  platform::ScopedService<platform::KeyValueStore> s(reopened.store.get());
  EXPECT_TRUE(SoundManager::Mute::Bgm());
  EXPECT_TRUE(SoundManager::BgmSource().Mute());
  EXPECT_TRUE(SoundManager::SeSource("button2")->Mute());
  EXPECT_FLOAT_EQ(SoundManager::SeSource("promotion3")->Volume(), 0.5f);
  SoundManager::PlayBgm(BgmTitle);
  // Starting music brings the volume back to full but must not lift the mute.
  EXPECT_TRUE(SoundManager::BgmSource().Mute());
  // The next BgmSource call has to build its player afresh and read the flag again; a player kept
  // from before would still be muted.
  SoundManager::Shutdown();
  // Anything other than 1 is not muted.
  reopened.store->SetInt(SoundManager::Mute::BgmKey, 2);
  EXPECT_FALSE(SoundManager::Mute::Bgm());
  EXPECT_FALSE(SoundManager::BgmSource().Mute());
  SoundManager::Shutdown();
}

}  // namespace
