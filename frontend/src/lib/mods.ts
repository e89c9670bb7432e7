import type { Mod } from '../types';

export type Tab = 'catalogue' | 'installed';

export const PAGE_SIZE = 60;

export interface ShownQuery {
  tab: Tab;
  query: string;
  libraries: boolean;
  installed: Record<string, string>;
}

// Lower-cased once per mod: a search of thousands of mods runs at every keystroke.
const searchText = new WeakMap<Mod, string>();

function combinedText(m: Mod): string {
  let text = searchText.get(m);
  if (text === undefined) {
    text = [m.name, m.desc, m.author, (m.tags ?? []).join(' ')].join(' ').toLowerCase();
    searchText.set(m, text);
  }
  return text;
}

export function shownMods(mods: Mod[], q: ShownQuery): Mod[] {
  const search = q.query.trim().toLowerCase();
  let list = mods;
  if (q.tab === 'installed') list = list.filter((m) => !!q.installed[m.pkg]);
  // Searching reaches libraries even while the chip is off.
  if (q.tab === 'catalogue' && !q.libraries && search === '') list = list.filter((m) => !m.lib);
  if (search !== '') list = list.filter((m) => combinedText(m).includes(search));
  return list;
}

// One more page when the marker comes into view, never past the end.
export function nextVisibleCount(visible: number, total: number): number {
  return visible < total ? visible + PAGE_SIZE : visible;
}

export const RARITY: Record<string, string> = {
  legendary: 'Легендарный',
  epic: 'Эпический',
  rare: 'Редкий',
  common: 'Обычный',
};

export function rarityLabel(rarity: string): string {
  return Object.prototype.hasOwnProperty.call(RARITY, rarity) ? RARITY[rarity] : '';
}

// Class suffix for the rarity colour; empty draws no marks.
export function rarityClass(rarity: string): string {
  return rarityLabel(rarity) ? `r-${rarity}` : '';
}

export function cardTag(m: Mod): string {
  if (m.lib) return 'Библиотека';
  return m.tags?.[0] ?? '';
}

export function dependencyList(deps: string[] | null | undefined): string[] {
  return (deps ?? [])
    .filter((d) => !d.toLowerCase().startsWith('bepinex-bepinexpack'))
    .map((d) => d.replace(/-\d+\.\d+\.\d+$/, '').replace('-', ' · '));
}

export function firstChar(name: string): string {
  return Array.from(name.trim())[0] ?? '';
}
