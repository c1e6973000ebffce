#pragma once
// What is plugged into what. Each seam where a lower layer asks for something a higher one
// provides is a platform::Service<T> owned by the lower layer; this is where every one of them is
// filled, once, before the first screen loads. The game (app/game), the browser build (app/web)
// and the tests of whole screens start through it.
//
//   WireTheGame();                        // then load the first screen
void WireTheGame();
