#pragma once
// The sound service: one music player (looping) and one effect player per effect clip, by name.
// Created on first use; the mute flags and volumes are stored and come back on the next run.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/sound_pool.h"
#include "platform/audio.h"

class SoundManager {
 public:
  // Stored volumes, 0..1.
  struct Volume {
    static constexpr const char* BgmKey = "SoundManager.Volume.BgmKey";
    static constexpr const char* SeKey = "SoundManager.Volume.SeKey";
    static float Bgm();
    static void SetBgm(float v);
    static float Se();
    static void SetSe(float v);
  };
  // Stored mute flags (1 muted).
  struct Mute {
    static constexpr const char* BgmKey = "SoundManager.Mute.BgmKey";
    static constexpr const char* SeKey = "SoundManager.Mute.SeKey";
    static bool Bgm();
    static void SetBgm(bool m);
    static bool Se();
    static void SetSe(bool m);
  };

  static void PlayBgm(std::string_view name);
  static void StopBgm();
  static void PlaySe(std::string_view name, bool loop = false);
  static void StopSe();
  static void StopSe(std::string_view name);

  // The players, for the settings panel and tests. Null for an unknown effect name.
  static const platform::AudioSource& BgmSource();
  static const platform::AudioSource* SeSource(std::string_view name);
  // Name of the music clip on the player ("" when none).
  static std::string CurrentBgm();
  static SoundPool& Pool();
  static std::string DriverName();

  // Ends the service (players stopped, clips freed); the next use starts it again from the
  // stored settings. Called at shutdown and by tests.
  static void Shutdown();

 private:
  struct Players;
  static Players& Instance();
  static std::unique_ptr<Players>& Slot();
};
