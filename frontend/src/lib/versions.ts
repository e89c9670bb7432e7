// The repository's version order: dotted parts, numbers compared as numbers
// (1.10.0 after 1.9.3), any other part as text.
function comparePart(a: string, b: string): number {
  const na = /^\d+$/.test(a);
  const nb = /^\d+$/.test(b);
  if (na && nb) {
    const x = a.replace(/^0+(?=\d)/, '');
    const y = b.replace(/^0+(?=\d)/, '');
    // By length first: a long number is beyond Number's exact range.
    if (x.length !== y.length) return x.length - y.length;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // A number part sorts before a text part; the repository's own versions are all numbers.
  if (na !== nb) return na ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}

export function compareVersions(a: string, b: string): number {
  const pa = a.split('.');
  const pb = b.split('.');
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = comparePart(pa[i] ?? '0', pb[i] ?? '0');
    if (d !== 0) return Math.sign(d);
  }
  return 0;
}

// An update is offered only toward a newer release: an installed version past
// the repository's latest (its release was deleted) is no update.
export const isNewer = (latest: string, installed: string) => compareVersions(latest, installed) > 0;
