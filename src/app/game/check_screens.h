#pragma once
// The runtime's own check screens "RuntimeCheck" (3D board under a UI) and "RuntimeUi".
void RegisterCheckScreens();
