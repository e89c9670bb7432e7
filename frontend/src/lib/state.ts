import type { Game, GameState, Mod, Offer, Update } from '../types';
import type { Message } from './messages';
import type { Tab } from './mods';
import { PAGE_SIZE } from './mods';
import { arrived } from './updates';

export interface Highlight {
  top: number;
  height: number;
  shown: boolean;
  animated: boolean;
}

export interface ProgressShown {
  text: string;
  share: number;
}

export interface PageState {
  games: Game[];
  selectedGameId: string;
  mods: Mod[];
  gameState: GameState | null;
  // The last answer of Updates for the selected game.
  updates: Update[];
  loading: boolean;
  modsLoading: boolean;
  loadError: string;
  // Text of the selected game's failed mods load, shown in place of the catalogue.
  modsError: string;
  tab: Tab;
  modQuery: string;
  gameQuery: string;
  librariesShown: boolean;
  visibleCount: number;
  openMod: Mod | null;
  installingPkg: string;
  progress: ProgressShown | null;
  message: Message | null;
  offer: Offer | null;
  offerDialogOpen: boolean;
  offerTick: boolean;
  // The share code, shown in a field when the clipboard refused it.
  shareCode: string;
  importOpen: boolean;
  version: string;
  foundIds: string[];
  highlight: Highlight;
}

export function initialState(): PageState {
  return {
    games: [],
    selectedGameId: '',
    mods: [],
    gameState: null,
    updates: [],
    loading: true,
    modsLoading: false,
    loadError: '',
    modsError: '',
    tab: 'catalogue',
    modQuery: '',
    gameQuery: '',
    librariesShown: false,
    visibleCount: PAGE_SIZE,
    openMod: null,
    installingPkg: '',
    progress: null,
    message: null,
    offer: null,
    offerDialogOpen: false,
    offerTick: false,
    shareCode: '',
    importOpen: false,
    version: '',
    foundIds: [],
    highlight: { top: 0, height: 0, shown: false, animated: false },
  };
}

export function selectedGame(s: PageState): Game | null {
  return s.games.find((g) => g.id === s.selectedGameId) ?? null;
}

export function isSupported(s: PageState): boolean {
  return !!selectedGame(s)?.supported;
}

const NOTHING: Record<string, string> = Object.freeze({}) as Record<string, string>;

export function installedMap(s: PageState): Record<string, string> {
  return s.gameState?.installed ?? NOTHING;
}

export function installedCount(s: PageState): number {
  const explicit = s.gameState?.explicit ?? {};
  return Object.keys(installedMap(s)).filter((k) => explicit[k] === true).length;
}

export function canInstall(s: PageState): boolean {
  return isSupported(s) && !!s.gameState?.found;
}

// Updates that have not arrived yet: an older answer never marks a package
// that an install has brought up to date since.
export function pendingUpdates(s: PageState): Update[] {
  return stillPending(s.updates, installedMap(s));
}

export function stillPending(updates: Update[], installed: Record<string, string>): Update[] {
  return updates.filter((u) => !arrived(u, installed));
}
