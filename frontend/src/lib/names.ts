// Names from outside (a code, another manager's profile, the game folder's
// manifest) as the page shows them: without control and format characters,
// since a bidi override would turn the text around them, and cut by code
// points, so no surrogate pair is split.
const HIDDEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu;

export function shownName(name: string, max = 40): string {
  const points = Array.from(name.replace(HIDDEN, ''));
  return points.length > max ? `${points.slice(0, max).join('')}…` : points.join('');
}

// A name inside a sentence of plain text: a first-strong isolate, as <bdi> in the markup.
export const isolated = (name: string) => `\u2068${shownName(name)}\u2069`;
