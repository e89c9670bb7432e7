import { describe, expect, it } from 'vitest';
import type { GameState, Mod } from '../types';
import { brokenWithout, isDisabled, modNames, neededBy, needsOf, offLast, offNeeds, unusedPackages } from './deps';

// name: [explicit, recorded deps (null: none recorded), off]
type Row = [boolean, string[] | null, boolean?];
function state(rows: Record<string, Row>): GameState {
  const gs: GameState = { path: '/g', found: true, manual: false, bepinex: true, modsEnabled: true, installed: {}, explicit: {}, disabled: [], deps: {} };
  for (const [name, [explicit, deps, off]] of Object.entries(rows)) {
    gs.installed![name] = '1.0.0';
    gs.explicit![name] = explicit;
    gs.deps![name] = deps;
    if (off) gs.disabled!.push(name);
  }
  return gs;
}

const PACK = 'BepInEx-BepInExPack';
const isLoader = (n: string) => n.toLowerCase() === PACK.toLowerCase();

// MoreCompany and ShipLib need NetCore; MoreCompany needs ShipLib too; Radar is off and needs ShipLib.
const world = state({
  [PACK]: [false, []],
  'Kovrik-MoreCompany': [true, [PACK, 'Mirelle-ShipLib', 'ns-netcore']],
  'Mirelle-ShipLib': [false, [PACK, 'Ns-NetCore']],
  'Ns-NetCore': [false, [PACK]],
  'Ns-Radar': [true, ['Mirelle-ShipLib'], true],
});

describe('what needs what', () => {
  it('follows recorded deps through other packages, in any letter case', () => {
    expect(needsOf(world, 'kovrik-morecompany').sort()).toEqual([PACK, 'Mirelle-ShipLib', 'Ns-NetCore']);
    expect(neededBy(world, 'Ns-NetCore').sort()).toEqual(['Kovrik-MoreCompany', 'Mirelle-ShipLib']);
    expect(neededBy(world, 'Kovrik-MoreCompany')).toEqual([]);
  });

  it('warns only of switched-on packages that need it, directly or not', () => {
    expect(brokenWithout(world, 'Ns-NetCore')).toEqual(['Kovrik-MoreCompany', 'Mirelle-ShipLib']);
    // Radar is off already: it breaks nothing more.
    expect(brokenWithout(world, 'Mirelle-ShipLib')).toEqual(['Kovrik-MoreCompany']);
    expect(brokenWithout(world, 'Ns-Radar')).toEqual([]);
  });

  it('names the switched-off packages a mod needs', () => {
    const offLib = state({ 'Ns-Mod': [true, ['Ns-Lib']], 'Ns-Lib': [false, ['Ns-Core']], 'Ns-Core': [false, [], true] });
    offLib.disabled!.push('Ns-Lib');
    expect(offNeeds(offLib, 'Ns-Mod').sort()).toEqual(['Ns-Core', 'Ns-Lib']);
    expect(isDisabled(offLib, 'ns-lib')).toBe(true);
    expect(offNeeds(world, 'Kovrik-MoreCompany')).toEqual([]);
  });

  it('survives a cycle and an older game state without the new fields', () => {
    const cycle = state({ 'Ns-A': [true, ['Ns-B']], 'Ns-B': [false, ['Ns-A']] });
    expect(needsOf(cycle, 'Ns-A')).toEqual(['Ns-B']);
    const old = { ...world, disabled: undefined, deps: undefined };
    expect(needsOf(old, 'Kovrik-MoreCompany')).toEqual([]);
    expect(isDisabled(null, 'x')).toBe(false);
  });
});

describe('unused libraries', () => {
  it.each<[string, Record<string, Row>, string[]]>([
    ['nothing while every library is needed', { 'Ns-Mod': [true, ['Ns-A']], 'Ns-A': [false, ['Ns-B']], 'Ns-B': [false, []] }, []],
    ['a chain after its mod went', { 'Ns-A': [false, ['Ns-B']], 'Ns-B': [false, [PACK]], [PACK]: [false, []] }, ['Ns-A', 'Ns-B']],
    ['one side of a diamond', { 'Ns-Top': [true, ['Ns-L']], 'Ns-L': [false, ['Ns-Base']], 'Ns-R': [false, ['Ns-Base']], 'Ns-Base': [false, []] }, ['Ns-R']],
    ['none while a needed package recorded no deps', { 'Ns-Mod': [true, null], 'Ns-A': [false, []] }, []],
    ['an unneeded package without deps', { 'Ns-Mod': [true, []], 'Ns-Old': [false, null] }, ['Ns-Old']],
  ])('%s', (_, rows, unused) => {
    expect(unusedPackages(state(rows), isLoader)).toEqual(unused);
  });

  it('counts a switched-off mod as needing its libraries', () => {
    expect(unusedPackages(world, isLoader)).toEqual([]);
  });
});

describe('the installed tab', () => {
  const mod = (pkg: string, name: string) => ({ pkg, name }) as Mod;
  const mods = [mod('Ns-Radar', 'Radar'), mod('Kovrik-MoreCompany', 'MoreCompany'), mod('Mirelle-ShipLib', 'ShipLib')];

  it('puts switched-off mods last and keeps the catalogue order otherwise', () => {
    expect(offLast(mods, world).map((m) => m.name)).toEqual(['MoreCompany', 'ShipLib', 'Radar']);
    expect(offLast(mods, null)).toBe(mods);
  });

  it('names packages by the catalogue, else by their own name', () => {
    expect(modNames(['kovrik-morecompany', 'Ns-NetCore'], mods)).toBe('MoreCompany, NetCore');
  });
});
