import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMessenger, type Message } from './messages';
import { fillPercent } from './progress';

describe('message timers', () => {
  let shown: Message | null;
  let show: ReturnType<typeof createMessenger>;
  beforeEach(() => {
    vi.useFakeTimers();
    shown = null;
    show = createMessenger((m) => (shown = m), {
      setTimeout: (fn, ms) => setTimeout(fn, ms),
      clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
    });
  });
  afterEach(() => vi.useRealTimers());

  it.each([
    ['success', 3500],
    ['error', 7000],
  ] as const)('a %s message stays %i ms', (kind, ms) => {
    show('текст', kind);
    vi.advanceTimersByTime(ms - 1);
    expect(shown).toEqual({ text: 'текст', kind });
    vi.advanceTimersByTime(1);
    expect(shown).toBeNull();
  });

  it('defaults to success', () => {
    show('готово');
    expect(shown?.kind).toBe('success');
  });

  it('a new message cancels the old timer and keeps its own full time', () => {
    show('первое');
    vi.advanceTimersByTime(3000);
    show('второе');
    vi.advanceTimersByTime(3499);
    expect(shown?.text).toBe('второе');
    vi.advanceTimersByTime(1);
    expect(shown).toBeNull();
  });

  it('an error followed by a success ends on the success timer', () => {
    show('ошибка', 'error');
    vi.advanceTimersByTime(100);
    show('успех');
    vi.advanceTimersByTime(3500);
    expect(shown).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('fillPercent', () => {
  it.each([
    [0, 0],
    [0.333, 33],
    [0.335, 34],
    [0.005, 1],
    [0.994, 99],
    [1, 100],
    [1.4, 140],
    [-1, 35],
    [-0.5, 35],
  ])('%d -> %d%%', (share, want) => {
    expect(fillPercent(share)).toBe(want);
  });
});
