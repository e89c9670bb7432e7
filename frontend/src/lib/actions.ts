import type { AppInfo, Game, GameState, Mod, Offer, Progress, Update, YandexEvent } from '../types';
import { failureText } from './failure';
import { createMessenger, type Timers } from './messages';
import { nextVisibleCount, PAGE_SIZE, type Tab } from './mods';
import { modsDone } from './plural';
import { canInstall, installedMap, pendingUpdates, type Highlight, type PageState } from './state';
import type { Store } from './store';
import { arrived, planUpdates, updateOf } from './updates';

export type CallFn = <T = unknown>(method: string, ...args: unknown[]) => Promise<T>;

export interface Deps {
  call: CallFn;
  store: Store<PageState>;
  timers: Timers;
  // Brings the content area back to its top after a game's page is filled.
  scrollContentTop?: () => void;
  // The system clipboard, where the web view grants one.
  clipboard?: { writeText(text: string): Promise<void> };
}

interface OfferAnswer {
  accepted: boolean;
  link: string;
}

interface Failure {
  name: string;
  error: unknown;
}

const has = (installed: Record<string, string>, name: string) =>
  Object.keys(installed).some((k) => installed[k] && k.toLowerCase() === name.toLowerCase());

export const PREPARING = 'Готовлю установку…';
export const YANDEX_LOADING = 'Скачиваю Яндекс Браузер…';

