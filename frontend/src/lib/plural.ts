import { groupDigits } from './numbers';

const rules = new Intl.PluralRules('ru');

// A Russian noun after a number takes one of three forms: 1 мод, 2 мода,
// 5 модов. A fraction takes the second one (1,5 мода).
export function plural(n: number, one: string, few: string, many: string): string {
  const form = rules.select(n);
  if (form === 'one') return one;
  if (form === 'many') return many;
  return few;
}

export const modsCount = (n: number) => `${groupDigits(n)} ${plural(n, 'мод', 'мода', 'модов')}`;

// The verb agrees with the number too: "Обновлён 21 мод", "Обновлено 3 мода".
export const modsDone = (n: number, one: string, other: string) => `${plural(n, one, other, other)} ${modsCount(n)}`;

// The download count comes written as text: "523", "1 204", "2,4 млн", "48 тыс.".
// After "млн" or "тыс." the noun is always in the genitive plural.
export function downloadsNoun(dlText: string): string {
  const digits = dlText.replace(/[\s\u00a0\u202f]/g, '');
  if (!/^\d+(,\d+)?$/.test(digits)) return 'скачиваний';
  return plural(Number(digits.replace(',', '.')), 'скачивание', 'скачивания', 'скачиваний');
}
