import { describe, expect, it } from 'vitest';
import { gridWindow, offsetsOf, visibleRows } from './virtual';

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

describe('windowed grid', () => {
  it('draws the cards in view and a page beyond them, in whole rows', () => {
    // 3 columns of 116 px rows, a 600 px band, 60 cards of slack, chunks of 30 cards.
    const cases: Array<[string, number, number, [number, number]]> = [
      ['grid below the band top: the first page', 5000, -400, [0, 90]],
      ['at the top of a short list', 60, 0, [0, 60]],
      ['deep in the list', 5000, 116 * 1000, [2940, 3090]],
      ['a row further: the same chunk', 5000, 116 * 1001, [2940, 3090]],
      ['past the end after the list shrank', 10, 116 * 1000, [9, 10]],
    ];
    for (const [what, count, top, want] of cases) expect(gridWindow(count, 3, 116, top, 600, 60), what).toEqual(want);
    const [start, end] = gridWindow(5000, 3, 116, 116 * 1000, 600, 60);
    expect(start % 3).toBe(0);
    expect(end - start).toBeLessThan(200);
  });

  it('draws the first cards until the rows are measured', () => {
    expect(gridWindow(5000, 1, 0, 0, 600, 60)).toEqual([0, 60]);
    expect(gridWindow(0, 3, 116, 0, 600, 60)).toEqual([0, 0]);
  });
});
