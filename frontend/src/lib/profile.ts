import type { Mod, ProfileView } from '../types';
import { isInstalled, packageLabel } from './packages';

// Profile codes of the other managers: the repository keeps the profile under
// a key shaped like a UUID (0196de8b-396d-de01-5f61-6e729bce98af). Our own
// DRV codes are told apart by their prefix.

const PROFILE_KEY = /\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b/i;

export type Recognised = { kind: 'list' } | { kind: 'profile'; key: string } | { kind: 'none' };

// A DRV code keeps its decoder's own messages; a key is taken from a
// sentence around it and handed over in the lower case the repository wants.
export function recogniseCode(text: string): Recognised {
  const trimmed = text.trim();
  if (trimmed === '') return { kind: 'none' };
  if (/DRV\d*-/i.test(trimmed)) return { kind: 'list' };
  const key = PROFILE_KEY.exec(trimmed);
  if (key) return { kind: 'profile', key: key[0].toLowerCase() };
  return { kind: 'list' };
}

export type ProfileMark = 'installed' | 'install' | 'unknown' | 'missing';

export interface ProfileRow {
  name: string;
  label: string;
  mark: ProfileMark;
  enabled: boolean;
}

// What each mod of the profile will get: the repository lacks it («не найден»,
// skipped), it is installed, or it will be installed, marked when the
// game's catalogue does not list it.
export function profileRows(view: ProfileView, installed: Record<string, string>, mods: Mod[]): ProfileRow[] {
  const inCatalogue = new Set(mods.map((m) => m.pkg.toLowerCase()));
  return (view.mods ?? []).map((m) => {
    let mark: ProfileMark = 'install';
    if (isInstalled(installed, m.name)) mark = 'installed';
    else if (m.missing) mark = 'missing';
    else if (!inCatalogue.has(m.name.toLowerCase())) mark = 'unknown';
    return { name: m.name, label: packageLabel(mods, m.name), mark, enabled: m.enabled };
  });
}

export const toInstall = (rows: ProfileRow[]) => rows.filter((r) => r.mark === 'install' || r.mark === 'unknown');

export const MARK_TEXT: Record<ProfileMark, string> = {
  installed: 'Установлен',
  install: 'Будет установлен',
  unknown: 'нет в каталоге Дравны',
  missing: 'не найден',
};
