#pragma once

#include "drawingrect.h"

// What the main window's view decodes its first photo for when the window opens at its designed
// size, on the screen it opens on: the view keeps its designed width beside the list, and its
// height is the window's less the menu bar and the name panel. Known before the window is built,
// so that the first photo can be decoded meanwhile; the view laid out has the last word.
[[nodiscard]] kez::DecodeTarget foreseenDecodeTarget();
