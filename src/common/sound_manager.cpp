/*
 * Plays music and effects by name through a set of audio sources that is created on first use and
 * lives until Shutdown. The playing calls reach the sources through Instance, which also applies
 * the stored volume and mute settings when it makes them. Setters change the live sources and
 * write the setting to the store in the same call. The clips sit in a shared pool outside the
 * players, so a restart at the same sample rate does not render them again.
 */
#include "common/sound_manager.h"

#include "platform/log.h"
#include "platform/service.h"
#include "platform/store.h"

namespace {

// The service is looked up on each call, so a store installed later takes over from the memory
// one.
platform::KeyValueStore& Store() {
  if (auto* s = platform::Service<platform::KeyValueStore>::TryGet()) return *s;
  // Only tools and tests run without a store; the sound settings then last for this run.
  static std::unique_ptr<platform::KeyValueStore> local = [] {
    platform::Log("Sound: no settings store installed; sound settings are kept in memory only");
    return platform::MakeMemoryStore();
  }();
  return *local;
}

// The clips are made once per run (per sample rate) and outlive a restart of the players.
std::shared_ptr<SoundPool> SharedPool(int sampleRate) {
  static std::shared_ptr<SoundPool> pool;
  static int rate = 0;
  // A new rate replaces the pool; players still holding the old one keep it alive through their
  // shared_ptr.
  if (!pool || rate != sampleRate) {
    pool = std::make_shared<SoundPool>(SoundPool::Synthesize(sampleRate));
    rate = sampleRate;
  }
  return pool;
}

}  // namespace

struct SoundManager::Players {
  std::unique_ptr<platform::Audio> ownAudio;  // when start-up installed none
  platform::Audio* audio = nullptr;
  std::shared_ptr<SoundPool> _soundPool;
  std::unique_ptr<platform::AudioSource> _bgmSource;
  std::vector<std::unique_ptr<platform::AudioSource>> _seSources;  // in the order of _soundPool._se

  Players() {
    audio = platform::Service<platform::Audio>::TryGet();
    if (!audio) {
      ownAudio = platform::MakeHeadlessAudio();
      audio = ownAudio.get();
    }
    _soundPool = SharedPool(audio->SampleRate());
    _bgmSource = audio->CreateSource();
    _bgmSource->SetLoop(true);
    // One source per effect: different effects can sound together, while a repeat of the same one
    // restarts it.
    for (const auto& clip : _soundPool->_se) {
      auto src = audio->CreateSource();
      src->SetClip(clip);
      src->SetLoop(false);
      _seSources.push_back(std::move(src));
    }
  }
  // The members go after this body in reverse order, so ownAudio, declared first, is destroyed
  // last.
  ~Players() {
    // Players first: they belong to the audio device.
    _seSources.clear();
    _bgmSource.reset();
  }

  platform::AudioSource* FindSe(std::string_view name) {
    for (auto& s : _seSources) {
      if (s->Clip() && s->Clip()->name == name) return s.get();
    }
    return nullptr;
  }
};

std::unique_ptr<SoundManager::Players>& SoundManager::Slot() {
  static std::unique_ptr<Players> p;
  return p;
}

SoundManager::Players& SoundManager::Instance() {
  auto& slot = Slot();
  if (!slot) {
    // The slot must be filled before the setters run: they call Instance themselves and would
    // otherwise build players without end.
    slot = std::make_unique<Players>();
    // A new manager takes on the player's stored choices, so a run muted last time starts silent.
    Volume::SetBgm(Volume::Bgm());
    Volume::SetSe(Volume::Se());
    Mute::SetBgm(Mute::Bgm());
    Mute::SetSe(Mute::Se());
  }
  return *slot;
}

// References from BgmSource and pointers from SeSource are invalid after this.
void SoundManager::Shutdown() { Slot().reset(); }

// With nothing stored, volume reads as full and mute as off. Volume and Mute each have their own
// key texts, so the settings do not collide.
float SoundManager::Volume::Bgm() { return Store().GetFloat(BgmKey, 1.0f); }
float SoundManager::Volume::Se() { return Store().GetFloat(SeKey, 1.0f); }
bool SoundManager::Mute::Bgm() { return Store().GetInt(BgmKey, 0) == 1; }
bool SoundManager::Mute::Se() { return Store().GetInt(SeKey, 0) == 1; }

void SoundManager::Volume::SetBgm(float v) {
  Players& p = Instance();
  p._bgmSource->SetVolume(v);
  Store().SetFloat(BgmKey, v);
  Store().Flush();
}

void SoundManager::Volume::SetSe(float v) {
  Players& p = Instance();
  for (auto& s : p._seSources) s->SetVolume(v);
  Store().SetFloat(SeKey, v);
  Store().Flush();
}

void SoundManager::Mute::SetBgm(bool m) {
  Players& p = Instance();
  p._bgmSource->SetMute(m);
  Store().SetInt(BgmKey, m ? 1 : 0);
  Store().Flush();
}

void SoundManager::Mute::SetSe(bool m) {
  Players& p = Instance();
  for (auto& s : p._seSources) s->SetMute(m);
  Store().SetInt(SeKey, m ? 1 : 0);
  Store().Flush();
}

void SoundManager::PlayBgm(std::string_view name) {
  Players& p = Instance();
  Volume::SetBgm(1.0f);
  const auto& current = p._bgmSource->Clip();
  if (current && current->name == name) return;  // the music goes on
  AudioClipPtr clip = p._soundPool->FindBgm(name);
  // An unknown name leaves the music as it is.
  if (!clip) return;
  p._bgmSource->Stop();
  p._bgmSource->SetClip(clip);
  p._bgmSource->SetLoop(true);
  p._bgmSource->Play();
}

void SoundManager::StopBgm() { Instance()._bgmSource->Stop(); }

void SoundManager::PlaySe(std::string_view name, bool loop) {
  platform::AudioSource* s = Instance().FindSe(name);
  if (!s) return;
  // Stopping first makes a repeated effect begin again from its start. The loop flag is set anew
  // each time, so a looping use does not carry over to the next.
  s->Stop();
  s->SetLoop(loop);
  s->Play();
}

void SoundManager::StopSe() {
  for (auto& s : Instance()._seSources) s->Stop();
}

void SoundManager::StopSe(std::string_view name) {
  if (platform::AudioSource* s = Instance().FindSe(name)) s->Stop();
}

const platform::AudioSource& SoundManager::BgmSource() { return *Instance()._bgmSource; }
const platform::AudioSource* SoundManager::SeSource(std::string_view name) { return Instance().FindSe(name); }

// Names the loaded clip, whether or not it is playing.
std::string SoundManager::CurrentBgm() {
  const auto& c = Instance()._bgmSource->Clip();
  return c ? c->name : std::string();
}

SoundPool& SoundManager::Pool() { return *Instance()._soundPool; }
std::string SoundManager::DriverName() { return Instance().audio->DriverName(); }
