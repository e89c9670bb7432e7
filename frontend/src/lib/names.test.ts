import { describe, expect, it } from 'vitest';
import { isolated, shownName } from './names';

describe('shown names', () => {
  it.each<[string, string, string]>([
    ['plain', 'More Company', 'More Company'],
    ['a right-to-left override', 'Evil\u202Egnp.exe', 'Evilgnp.exe'],
    ['isolates and marks', '\u2066A\u2069\u200F\u200EB', 'AB'],
    ['controls and line breaks', 'A\u0000B\nC\u2028D\u0085', 'ABCD'],
    ['a zero-width space', 'A\u200BB', 'AB'],
    ['cut at 40 code points, never inside a pair', '😀'.repeat(41), `${'😀'.repeat(40)}…`],
    ['40 code points are not cut', '😀'.repeat(40), '😀'.repeat(40)],
    ['Cyrillic and emoji kept', 'Мод 🚀', 'Мод 🚀'],
  ])('%s', (_, name, want) => {
    expect(shownName(name)).toBe(want);
  });

  it('isolates a name inside plain text', () => {
    expect(isolated('\u202Eabc')).toBe('\u2068abc\u2069');
  });
});
