// Probe controls and helpers for the USER tests: controls that answer WM_GETDLGCODE like the real
// classes and record what reaches them, and input delivered the way the display driver delivers it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace probe {

// "probebutton" (a push button: a space press clicks it), "proberadio" (a radio button),
// "probestatic" (a label), "probeedit" (wants characters and arrows, takes EM_SETSEL).
void Register();

// What reached the probes since the last Clear, as "id:what" (e.g. "2000:setsel", "8013:click").
std::vector<std::string>& Log();
void Clear();

// Input through the driver's path: key names as automation knows them are not needed here.
void Key(int vk, unsigned mods = 0);
void Char(const std::string& text);
void ClickAt(int x, int y, int clicks = 1);
void ClickCentre(HWND hwnd);
// The left button pressed at one screen point, the pointer moved to another, released there.
void Drag(int x, int y, int to_x, int to_y);

// Runs `step` once the message loop in force next has nothing else to do (posted to a helper
// window), so a test can act inside DialogBox or MessageBox.
void WhenIdle(std::function<void()> step);

// Dispatches everything pending (without blocking).
void Pump();

std::string TextOf(HWND h);

}  // namespace probe
