import type { Mod, Progress, YandexEvent } from '../../types';
import { createMessenger, type Timers } from '../messages';
import type { Tab } from '../mods';
import type { Highlight, PageState } from '../state';
import type { Store } from '../store';
import * as catalogue from './catalogue';
import { createSession, quiet, type CallFn, type Context } from './context';
import * as install from './install';
import * as offer from './offer';
import * as view from './view';

export type { CallFn } from './context';
export { PREPARING } from './install';
export { YANDEX_LOADING } from './offer';

export interface Deps {
  call: CallFn;
  store: Store<PageState>;
  timers: Timers;
  // Brings the content area back to its top after a game's page is filled.
  scrollContentTop?: () => void;
  // The system clipboard, where the web view grants one.
  clipboard?: { writeText(text: string): Promise<void> };
}

// The page's procedures, bound to one native side and one store: the
// components' only way to change the state or ask the native side.
export function createActions({ call, store, timers, scrollContentTop, clipboard }: Deps) {
  const c: Context = {
    call,
    store,
    session: createSession(),
    showMessage: createMessenger((message) => store.set({ message }), timers),
    scrollContentTop,
    clipboard,
  };
  return {
    // The catalogue and the selected game
    startUp: () => catalogue.startUp(c),
    selectGame: (id: string) => catalogue.selectGame(c, id),
    refreshGameState: (id?: string) => catalogue.refreshGameState(c, id),
    backgroundRefresh: () => catalogue.backgroundRefresh(c),
    checkUpdates: () => catalogue.checkUpdates(c),
    chooseFolder: () => catalogue.chooseFolder(c),
    toggleMods: () => catalogue.toggleMods(c),
    launch: () => catalogue.gameCall(c, 'Launch'),
    openFolder: () => catalogue.gameCall(c, 'OpenFolder'),
    // Installs and updates
    install: (mod: Mod) => install.install(c, mod),
    uninstall: (mod: Mod) => install.uninstall(c, mod),
    updateAll: () => install.updateAll(c),
    updateMod: (mod: Mod) => install.updateMod(c, mod),
    installList: (names: string[]) => install.installList(c, names),
    onProgress: (p: Progress) => install.onProgress(c, p),
    // The browser offer
    continueInstall: () => offer.continueInstall(c),
    neverOffer: () => offer.neverOffer(c),
    toggleOfferTick: () => offer.toggleOfferTick(c),
    onYandex: (e: YandexEvent) => offer.onYandex(c, e),
    // The view
    shareList: (code: string) => view.shareList(c, code),
    closeShare: () => view.closeShare(c),
    openImport: () => view.openImport(c),
    closeImport: () => view.closeImport(c),
    setGameQuery: (query: string) => view.setGameQuery(c, query),
    setModQuery: (query: string) => view.setModQuery(c, query),
    setTab: (tab: Tab) => view.setTab(c, tab),
    toggleLibraries: () => view.toggleLibraries(c),
    showMore: (total: number) => view.showMore(c, total),
    openDetails: (mod: Mod) => view.openDetails(c, mod),
    closeDetails: () => view.closeDetails(c),
    setHighlight: (highlight: Highlight) => view.setHighlight(c, highlight),
    showMessage: c.showMessage,
    // The window
    openUrl: (url: string) => quiet(c, 'OpenURL', url),
    minimise: () => quiet(c, 'Minimise'),
    toggleMaximise: () => quiet(c, 'ToggleMaximise'),
    quit: () => quiet(c, 'Quit'),
  };
}

export type Actions = ReturnType<typeof createActions>;
