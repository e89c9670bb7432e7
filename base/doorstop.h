#pragma once

// The text rules of Doorstop's doorstop_config.ini, the file that decides
// whether BepInEx starts: the loader switch reads and writes its `enabled`,
// and a loader install keeps the player's value in the pack's own form.

#include <string>
#include <string_view>

namespace dravna {

// A text without the key means on, as Doorstop reads it.
bool modsEnabledIn(std::string_view text);
// Rewrites every `enabled` value, leaving every other byte as it was; answers
// how many values it rewrote.
int setModsEnabledIn(std::string& text, bool enabled);
std::string withModsEnabled(std::string text, bool enabled);
// Doorstop 3 ("targetAssembly") and Doorstop 4 ("target_assembly") read
// different forms of the file, each blind to the other's keys: 3 or 4, or 0
// when the text shows neither.
int doorstopGeneration(std::string_view text);

}  // namespace dravna
