#pragma once
#include <string>
#include <vector>
// What is plugged into what. Each seam where a lower layer asks for something a higher one
// provides is a platform::Service<T> owned by the lower layer; this is where every one of them is
// filled, once, before the first screen loads. The game (app/game), the browser build (app/web)
// and the tests of whole screens start through it.
//
//   WireTheGame();                        // then load the first screen
void WireTheGame();

// The faults of the shown screen's layout (see platform/ui/layout_check.h) at `pixelsPerUnit`
// CSS pixels per canvas unit; on a touch screen every control a fingertip (44 px) both ways.
std::vector<std::string> CheckShownLayout(float pixelsPerUnit, bool touch);
