import type { Game, GameState, Mod, Offer, ProfileView, Update } from '../types';
import type { Message } from './messages';
import type { Tab } from './mods';
import { PAGE_SIZE } from './mods';
import { arrived } from './updates';
import { isNewer } from './versions';
import { strayPackages } from './packages';
import type { ReportShown } from './reportActions';

export interface Highlight {
  top: number;
  height: number;
  shown: boolean;
  animated: boolean;
}

// A question the page asks before a switch or a removal.
export interface Question {
  title: string;
  text: string;
  yes: string;
  // A second way on besides «Отмена».
  no?: string;
}

export interface ProfileShown {
  source: string; // the key or the .r2z path, handed back to ApplyProfileConfigs
  loading: boolean;
  view: ProfileView | null;
  error: string;
  // After the installs: the configs question, the second confirmation.
  askConfigs: boolean;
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
  // How many mods did not fit that code.
  shareLeft: number;
  importOpen: boolean;
  // Another manager's profile read in the import dialog (profiles.ts).
  profile: ProfileShown | null;
  version: string;
  foundIds: string[];
  highlight: Highlight;
  question: Question | null;
  // The notice about the game's last run (GameReport).
  report: ReportShown | null;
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
    shareLeft: 0,
    importOpen: false,
    profile: null,
    version: '',
    foundIds: [],
    highlight: { top: 0, height: 0, shown: false, animated: false },
    question: null,
    report: null,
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

// What the installed tab lists: the installed mods the catalogue knows,
// libraries too, and the packages it does not know.
export function installedCount(s: PageState): number {
  const installed = installedMap(s);
  return s.mods.filter((m) => !!installed[m.pkg]).length + strayPackages(installed, s.mods, selectedGame(s)).length;
}

export function canInstall(s: PageState): boolean {
  return isSupported(s) && !!s.gameState?.found;
}

// Updates that have not arrived yet: an older answer never marks a package
// that an install has brought up to date since.
export function pendingUpdates(s: PageState): Update[] {
  return stillPending(s.updates, installedMap(s));
}

// An installed release newer than the repository's latest is no update.
export function stillPending(updates: Update[], installed: Record<string, string>): Update[] {
  return updates.filter((u) => !arrived(u, installed) && isNewer(u.latest, u.installed));
}
