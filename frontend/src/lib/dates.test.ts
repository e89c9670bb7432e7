import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { longDate } from './dates';

describe('longDate', () => {
  const saved = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Europe/Moscow';
  });
  afterAll(() => {
    process.env.TZ = saved;
  });

  it.each([
    ['2024-03-05T12:00:00Z', '5 марта 2024 г.'],
    ['2024-01-01T00:00:00+03:00', '1 января 2024 г.'],
    // Late UTC evening is already the next day in Moscow.
    ['2023-12-31T22:30:00Z', '1 января 2024 г.'],
    ['2025-05-19', '19 мая 2025 г.'],
    ['2024-06-30T10:00:00Z', '30 июня 2024 г.'],
    ['2024-08-15T10:00:00Z', '15 августа 2024 г.'],
    ['2024-11-11T10:00:00Z', '11 ноября 2024 г.'],
    ['недавно', ''],
    ['', ''],
    [undefined, ''],
  ])('%j -> %j', (text, want) => {
    expect(longDate(text)).toBe(want);
  });

  it('names every month in the genitive', () => {
    const months = Array.from({ length: 12 }, (_, m) => longDate(new Date(2024, m, 10, 12).toISOString()).split(' ')[1]);
    expect(months).toEqual([
      'января', 'февраля', 'марта', 'апреля', 'мая', 'июня',
      'июля', 'августа', 'сентября', 'октября', 'ноября', 'декабря',
    ]);
  });
});
