import { describe, expect, it } from 'vitest';
import { offsetsOf, visibleRows } from './virtual';

describe('windowed rows', () => {
  const offsets = offsetsOf(new Array(5000).fill(100));

  it('draws only the rows near the visible band', () => {
    expect(offsets[5000]).toBe(500000);
    expect(visibleRows(offsets, 0, 800, 0)).toEqual([0, 8]);
    expect(visibleRows(offsets, 250050, 800, 0)).toEqual([2500, 2509]);
    expect(visibleRows(offsets, 250000, 800, 200)).toEqual([2498, 2510]);
    expect(visibleRows(offsets, 499900, 800, 0)).toEqual([4999, 5000]);
  });

  it('follows rows of different heights', () => {
    const mixed = offsetsOf([48, 300, 20, 20, 500]);
    expect(mixed).toEqual([0, 48, 348, 368, 388, 888]);
    expect(visibleRows(mixed, 350, 30, 0)).toEqual([2, 4]);
    expect(visibleRows(mixed, 0, 10, 0)).toEqual([0, 1]);
    expect(visibleRows(offsetsOf([]), 0, 100)).toEqual([0, 0]);
  });
});
