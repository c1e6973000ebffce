#pragma once
#include <memory>

#include "platform/audio.h"

namespace platform {

// Opens the sound device through SDL_mixer. Where no device can be had (no sound card, CI, a
// broken driver) it logs that once and falls back to SDL's silent "dummy" driver, which still
// plays in real time, so clips, volumes and mutes behave the same. Only when even that fails does
// it hand back the headless audio.
std::unique_ptr<Audio> OpenSdlAudio();

}  // namespace platform
