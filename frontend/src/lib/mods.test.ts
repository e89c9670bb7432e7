import { describe, expect, it } from 'vitest';
import type { Mod } from '../types';
import { cardTag, dependencyList, nextVisibleCount, rarityClass, rarityLabel, shownMods, type ShownQuery } from './mods';

const mod = (pkg: string, extra: Partial<Mod> = {}): Mod => ({
  slug: pkg,
  name: pkg,
  author: 'someone',
  pkg,
  version: '1.0.0',
  desc: '',
  dlText: '1',
  rarity: 'common',
  lib: false,
  tags: [],
  ...extra,
});

const mods = [
  mod('A-Radar', { name: 'Radar', desc: 'Показывает врагов', tags: ['Интерфейс'] }),
  mod('B-Lib', { name: 'CoreLib', lib: true, desc: 'общий код' }),
  mod('C-Suits', { name: 'Suits', author: 'Tailor', tags: null }),
  mod('D-Net', { name: 'NetKit', lib: true, tags: ['Сеть', 'Библиотеки'] }),
];

const base: ShownQuery = { tab: 'catalogue', query: '', libraries: false, installed: {} };
const pkgs = (q: Partial<ShownQuery>) => shownMods(mods, { ...base, ...q }).map((m) => m.pkg);

describe('shownMods', () => {
  it.each<[string, Partial<ShownQuery>, string[]]>([
    ['catalogue hides libraries', {}, ['A-Radar', 'C-Suits']],
    ['the chip brings them back', { libraries: true }, ['A-Radar', 'B-Lib', 'C-Suits', 'D-Net']],
    ['search reaches libraries with the chip off', { query: 'кит' }, []],
    ['search over the name', { query: 'corelib' }, ['B-Lib']],
    ['search over the description', { query: 'ВРАГОВ' }, ['A-Radar']],
    ['search over the author', { query: 'tailor' }, ['C-Suits']],
    ['search over every tag', { query: 'библиотеки' }, ['D-Net']],
    ['tags are joined with single spaces', { query: 'сеть библиотеки' }, ['D-Net']],
    ['no double space between parts', { query: 'radar  показывает' }, []],
    ['an empty description still leaves its spaces', { query: 'suits  tailor' }, ['C-Suits']],
    ['name and description meet with one space', { query: 'radar показывает' }, ['A-Radar']],
    ['spaces only count as empty', { query: '   ' }, ['A-Radar', 'C-Suits']],
    ['query is trimmed', { query: '  suits ' }, ['C-Suits']],
    ['installed tab keeps libraries', { tab: 'installed', installed: { 'B-Lib': '1.0', 'C-Suits': '2.0' } }, ['B-Lib', 'C-Suits']],
    ['installed tab ignores an empty version', { tab: 'installed', installed: { 'A-Radar': '' } }, []],
    ['installed tab with a search', { tab: 'installed', query: 'suits', installed: { 'B-Lib': '1', 'C-Suits': '2' } }, ['C-Suits']],
  ])('%s', (_, q, want) => {
    expect(pkgs(q)).toEqual(want);
  });

  it('finds "netkit" through the combined text of a library', () => {
    expect(pkgs({ query: 'netkit' })).toEqual(['D-Net']);
  });
});

describe('nextVisibleCount', () => {
  it.each([
    [60, 61, 120],
    [60, 60, 60],
    [120, 200, 180],
    [180, 150, 180],
  ])('%i of %i -> %i', (visible, total, want) => {
    expect(nextVisibleCount(visible, total)).toBe(want);
  });
});

describe('rarity', () => {
  it.each([
    ['legendary', 'Легендарный', 'r-legendary'],
    ['epic', 'Эпический', 'r-epic'],
    ['rare', 'Редкий', 'r-rare'],
    ['common', 'Обычный', 'r-common'],
    ['mythic', '', ''],
    ['Epic', '', ''],
    ['', '', ''],
    ['constructor', '', ''],
  ])('%j', (rarity, label, cls) => {
    expect(rarityLabel(rarity)).toBe(label);
    expect(rarityClass(rarity)).toBe(cls);
  });
});

describe('cardTag', () => {
  it.each<[Partial<Mod>, string]>([
    [{ lib: true, tags: ['Сеть'] }, 'Библиотека'],
    [{ tags: ['Звук', 'Музыка'] }, 'Звук'],
    [{ tags: null }, ''],
    [{ tags: [] }, ''],
  ])('%j -> %j', (extra, want) => {
    expect(cardTag(mod('X-Y', extra))).toBe(want);
  });
});

describe('dependencyList', () => {
  it.each<[string[] | null | undefined, string[]]>([
    [null, []],
    [undefined, []],
    [['BepInEx-BepInExPack-5.4.2100'], []],
    [['bepinex-bepinexpack-5.4.2100', 'BEPINEX-BEPINEXPACK_IL2CPP-6.0.0'], []],
    // Shown without the pinned version: Дравна installs the newest anyway.
    [['Author-Lib-1.0.0'], ['Author · Lib']],
    [['Mirelle-Ship_Lib-2.10.13'], ['Mirelle · Ship_Lib']],
    [['NoHyphen'], ['NoHyphen']],
    [['BepInEx-Other-1.0.0'], ['BepInEx · Other']],
  ])('%j', (deps, want) => {
    expect(dependencyList(deps)).toEqual(want);
  });
});
