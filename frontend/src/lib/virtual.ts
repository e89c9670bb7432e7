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
