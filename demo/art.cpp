/*
 * Draws the demo world's pictures as SVG text: covers, hero banners, package icons and
 * screenshots. Each public function stacks a gradient background, one or more hill outlines and an
 * escaped text label inside the svg wrapper. Only the hue, seed and text arguments decide colours
 * and shapes, so equal arguments give equal pictures.
 */
#include "demo/art.h"

#include "demo/text.h"


namespace dravna::demo {

// Hue is wrapped into 0..359 even when negative: -10 gives 350 and 400 gives 40. The s and l
// values are percentages.
static std::string hsl(int hue, int s, int l) { return fill("hsl({},{}%,{}%)", ((hue % 360) + 360) % 360, s, l); }

// The viewBox matches the width and height, so drawing coordinates are pixels.
static std::string svg(int w, int h, const std::string& body) {
    return fill(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="0 0 {} {}">{}</svg>)~", w, h, w, h,
                body);
}

// A vertical gradient runs top to bottom (x2 0, y2 1); otherwise it runs corner to corner (x2 1,
// y2 1).
static std::string gradient(const std::string& id, const std::string& a, const std::string& b, bool vertical) {
    return fill(
        R"~(<defs><linearGradient id="{}" x1="0" y1="0" x2="{}" y2="1"><stop offset="0" stop-color="{}"/><stop offset="1" stop-color="{}"/></linearGradient></defs>)~",
        id, vertical ? 0 : 1, a, b);
}

// Titles and captions come from our own description, but keep the markup valid anyway.
static std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A range of hills whose outline moves with the seed, so no two pictures match.
static std::string hills(int hue, int seed, int w, int h, int base, int light) {
    // The outline starts at (0, base) and takes seven points evenly across the width, each 40 to
    // 129 units above base for non-negative seeds. It then drops to the bottom edge and closes
    // back to the left. For seed 3, the first point is base - 40 - (111 % 90) = base - 61.
    std::string d = fill("M0 {}", base);
    for (int i = 0; i <= 6; ++i) {
        const int x = w * i / 6;
        const int y = base - 40 - ((seed * 37 + i * 53) % 90);
        d += fill(" L{} {}", x, y);
    }
    d += fill(" V{} H0Z", h);
    return fill(R"~(<path d="{}" fill="{}"/>)~", d, hsl(hue + 10, 30, light));
}

std::string coverSvg(int hue, const std::string& title) {
    // Shows the first byte of the title, or '?' for an empty title.
    const std::string letter = title.empty() ? "?" : title.substr(0, 1);
    return svg(240, 240,
               gradient("c", hsl(hue, 60, 45), hsl(hue + 60, 60, 20), false) + R"~(<rect width="240" height="240" fill="url(#c)"/>)~" +
                   hills(hue, 3, 240, 240, 230, 14) +
                   fill(R"~(<text x="120" y="150" font-family="sans-serif" font-weight="700" font-size="110" text-anchor="middle" fill="rgba(255,255,255,.9)">{}</text>)~",
                               escaped(letter)));
}

// The sun's centre moves right with the seed, at 900 + seed % 500 (seed 7 puts it at 907). Two
// hill layers, the front one lower and darker, sit over a vertical gradient.
std::string heroSvg(int hue, int seed) {
    return svg(1600, 640,
               gradient("g", hsl(hue, 45, 20), hsl(hue + 40, 55, 46), true) + R"~(<rect width="1600" height="640" fill="url(#g)"/>)~" +
                   fill(R"~(<circle cx="{}" cy="170" r="90" fill="{}" opacity=".85"/>)~", 900 + seed % 500, hsl(hue + 50, 90, 72)) +
                   hills(hue, seed, 1600, 640, 470, 14) + hills(hue - 10, seed + 7, 1600, 640, 560, 8));
}

std::string iconSvg(int hue, int glyph, const std::string& initials) {
    static const char* glyphs[] = {
        R"~(<circle cx="128" cy="112" r="54" fill="none" stroke="#fff" stroke-width="18"/>)~",
        R"~(<rect x="70" y="54" width="116" height="116" rx="24" fill="#fff" opacity=".9"/>)~",
        R"~(<path d="M128 46 L196 170 H60Z" fill="#fff" opacity=".9"/>)~",
        R"~(<path d="M64 112 H192 M128 48 V176" stroke="#fff" stroke-width="26" stroke-linecap="round"/>)~",
        R"~(<path d="M128 44 L196 112 L128 180 L60 112Z" fill="none" stroke="#fff" stroke-width="18"/>)~",
        R"~(<circle cx="98" cy="96" r="32" fill="#fff"/><circle cx="160" cy="140" r="40" fill="#fff" opacity=".7"/>)~",
    };
    // count is 6, and any glyph number, negative too, is folded into 0..5, so -1 picks the last
    // glyph.
    const int count = sizeof glyphs / sizeof *glyphs;
    return svg(256, 256,
               gradient("i", hsl(hue, 65, 50), hsl(hue + 70, 60, 24), false) + R"~(<rect width="256" height="256" fill="url(#i)"/>)~" +
                   glyphs[((glyph % count) + count) % count] +
                   fill(R"~(<text x="128" y="236" font-family="sans-serif" font-weight="700" font-size="40" text-anchor="middle" fill="rgba(255,255,255,.85)">{}</text>)~",
                               escaped(initials)));
}

// Each seed shifts the hue by 25 degrees, so a package's screenshots differ in colour as well as
// in hill outline.
std::string shotSvg(int hue, int seed, const std::string& caption) {
    return svg(1280, 720,
               gradient("s", hsl(hue + seed * 25, 40, 30), hsl(hue + seed * 25 + 90, 50, 12), true) +
                   R"~(<rect width="1280" height="720" fill="url(#s)"/>)~" + hills(hue + seed * 25, seed * 11 + hue, 1280, 720, 560, 10) +
                   fill(R"~(<rect x="60" y="60" width="420" height="64" rx="14" fill="rgba(0,0,0,.45)"/><text x="84" y="104" font-family="sans-serif" font-size="30" fill="#fff">{}</text>)~",
                               escaped(caption)));
}

}  // namespace dravna::demo