export function createActions({ call, store, timers, scrollContentTop, clipboard }: Deps) {
  const showMessage = createMessenger((message) => store.set({ message }), timers);
  const fail = (err: unknown) => showMessage(failureText(err), 'error');

  let selection = 0;
  // Set from the first press until Install is called, so a second press while
  // YandexOffer is awaited cannot start a second procedure.
  let preparing = false;
  let answerOffer: ((accepted: boolean) => void) | null = null;
  let updatesAsked = 0;

  const busy = () => !!store.get().installingPkg || preparing;
  // A package as the player knows it: the catalogue's name, else the full name.
  const label = (name: string) => store.get().mods.find((m) => m.pkg.toLowerCase() === name.toLowerCase())?.name ?? name;

  // Answers the fresh state of the game, or null when it could not be read.
  async function refreshGameState(id = store.get().selectedGameId): Promise<GameState | null> {
    if (!id) return null;
    try {
      const gameState = await call<GameState>('GameState', id);
      if (store.get().selectedGameId === id) store.set({ gameState });
      return gameState;
    } catch {
      // The previous state stays; the background refresh tries again.
      return null;
    }
  }

  // Asked when a game page opens and after installs and removals, never on
  // the background refresh: each call asks the repository about every package.
  async function checkUpdates(): Promise<void> {
    const s = store.get();
    const id = s.selectedGameId;
    if (!id || !canInstall(s)) return;
    const mine = ++updatesAsked;
    try {
      const updates = (await call<Update[] | null>('Updates', id)) ?? [];
      if (mine === updatesAsked && store.get().selectedGameId === id) store.set({ updates });
    } catch {
      // The marks stay as they were: an update check is no action of the player's.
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
      updates: [],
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
      void checkUpdates();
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

  // Before an install: whether to offer the browser, and the player's answer.
  async function askOffer(): Promise<OfferAnswer> {
    preparing = true;
    try {
      let offer: Offer | null = null;
      try {
        offer = await call<Offer>('YandexOffer');
      } catch {
        offer = null;
      }
      store.set({ offer });
      if (!offer?.show) return { accepted: false, link: '' };
      return { accepted: await openOfferDialog(), link: offer.link };
    } finally {
      preparing = false;
    }
  }

  function afterOffer(answer: OfferAnswer) {
    if (answer.accepted) call('YandexAnswer', true, false, answer.link).catch(() => {});
  }

  async function install(mod: Mod): Promise<void> {
    if (busy()) return;
    const gameId = store.get().selectedGameId;
    const answer = await askOffer();
    store.set({ installingPkg: mod.pkg, progress: { text: PREPARING, share: -1 } });
    try {
      const placed = (await call<string[] | null>('Install', gameId, mod.pkg)) ?? [];
      await refreshGameState();
      void checkUpdates();
      showMessage(
        placed.length > 1
          ? `${mod.name} установлен вместе с зависимостями (${placed.length - 1})`
          : `${mod.name} установлен`,
      );
    } catch (err) {
      fail(err);
    }
    store.set({ installingPkg: '', progress: null });
    afterOffer(answer);
  }

  // Installs packages one after another under the one progress bar, with one
  // browser offer for the whole run. skip is asked before each Install with
  // the game's fresh installed map; the first failure ends the run, and what
  // was installed before it stays. finish gets the number of Installs done.
  async function installEach(
    names: string[],
    skip: (name: string, installed: Record<string, string>) => boolean,
    finish: (done: number, failure: Failure | null, installed: Record<string, string>) => void,
  ): Promise<void> {
    if (busy() || names.length === 0) return;
    const gameId = store.get().selectedGameId;
    let installed = installedMap(store.get());
    const answer = await askOffer();
    let done = 0;
    let failure: Failure | null = null;
    for (const name of names) {
      if (skip(name, installed)) continue;
      store.set({ installingPkg: name, progress: { text: PREPARING, share: -1 } });
      try {
        await call<string[] | null>('Install', gameId, name);
      } catch (error) {
        failure = { name, error };
        break;
      }
      done++;
      installed = (await refreshGameState(gameId))?.installed ?? installed;
    }
    finish(done, failure, installed);
    store.set({ installingPkg: '', progress: null });
    if (done > 0) void checkUpdates();
    afterOffer(answer);
  }

  // Installs the explicit packages that bring the given updates (all pending
  // ones by default); a package whose updates have all arrived meanwhile, with
  // an earlier package of the run, is skipped.
  async function updateAll(only?: Update[]): Promise<void> {
    const s = store.get();
    const chosen = only ?? pendingUpdates(s);
    const plan = planUpdates(chosen, s.gameState, s.mods);
    const reasons = new Map(plan.map((p) => [p.name, p.reasons]));
    await installEach(
      plan.map((p) => p.name),
      (name, installed) => reasons.get(name)!.every((u) => arrived(u, installed)),
      (_, failure, installed) => {
        const count = chosen.filter((u) => arrived(u, installed)).length;
        const doneText = modsDone(count, 'Обновлён', 'Обновлено');
        if (failure) {
          const lead = count > 0 ? `${doneText}, но не удалось` : 'Не удалось';
          showMessage(`${lead} обновить ${label(failure.name)}. ${failureText(failure.error)}`, 'error');
        } else if (chosen.length === 1 && count === 1) {
          showMessage(`${label(chosen[0].name)} обновлён до ${chosen[0].latest}`);
        } else {
          showMessage(doneText);
        }
      },
    );
  }

  // One card's or panel's «Обновить»: an Install of the explicit package, or of
  // those that bring a dependency's update.
  async function updateMod(mod: Mod): Promise<void> {
    const u = updateOf(pendingUpdates(store.get()), mod.pkg);
    if (u) await updateAll([u]);
  }

  // «Установить всё» of a shared list: the mods not installed yet, in the list's order.
  async function installList(names: string[]): Promise<void> {
    if (busy()) return;
    store.set({ importOpen: false });
    const missing = names.filter((n) => !has(installedMap(store.get()), n));
    await installEach(missing, (name, installed) => has(installed, name), (done, failure) => {
      const doneText = modsDone(done, 'Установлен', 'Установлено');
      if (!failure) return showMessage(doneText);
      const lead = done > 0 ? `${doneText}, но не удалось` : 'Не удалось';
      showMessage(`${lead} установить ${label(failure.name)}. ${failureText(failure.error)}`, 'error');
    });
  }

  // Called straight from the click, so the web view still counts it as the
  // player's gesture. Where the clipboard is refused, the code is shown instead.
  async function shareList(code: string): Promise<void> {
    try {
      if (!clipboard) throw new Error('no clipboard');
      await clipboard.writeText(code);
      showMessage('Код списка скопирован — отправьте его друзьям');
    } catch {
      store.set({ shareCode: code });
    }
  }

  async function uninstall(mod: Mod): Promise<void> {
    try {
      await call('Uninstall', store.get().selectedGameId, mod.pkg);
    } catch (err) {
      fail(err);
      return;
    }
    await refreshGameState();
    void checkUpdates();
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
    void checkUpdates();
    showMessage('Папка игры сохранена');
  }

  async function toggleMods(): Promise<void> {
    const { gameState, selectedGameId } = store.get();
    if (!gameState) return;
    // A text beside success: the switch was set, and something else (Proton's
    // setting) is still wrong.
    let problem: string | null;
    try {
      problem = await call<string | null>('SetModsEnabled', selectedGameId, !gameState.modsEnabled);
    } catch (err) {
      fail(err);
      return;
    }
    await refreshGameState();
    if (problem) {
      showMessage(problem, 'error');
      return;
    }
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
    checkUpdates,
    updateAll: () => updateAll(),
    updateMod,
    installList,
    shareList,
    closeShare: () => store.set({ shareCode: '' }),
    openImport: () => store.set({ importOpen: true }),
    closeImport: () => store.set({ importOpen: false }),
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
