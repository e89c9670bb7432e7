import type { AppInfo, Game, GameState, Mod, Offer, Progress, YandexEvent } from '../types';
import { failureText } from './failure';
import { createMessenger, type Timers } from './messages';
import { nextVisibleCount, PAGE_SIZE, type Tab } from './mods';
import type { Highlight, PageState } from './state';
import type { Store } from './store';

export type CallFn = <T = unknown>(method: string, ...args: unknown[]) => Promise<T>;

export interface Deps {
  call: CallFn;
  store: Store<PageState>;
  timers: Timers;
  // Brings the content area back to its top after a game's page is filled.
  scrollContentTop?: () => void;
}

export const PREPARING = 'Готовлю установку…';
export const YANDEX_LOADING = 'Скачиваю Яндекс Браузер…';

export function createActions({ call, store, timers, scrollContentTop }: Deps) {
  const showMessage = createMessenger((message) => store.set({ message }), timers);
  const fail = (err: unknown) => showMessage(failureText(err), 'error');

  let selection = 0;
  // Set from the first press until Install is called, so a second press while
  // YandexOffer is awaited cannot start a second procedure.
  let preparing = false;
  let answerOffer: ((accepted: boolean) => void) | null = null;

  async function refreshGameState(): Promise<void> {
    const id = store.get().selectedGameId;
    if (!id) return;
    try {
      const gameState = await call<GameState>('GameState', id);
      if (store.get().selectedGameId === id) store.set({ gameState });
    } catch {
      // The previous state stays; the background refresh tries again.
    }
  }

  // Selecting the game already shown does nothing, unless its load failed: then it retries.
  async function selectGame(id: string): Promise<void> {
    const now = store.get();
    if (id === now.selectedGameId && !now.modsError) return;
    const mine = ++selection;
    // Back to the top first, so the skeletons do not show at the old game's scroll position.
    scrollContentTop?.();
    store.set({
      selectedGameId: id,
      openMod: null,
      modQuery: '',
      tab: 'catalogue',
      visibleCount: PAGE_SIZE,
      mods: [],
      gameState: null,
      modsLoading: true,
      modsError: '',
    });
    const [mods, state] = await Promise.allSettled([
      call<Mod[] | null>('Mods', id),
      call<GameState>('GameState', id),
    ]);
    if (mine !== selection) return;
    if (mods.status === 'fulfilled' && state.status === 'fulfilled') {
      store.set({ mods: mods.value ?? [], gameState: state.value });
    } else {
      const err = mods.status === 'rejected' ? mods.reason : (state as PromiseRejectedResult).reason;
      fail(err);
      store.set({ modsError: failureText(err) });
    }
    store.set({ modsLoading: false });
    scrollContentTop?.();
  }

  async function startUp(): Promise<void> {
    store.set({ loading: true, loadError: '' });
    let games: Game[];
    let info: AppInfo;
    try {
      const answers = await Promise.all([call<Game[] | null>('Games'), call<AppInfo>('Info')]);
      games = answers[0] ?? [];
      info = answers[1];
    } catch (err) {
      store.set({ loadError: failureText(err), loading: false });
      return;
    }
    store.set({ games, version: info?.version ?? '' });
    const first = games.find((g) => g.id === info?.lastGame) ?? games[0];
    call<string[] | null>('FoundGames').then(
      (ids) => store.set({ foundIds: ids ?? [] }),
      () => {},
    );
    if (first) await selectGame(first.id);
    store.set({ loading: false });
  }

  async function backgroundRefresh(): Promise<void> {
    if (store.get().installingPkg) return;
    try {
      const ids = (await call<string[] | null>('FoundGames')) ?? [];
      if (ids.join(',') !== store.get().foundIds.join(',')) store.set({ foundIds: ids });
    } catch {
      // Found ids stay as they were.
    }
    const s = store.get();
    if (s.selectedGameId && !s.gameState?.found) await refreshGameState();
  }

  function openOfferDialog(): Promise<boolean> {
    store.set({ offerTick: true, offerDialogOpen: true });
    return new Promise((resolve) => {
      answerOffer = resolve;
    });
  }

  function endOffer(accepted: boolean) {
    const resolve = answerOffer;
    answerOffer = null;
    resolve?.(accepted);
  }

  function continueInstall() {
    const accepted = store.get().offerTick;
    store.set({ offerDialogOpen: false });
    endOffer(accepted);
  }

  function neverOffer() {
    store.set({ offerDialogOpen: false, offer: null });
    call('YandexAnswer', false, true, '').catch(() => {});
    endOffer(false);
  }

  async function install(mod: Mod): Promise<void> {
    if (store.get().installingPkg || preparing) return;
    preparing = true;
    const gameId = store.get().selectedGameId;
    let accepted = false;
    let link = '';
    try {
      let offer: Offer | null = null;
      try {
        offer = await call<Offer>('YandexOffer');
      } catch {
        offer = null;
      }
      store.set({ offer });
      if (offer?.show) {
        link = offer.link;
        accepted = await openOfferDialog();
      }
    } finally {
      preparing = false;
    }

    store.set({ installingPkg: mod.pkg, progress: { text: PREPARING, share: -1 } });
    try {
      const placed = (await call<string[] | null>('Install', gameId, mod.pkg)) ?? [];
      await refreshGameState();
      showMessage(
        placed.length > 1
          ? `${mod.name} установлен вместе с зависимостями (${placed.length - 1})`
          : `${mod.name} установлен`,
      );
    } catch (err) {
      fail(err);
    }
    store.set({ installingPkg: '', progress: null });
    if (accepted) call('YandexAnswer', true, false, link).catch(() => {});
  }

  async function uninstall(mod: Mod): Promise<void> {
    try {
      await call('Uninstall', store.get().selectedGameId, mod.pkg);
    } catch (err) {
      fail(err);
      return;
    }
    await refreshGameState();
    showMessage(`${mod.name} удалён`);
  }

  async function chooseFolder(): Promise<void> {
    let folder: string;
    try {
      folder = await call<string>('ChooseFolder', store.get().selectedGameId);
    } catch (err) {
      fail(err);
      return;
    }
    if (!folder) return;
    await refreshGameState();
    showMessage('Папка игры сохранена');
  }

  async function toggleMods(): Promise<void> {
    const { gameState, selectedGameId } = store.get();
    if (!gameState) return;
    try {
      await call('SetModsEnabled', selectedGameId, !gameState.modsEnabled);
    } catch (err) {
      fail(err);
      return;
    }
    await refreshGameState();
    showMessage(store.get().gameState?.modsEnabled ? 'Моды включены' : 'Моды выключены — игра запустится без них');
  }

  const simple = (method: string) => async () => {
    try {
      await call(method, store.get().selectedGameId);
    } catch (err) {
      fail(err);
    }
  };

  function onProgress(p: Progress) {
    if (!store.get().installingPkg || !p) return;
    store.set({ progress: { text: p.text, share: p.share } });
  }

  function onYandex(e: YandexEvent) {
    if (!e) return;
    if (e.state === 'load') {
      if (!store.get().installingPkg) store.set({ progress: { text: YANDEX_LOADING, share: e.share } });
      return;
    }
    store.set({ progress: null });
    showMessage(e.state === 'run' ? 'Открылась установка Яндекс Браузера' : 'Открыли страницу загрузки Яндекс Браузера');
  }

  const quiet = (method: string, ...args: unknown[]) => {
    call(method, ...args).catch(() => {});
  };

  return {
    startUp,
    selectGame,
    refreshGameState,
    backgroundRefresh,
    install,
    uninstall,
    chooseFolder,
    toggleMods,
    launch: simple('Launch'),
    openFolder: simple('OpenFolder'),
    openUrl: (url: string) => quiet('OpenURL', url),
    minimise: () => quiet('Minimise'),
    toggleMaximise: () => quiet('ToggleMaximise'),
    quit: () => quiet('Quit'),
    continueInstall,
    neverOffer,
    toggleOfferTick: () => store.set((s) => ({ offerTick: !s.offerTick })),
    onProgress,
    onYandex,
    showMessage,
    setGameQuery: (gameQuery: string) => store.set({ gameQuery }),
    setModQuery: (modQuery: string) => store.set({ modQuery, visibleCount: PAGE_SIZE }),
    setTab: (tab: Tab) => store.set({ tab, visibleCount: PAGE_SIZE }),
    toggleLibraries: () => store.set((s) => ({ librariesShown: !s.librariesShown, visibleCount: PAGE_SIZE })),
    showMore: (total: number) => store.set((s) => ({ visibleCount: nextVisibleCount(s.visibleCount, total) })),
    openDetails: (openMod: Mod) => store.set({ openMod }),
    closeDetails: () => store.set({ openMod: null }),
    setHighlight: (highlight: Highlight) => store.set({ highlight }),
  };
}

export type Actions = ReturnType<typeof createActions>;
