import { describe, expect, it } from 'vitest';
import type { Mod } from '../types';
import { installedKey, isInstalled, packageLabel } from './packages';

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
