// SDL key codes as Windows virtual-key codes.
#pragma once

#include <SDL.h>

namespace display {

int VirtualKeyOf(SDL_Keycode key);  // 0 for keys Windows has no code for
unsigned ModsOf(Uint16 sdl_mods);

}  // namespace display
