import { describe, expect, it } from 'vitest';
import { compareVersions, isNewer } from './versions';

describe('version order', () => {
  it.each<[string, string, number]>([
    ['1.0.0', '1.0.0', 0],
    ['1.10.0', '1.9.3', 1],
    ['2.0.0', '10.0.0', -1],
    ['1.0.10', '1.0.9', 1],
    ['1.0', '1.0.0', 0],
    ['1.0.1', '1.0', 1],
    ['01.2.0', '1.2.0', 0],
    ['99999999999999999999.0.0', '99999999999999999998.0.0', 1],
    ['1.0.0', '1.0.0b', -1],
    ['1.0.a', '1.0.b', -1],
  ])('%s against %s -> %i', (a, b, want) => {
    expect(compareVersions(a, b)).toBe(want);
    expect(compareVersions(b, a)).toBe(-want || 0);
  });

  it.each<[string, string, boolean]>([
    ['1.2.0', '1.1.9', true],
    ['1.10.0', '1.9.0', true],
    // The installed release was deleted; the repository's latest is older.
    ['1.1.0', '1.2.0', false],
    ['1.9.0', '1.10.0', false],
    ['1.0.0', '1.0.0', false],
  ])('latest %s over installed %s is an update: %s', (latest, installed, want) => {
    expect(isNewer(latest, installed)).toBe(want);
  });
});
