import { describe, expect, it } from 'vitest';
import { failureText } from './failure';

describe('failureText', () => {
  it.each([
    ['Error: игра x не найдена', 'игра x не найдена'],
    ['Error:   \tпапка игры не найдена', 'папка игры не найдена'],
    ['Error:BepInEx не установлен', 'BepInEx не установлен'],
    ['закройте Valheim перед установкой модов', 'закройте Valheim перед установкой модов'],
    // Only a leading prefix goes; one inside the text stays.
    ['пакет A-B: Error: 404', 'пакет A-B: Error: 404'],
    ['error: в нижнем регистре', 'error: в нижнем регистре'],
    ['Error: Error: дважды', 'Error: дважды'],
  ])('%j -> %j', (raw, shown) => {
    expect(failureText(new Error(raw))).toBe(shown);
    expect(failureText(raw)).toBe(shown);
  });

  it('writes a failure without a message as text', () => {
    // No message: the failure itself as text, which has no colon to strip.
    expect(failureText(new Error(''))).toBe('Error');
    expect(failureText(42)).toBe('42');
    expect(failureText({ message: 'Error: из объекта' })).toBe('из объекта');
  });
});
