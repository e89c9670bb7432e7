import { describe, expect, it } from 'vitest';
import type { GameState, Mod, Update } from '../types';
import { arrived, explicitNames, planUpdates, updateOf } from './updates';

const state = (installed: Record<string, string>, explicit: string[]): GameState => ({
  path: 'x',
  found: true,
  manual: false,
  bepinex: true,
  modsEnabled: true,
  installed,
  explicit: Object.fromEntries(Object.keys(installed).map((k) => [k, explicit.includes(k)])),
});
const mod = (pkg: string, deps: string[] = []): Mod => ({
  slug: pkg, name: pkg, author: 'a', pkg, version: '1', desc: '', dlText: '1', rarity: 'common', lib: false, deps,
});
const upd = (name: string, explicit: boolean, installed = '1.0.0', latest = '2.0.0'): Update => ({ name, installed, latest, explicit });

// A uses Lib (which uses Core); B uses nothing the catalogue lists; C is not in the catalogue.
const gs = state(
  { 'BepInEx-BepInExPack': '5.4.2100', 'Ns-Core': '1.0.0', 'Ns-Lib': '1.0.0', 'Ns-A': '1.0.0', 'Ns-B': '1.0.0', 'Ns-C': '1.0.0' },
  ['Ns-A', 'Ns-B', 'Ns-C'],
);
const mods = [
  mod('Ns-A', ['BepInEx-BepInExPack-5.4.2100', 'ns-lib-1.0.0']),
  mod('Ns-B', ['BepInEx-BepInExPack-5.4.2100']),
  mod('Ns-Lib', ['Ns-Core-1.0.0']),
  mod('Ns-Core'),
];

describe('planUpdates', () => {
  it.each<[string, Update[], Array<[string, string[]]>]>([
    ['explicit packages in the order of the answer', [upd('Ns-B', true), upd('Ns-A', true)], [['Ns-B', ['Ns-B']], ['Ns-A', ['Ns-A']]]],
    ['a direct dependency goes to the package that uses it', [upd('Ns-Lib', false)], [['Ns-A', ['Ns-Lib']]]],
    ['a dependency of a dependency too, in any letter case', [upd('NS-CORE', false)], [['Ns-A', ['NS-CORE']]]],
    ['one that everybody uses goes to everybody who uses it', [upd('BepInEx-BepInExPack', false)], [['Ns-A', ['BepInEx-BepInExPack']], ['Ns-B', ['BepInEx-BepInExPack']]]],
    ['one that no known package uses goes to every explicit package', [upd('Ns-Hidden', false)], [['Ns-A', ['Ns-Hidden']], ['Ns-B', ['Ns-Hidden']], ['Ns-C', ['Ns-Hidden']]]],
    [
      'a package with its own and a dependency update is installed once, where it first comes',
      [upd('Ns-B', true), upd('Ns-Lib', false), upd('Ns-A', true)],
      [['Ns-B', ['Ns-B']], ['Ns-A', ['Ns-Lib', 'Ns-A']]],
    ],
    ['nothing to do', [], []],
  ])('%s', (_, updates, want) => {
    expect(planUpdates(updates, gs, mods).map((p) => [p.name, p.reasons.map((u) => u.name)])).toEqual(want);
  });

  it('does not loop on a dependency cycle in the catalogue', () => {
    const cyclic = [mod('Ns-A', ['Ns-Lib-1.0.0']), mod('Ns-Lib', ['Ns-A-1.0.0'])];
    expect(planUpdates([upd('Ns-Core', false)], gs, cyclic).map((p) => p.name)).toEqual(['Ns-A', 'Ns-B', 'Ns-C']);
  });
});

describe('helpers', () => {
  it('explicitNames keeps installed, explicit packages in manifest order', () => {
    expect(explicitNames(gs)).toEqual(['Ns-A', 'Ns-B', 'Ns-C']);
    expect(explicitNames(null)).toEqual([]);
    expect(explicitNames({ ...gs, installed: null, explicit: { 'Ns-A': true } })).toEqual([]);
  });

  it('updateOf finds a package in any letter case', () => {
    expect(updateOf([upd('Ns-A', true)], 'ns-a')?.latest).toBe('2.0.0');
    expect(updateOf([upd('Ns-A', true)], 'Ns-B')).toBeUndefined();
  });

  it.each([
    [{ 'Ns-A': '1.0.0' }, false],
    [{ 'ns-a': '1.0.0' }, false],
    [{ 'Ns-A': '2.0.0' }, true],
    [{ 'Ns-A': '1.5.0' }, true],
    [{}, true],
  ])('arrived with %j -> %s', (installed, want) => {
    expect(arrived(upd('Ns-A', true), installed)).toBe(want);
  });
});
