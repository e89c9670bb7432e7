import { describe, expect, it } from 'vitest';
import { failureReason, failureText } from './failure';

describe('failureText', () => {
  it.each([
    ['Error: игра x не найдена', 'Игра x не найдена'],
    ['Error:   \tпапка игры не найдена', 'Папка игры не найдена'],
    ['Error:BepInEx не установлен', 'BepInEx не установлен'],
    ['закройте Valheim перед установкой модов', 'Закройте Valheim перед установкой модов'],
    // Only a leading prefix goes; one inside the text stays.
    ['пакет A-B: Error: 404', 'Пакет A-B: Error: 404'],
    ['error: в нижнем регистре', 'Error: в нижнем регистре'],
    ['Error: Error: дважды', 'Error: дважды'],
    // Only the first letter is raised; the rest of a chained message stays.
    ['нет связи с dravna.ru: время вышло', 'Нет связи с dravna.ru: время вышло'],
    ['ёлка', 'Ёлка'],
    ['«кавычки» первыми', '«кавычки» первыми'],
    ['Error: ', ''],
  ])('%j -> %j', (raw, shown) => {
    expect(failureText(new Error(raw))).toBe(shown);
    expect(failureText(raw)).toBe(shown);
  });

  it('writes a failure without a message as text', () => {
    // No message: the failure itself as text, which has no colon to strip.
    expect(failureText(new Error(''))).toBe('Error');
    expect(failureText(42)).toBe('42');
    expect(failureText({ message: 'Error: из объекта' })).toBe('Из объекта');
  });
});

describe('failureReason', () => {
  it.each([
    ['пакет Ns-A: такого мода нет в репозитории', 'Ns-A', 'такого мода нет в репозитории'],
    ['Error: пакет ns-a: такого мода нет в репозитории', 'Ns-A', 'такого мода нет в репозитории'],
    // A dependency's failure keeps the dependency's name.
    ['пакет Ns-Dep: такого мода нет в репозитории', 'Ns-A', 'пакет Ns-Dep: такого мода нет в репозитории'],
    ['нет связи с thunderstore.io', 'Ns-A', 'нет связи с thunderstore.io'],
  ])('%j of %s -> %j', (err, name, want) => {
    expect(failureReason(new Error(err), name)).toBe(want);
  });
});
