import type { Mod } from '../../types';
import { nextVisibleCount, PAGE_SIZE, type Tab } from '../mods';
import type { Highlight } from '../state';
import type { Context } from './context';

// What the page shows: filters, paging, panels and dialogs. None of it asks the native side.

// Called straight from the click, so the web view still counts it as the
// player's gesture. Where the clipboard is refused, the code is shown instead.
export async function shareList(c: Context, code: string): Promise<void> {
  try {
    if (!c.clipboard) throw new Error('no clipboard');
    await c.clipboard.writeText(code);
    c.showMessage('Код списка скопирован — отправьте его друзьям');
  } catch {
    c.store.set({ shareCode: code });
  }
}

export const closeShare = (c: Context) => c.store.set({ shareCode: '' });
export const openImport = (c: Context) => c.store.set({ importOpen: true });
export const closeImport = (c: Context) => c.store.set({ importOpen: false });
export const setGameQuery = (c: Context, gameQuery: string) => c.store.set({ gameQuery });
export const setModQuery = (c: Context, modQuery: string) => c.store.set({ modQuery, visibleCount: PAGE_SIZE });
export const setTab = (c: Context, tab: Tab) => c.store.set({ tab, visibleCount: PAGE_SIZE });
export const toggleLibraries = (c: Context) =>
  c.store.set((s) => ({ librariesShown: !s.librariesShown, visibleCount: PAGE_SIZE }));
export const showMore = (c: Context, total: number) =>
  c.store.set((s) => ({ visibleCount: nextVisibleCount(s.visibleCount, total) }));
export const openDetails = (c: Context, openMod: Mod) => c.store.set({ openMod });
export const closeDetails = (c: Context) => c.store.set({ openMod: null });
export const setHighlight = (c: Context, highlight: Highlight) => c.store.set({ highlight });
