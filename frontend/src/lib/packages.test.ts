import { describe, expect, it } from 'vitest';
import type { Game, Mod } from '../types';
import { installedKey, isInstalled, isLoaderPackage, packageLabel, strayPackages } from './packages';

const installed = { 'Ns-Name': '1.0.0', 'Ns-Gone': '' };
const mods = [{ pkg: 'Ns-Name', name: 'Имя' } as Mod];

describe('package lookups ignore letter case', () => {
  it.each<[string, string | undefined, boolean]>([
    ['Ns-Name', 'Ns-Name', true],
    ['ns-NAME', 'Ns-Name', true],
    // Listed without a version: the manifest knows the name, the game has no such mod.
    ['ns-gone', 'Ns-Gone', false],
    ['Ns-Other', undefined, false],
  ])('%s: key %j, installed %s', (name, key, have) => {
    expect(installedKey(installed, name)).toBe(key);
    expect(isInstalled(installed, name)).toBe(have);
  });

  it.each([
    ['NS-NAME', 'Имя'],
    ['Ns-Other', 'Ns-Other'],
  ])('%s is shown as %s', (name, label) => {
    expect(packageLabel(mods, name)).toBe(label);
  });
});

// Games as the native side lists them, each with its own loader package.
const gameWith = (...ids: string[]): Game => ({
  id: 'g',
  name: 'G',
  mods: 1,
  supported: true,
  modloaders: ids.map((id) => ({ id, root: 'BepInExPack' })),
});
const lethal = gameWith('BepInEx-BepInExPack');
const valheim = gameWith('denikson-BepInExPack_Valheim');

describe('the game\'s mod loader, by the names the game gives', () => {
  it.each<[string, Game | null, string, boolean]>([
    ['the loader', lethal, 'BepInEx-BepInExPack', true],
    ['spelled in other letter case', lethal, 'bepinex-bepinexpack', true],
    ['another name', valheim, 'denikson-BepInExPack_Valheim', true],
    ['another name, other case', valheim, 'DENIKSON-bepinexpack_valheim', true],
    ['another game\'s loader', valheim, 'BepInEx-BepInExPack', false],
    ['a name that only begins like it', lethal, 'BepInEx-BepInExPack_Extras', false],
    ['one of two loader packages', gameWith('A-Loader', 'B-Loader'), 'b-loader', true],
    ['a game that names none', { ...lethal, modloaders: null }, 'BepInEx-BepInExPack', false],
    ['no game chosen', null, 'BepInEx-BepInExPack', false],
  ])('%s', (_, game, pkg, want) => {
    expect(isLoaderPackage(game, pkg)).toBe(want);
  });
});

describe('installed packages the catalogue does not list', () => {
  it.each<[string, Record<string, string>, string[]]>([
    ['none', { 'Ns-Name': '1.0.0' }, []],
    ['another game\'s mod and a taken-down one', { 'Ns-Name': '1', 'Other-Mod': '2', 'Ns-Gone2': '3' }, ['Other-Mod', 'Ns-Gone2']],
    // A name the manifest lists without a version is not installed.
    ['a versionless entry', { 'Ns-Name': '1', 'Ns-Gone': '' }, []],
    ['the mod loader', { 'BepInEx-BepInExPack': '5.4.2100', 'Other-Mod': '2' }, ['Other-Mod']],
  ])('%s', (_, map, want) => {
    expect(strayPackages(map, mods, lethal)).toEqual(want);
  });

  it.each<[string, Game, string[]]>([
    ['Valheim: its own loader is no stray, the other one is', valheim, ['BepInEx-BepInExPack']],
    ['Lethal Company: the other way round', lethal, ['denikson-bepinexpack_valheim']],
  ])('%s', (_, game, want) => {
    const map = { 'Ns-Name': '1', 'BepInEx-BepInExPack': '5.4.2100', 'denikson-bepinexpack_valheim': '5.4.2102' };
    expect(strayPackages(map, mods, game)).toEqual(want);
  });
});
