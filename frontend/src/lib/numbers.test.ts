import { describe, expect, it } from 'vitest';
import { groupDigits } from './numbers';
import { modsCount } from './plural';

describe('groupDigits', () => {
  it.each<[number, string]>([
    [0, '0'],
    [7, '7'],
    [999, '999'],
    [1234, '1234'],
    [9999, '9999'],
    [10000, '10\u202f000'],
    [12345, '12\u202f345'],
    [123456, '123\u202f456'],
    [1234567, '1\u202f234\u202f567'],
    [-54321, '-54\u202f321'],
    [1.5, '1.5'],
  ])('%s → %s', (n, text) => {
    expect(groupDigits(n)).toBe(text);
  });

  it('groups the count of mods and keeps the noun agreeing', () => {
    expect(modsCount(12345)).toBe('12\u202f345 модов');
    expect(modsCount(21001)).toBe('21\u202f001 мод');
  });
});
