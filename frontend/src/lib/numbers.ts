// Large numbers in threes, with a narrow no-break space as Russian type sets
// them («12 345»); four digits stay whole («1234»).
const NARROW_NBSP = '\u202f';

export function groupDigits(n: number): string {
  const text = String(n);
  if (!Number.isInteger(n) || Math.abs(n) < 10000) return text;
  return text.replace(/\B(?=(\d{3})+$)/g, NARROW_NBSP);
}
