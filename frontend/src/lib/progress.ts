// Fill width in per cent; a negative share is the sliding indeterminate fill.
export function fillPercent(share: number): number {
  if (share < 0) return 35;
  return Math.floor(share * 100 + 0.5);
}
