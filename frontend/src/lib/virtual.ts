// Windowed lists: only the rows near the visible band are drawn, so a file of
// thousands of settings stays as quick as a short one.

// offsets[i] is the top of row i; offsets[n] the height of the whole list.
export function offsetsOf(heights: number[]): number[] {
  const offsets = new Array<number>(heights.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < heights.length; i++) offsets[i + 1] = offsets[i] + heights[i];
  return offsets;
}

// The rows [first, last) that meet the band from top - overscan to
// top + height + overscan.
export function visibleRows(offsets: number[], top: number, height: number, overscan = 600): [number, number] {
  const n = offsets.length - 1;
  const lo = top - overscan;
  const hi = top + height + overscan;
  // The first row whose bottom lies below lo.
  let a = 0;
  let b = n;
  while (a < b) {
    const m = (a + b) >> 1;
    if (offsets[m + 1] <= lo) a = m + 1;
    else b = m;
  }
  let last = a;
  while (last < n && offsets[last] < hi) last++;
  return [a, last];
}

// The cards [start, end) of a grid to draw: the rows in view and `slack`
// cards beyond them on each side, moved in whole chunks of rows so that a
// scroll redraws the grid only every few rows. `top` is the band's top below
// the grid's first row (negative while the grid starts lower down); every row
// is `pitch` high. Before the first measure (pitch 0) the first cards are drawn.
export function gridWindow(count: number, columns: number, pitch: number, top: number, height: number, slack: number): [number, number] {
  if (count <= 0) return [0, 0];
  if (pitch <= 0) return [0, Math.min(count, slack)];
  const cols = Math.max(1, columns);
  const chunk = cols * Math.max(1, Math.ceil(slack / 2 / cols));
  const firstSeen = Math.max(0, Math.floor(top / pitch)) * cols;
  const lastSeen = Math.max(0, Math.ceil((top + height) / pitch)) * cols;
  const lastRowStart = Math.floor((count - 1) / cols) * cols;
  const start = Math.min(Math.floor(Math.max(0, firstSeen - slack) / chunk) * chunk, lastRowStart);
  const end = Math.min(count, Math.ceil((lastSeen + slack) / chunk) * chunk);
  return [start, Math.max(start, end)];
}
