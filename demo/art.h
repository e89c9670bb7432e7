#pragma once

// Pictures of the demo world, drawn as SVG so nothing but text is generated.

#include <string>

namespace dravna::demo {

std::string coverSvg(int hue, const std::string& title);
std::string heroSvg(int hue, int seed);
std::string iconSvg(int hue, int glyph, const std::string& initials);
std::string shotSvg(int hue, int seed, const std::string& caption);

}  // namespace dravna::demo
