// Pictures for the mock catalogue, drawn as SVG data addresses so nothing
// leaves the machine while previewing or testing.
const uri = (w: number, h: number, body: string) =>
  'data:image/svg+xml,' +
  encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">${body}</svg>`);

const grad = (id: string, a: string, b: string, vertical = false) =>
  `<defs><linearGradient id="${id}" x1="0" y1="0" x2="${vertical ? 0 : 1}" y2="1"><stop offset="0" stop-color="${a}"/><stop offset="1" stop-color="${b}"/></linearGradient></defs>`;

const hsl = (h: number, s: number, l: number) => `hsl(${h % 360} ${s}% ${l}%)`;

export function heroArt(hue: number): string {
  const sky = grad('g', hsl(hue, 45, 22), hsl(hue + 40, 55, 48), true);
  const hills =
    `<path d="M0 360 L180 250 L330 330 L520 190 L720 320 L900 230 L1200 340 V500 H0Z" fill="${hsl(hue + 10, 35, 14)}"/>` +
    `<path d="M0 420 L240 330 L470 410 L700 300 L960 400 L1200 350 V500 H0Z" fill="${hsl(hue, 30, 9)}"/>`;
  const sun = `<circle cx="930" cy="150" r="70" fill="${hsl(hue + 50, 90, 72)}" opacity=".85"/>`;
  return uri(1200, 500, `${sky}<rect width="1200" height="500" fill="url(#g)"/>${sun}${hills}`);
}

export function coverArt(hue: number, letter: string): string {
  return uri(
    120,
    120,
    `${grad('c', hsl(hue, 60, 45), hsl(hue + 60, 60, 22))}<rect width="120" height="120" fill="url(#c)"/>` +
      `<text x="60" y="80" font-family="sans-serif" font-weight="700" font-size="56" text-anchor="middle" fill="rgba(255,255,255,.9)">${letter}</text>`,
  );
}

const GLYPHS = [
  '<circle cx="64" cy="64" r="30" fill="none" stroke="#fff" stroke-width="10"/>',
  '<rect x="34" y="34" width="60" height="60" rx="12" fill="#fff" opacity=".9"/>',
  '<path d="M64 26 L102 98 H26Z" fill="#fff" opacity=".9"/>',
  '<path d="M30 64 H98 M64 30 V98" stroke="#fff" stroke-width="14" stroke-linecap="round"/>',
  '<path d="M64 28 L100 64 L64 100 L28 64Z" fill="none" stroke="#fff" stroke-width="10"/>',
  '<circle cx="48" cy="52" r="16" fill="#fff"/><circle cx="84" cy="80" r="20" fill="#fff" opacity=".7"/>',
];

export function iconArt(hue: number, n: number): string {
  return uri(
    128,
    128,
    `${grad('i', hsl(hue, 70, 55), hsl(hue + 80, 70, 30))}<rect width="128" height="128" fill="url(#i)"/>${GLYPHS[n % GLYPHS.length]}`,
  );
}

export function shotArt(hue: number, n: number): string {
  return uri(
    320,
    180,
    `${grad('s', hsl(hue + n * 30, 40, 30), hsl(hue + n * 30 + 60, 50, 14))}<rect width="320" height="180" fill="url(#s)"/>` +
      `<circle cx="${80 + n * 50}" cy="90" r="40" fill="rgba(255,255,255,.18)"/>`,
  );
}
