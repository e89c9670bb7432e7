const MONTHS = [
  'января', 'февраля', 'марта', 'апреля', 'мая', 'июня',
  'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря',
];

// "5 марта 2024 г." in local time; empty for a text that is not a date.
// Written out by hand so the result does not hang on the web view's locale data.
export function longDate(text: string | undefined): string {
  if (!text) return '';
  const d = new Date(text);
  if (Number.isNaN(d.getTime())) return '';
  const year = String(d.getFullYear()).padStart(4, '0');
  return `${d.getDate()} ${MONTHS[d.getMonth()]} ${year} г.`;
}
