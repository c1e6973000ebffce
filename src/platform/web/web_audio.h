#pragma once
// Sound through Web Audio. Browsers start audio only after the player has touched the page, so
// the audio context is made on the first touch, click or key; a loop asked for before then (the
// title's music) starts at that moment, effects asked for before then are not heard.
#include <memory>

#include "platform/audio.h"

namespace platform {

std::unique_ptr<Audio> MakeWebAudio();

}  // namespace platform
