#pragma once
// Sound through Web Audio. Browsers start audio only inside a gesture of the player, so the audio
// context is made on the first touch, click or key (never before: no warning, nothing refused); a
// loop asked for before then (the title's music) starts at that moment, effects asked for before
// then are dropped unheard.
#include <memory>

#include "platform/audio.h"

namespace platform {

std::unique_ptr<Audio> MakeWebAudio();

}  // namespace platform
