import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Game, GameState, Mod, Update } from '../types';
import { createActions, PREPARING, YANDEX_LOADING } from './actions';
import { initialState, pendingUpdates, type PageState } from './state';
import { createStore } from './store';

interface Deferred<T = unknown> {
  promise: Promise<T>;
  resolve(v: T): void;
  reject(e: unknown): void;
}
function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type Handler = (...args: any[]) => unknown;

// A native side whose answers the test chooses: a value, a thrown error,
// or a promise the test settles later.
function setup(
  handlers: Record<string, Handler> = {},
  state: Partial<PageState> = {},
  clipboard?: { writeText(text: string): Promise<void> },
) {
  const log: Array<{ method: string; args: unknown[] }> = [];
  const call = (<T,>(method: string, ...args: unknown[]): Promise<T> => {
    log.push({ method, args });
    const h = handlers[method];
    if (!h) return Promise.resolve(null as T);
    try {
      return Promise.resolve(h(...args) as T);
    } catch (err) {
      return Promise.reject(err);
    }
  }) as any;
  const store = createStore<PageState>({ ...initialState(), ...state });
  const actions = createActions({
    call,
    store,
    timers: { setTimeout: (f, ms) => setTimeout(f, ms), clearTimeout: (h) => clearTimeout(h as any) },
    clipboard,
  });
  const methods = () => log.map((c) => c.method);
  return { store, actions, log, methods };
}

const flush = () => new Promise((r) => setTimeout(r, 0));
const game = (id: string, supported = true): Game => ({ id, name: id.toUpperCase(), mods: 1, supported });
const found = (installed: Record<string, string> = {}): GameState => ({
  path: 'C:\\Games\\x',
  found: true,
  manual: false,
  bepinex: true,
  modsEnabled: true,
  installed,
  explicit: {},
});
const mod = (pkg: string): Mod => ({
  slug: pkg,
  name: `Мод ${pkg}`,
  author: 'a',
  pkg,
  version: '1',
  desc: '',
  dlText: '1',
  rarity: 'common',
  lib: false,
});
const ready = { games: [game('g1')], selectedGameId: 'g1', gameState: found(), loading: false };

describe('install procedure', () => {
  it.each<[string, boolean, string[], Array<[string, unknown[]]>]>([
    ['no offer', false, [], [['YandexOffer', []], ['Install', ['g1', 'A-B']], ['GameState', ['g1']], ['Updates', ['g1']]]],
    [
      'accepted offer answers after the install',
      true,
      ['continue'],
      [['YandexOffer', []], ['Install', ['g1', 'A-B']], ['GameState', ['g1']], ['Updates', ['g1']], ['YandexAnswer', [true, false, 'https://y/dl']]],
    ],
    [
      'unticked offer sends nothing',
      true,
      ['untick', 'continue'],
      [['YandexOffer', []], ['Install', ['g1', 'A-B']], ['GameState', ['g1']], ['Updates', ['g1']]],
    ],
    [
      '"Больше не предлагать" answers at once, before Install',
      true,
      ['never'],
      [['YandexOffer', []], ['YandexAnswer', [false, true, '']], ['Install', ['g1', 'A-B']], ['GameState', ['g1']], ['Updates', ['g1']]],
    ],
  ])('%s', async (_, show, choices, want) => {
    const { store, actions, log } = setup(
      {
        YandexOffer: () => ({ show, link: show ? 'https://y/dl' : '' }),
        Install: () => ['A-B'],
        GameState: () => found({ 'A-B': '1' }),
      },
      ready,
    );
    const done = actions.install(mod('A-B'));
    await flush();
    if (show) {
      expect(store.get().offerDialogOpen).toBe(true);
      expect(store.get().offerTick).toBe(true);
      expect(log.map((c) => c.method)).toEqual(['YandexOffer']);
    }
    for (const c of choices) {
      if (c === 'untick') actions.toggleOfferTick();
      if (c === 'continue') actions.continueInstall();
      if (c === 'never') actions.neverOffer();
    }
    await done;
    await flush();
    expect(log.map((c) => [c.method, c.args])).toEqual(want);
    expect(store.get().offerDialogOpen).toBe(false);
  });

  it('ticks the box again every time the dialog opens', async () => {
    const { store, actions } = setup({ YandexOffer: () => ({ show: true, link: 'l' }), Install: () => [] }, ready);
    let done = actions.install(mod('A-B'));
    await flush();
    actions.toggleOfferTick();
    actions.continueInstall();
    await done;
    done = actions.install(mod('A-B'));
    await flush();
    expect(store.get().offerTick).toBe(true);
    actions.continueInstall();
    await done;
  });

  it.each([
    [[], 'Мод A-B установлен'],
    [['A-B'], 'Мод A-B установлен'],
    [['X-Dep', 'Y-Dep', 'A-B'], 'Мод A-B установлен вместе с зависимостями (2)'],
    [null, 'Мод A-B установлен'],
  ])('Install answering %j shows %j', async (placed, text) => {
    const { store, actions } = setup({ YandexOffer: () => ({ show: false, link: '' }), Install: () => placed }, ready);
    await actions.install(mod('A-B'));
    expect(store.get().message).toEqual({ text, kind: 'success' });
    expect(store.get().progress).toBeNull();
    expect(store.get().installingPkg).toBe('');
  });

  it('marks the install and shows "Готовлю установку…" until Install answers, then drops late progress', async () => {
    const install = deferred<string[]>();
    const { store, actions } = setup({ YandexOffer: () => ({ show: false, link: '' }), Install: () => install.promise }, ready);
    const done = actions.install(mod('A-B'));
    await flush();
    expect(store.get().installingPkg).toBe('A-B');
    expect(store.get().progress).toEqual({ text: PREPARING, share: -1 });
    // The record's pkg is not compared: a dependency's line shows too.
    actions.onProgress({ pkg: 'other', text: 'Скачиваю X-Dep', share: 0.5 });
    expect(store.get().progress).toEqual({ text: 'Скачиваю X-Dep', share: 0.5 });
    install.resolve(['A-B']);
    await done;
    actions.onProgress({ pkg: 'A-B', text: 'Готово', share: 1 });
    expect(store.get().progress).toBeNull();
  });

  it('a failed install shows the failure and still starts an accepted download', async () => {
    const { store, actions, methods } = setup(
      {
        YandexOffer: () => ({ show: true, link: 'https://y/dl' }),
        Install: () => {
          throw new Error('Error: закройте Valheim перед установкой модов');
        },
      },
      ready,
    );
    const done = actions.install(mod('A-B'));
    await flush();
    actions.continueInstall();
    await done;
    expect(store.get().message).toEqual({ text: 'Закройте Valheim перед установкой модов', kind: 'error' });
    expect(methods()).toEqual(['YandexOffer', 'Install', 'YandexAnswer']);
  });

  it('goes on without an offer when YandexOffer fails', async () => {
    const { store, methods, actions } = setup(
      {
        YandexOffer: () => {
          throw new Error('нет');
        },
        Install: () => ['A-B'],
      },
      ready,
    );
    await actions.install(mod('A-B'));
    expect(methods()).toEqual(['YandexOffer', 'Install', 'GameState']);
    expect(store.get().message?.kind).toBe('success');
  });

  it('refuses a second install while the first waits for the offer or runs', async () => {
    const offer = deferred<{ show: boolean; link: string }>();
    const install = deferred<string[]>();
    const { actions, methods } = setup({ YandexOffer: () => offer.promise, Install: () => install.promise }, ready);
    const first = actions.install(mod('A-B'));
    await actions.install(mod('C-D'));
    offer.resolve({ show: false, link: '' });
    await flush();
    await actions.install(mod('C-D'));
    install.resolve(['A-B']);
    await first;
    expect(methods().filter((m) => m === 'Install' || m === 'YandexOffer')).toEqual(['YandexOffer', 'Install']);
  });
});

describe('yandex event', () => {
  it.each<[string, string, PageState['progress'], string | null]>([
    ['load without an install', '', { text: YANDEX_LOADING, share: 0.4 }, null],
    ['load during an install is ignored', 'A-B', { text: 'Скачиваю A-B', share: 0.2 }, null],
    ['run clears the progress, even during an install', 'A-B', null, 'Открылась установка Яндекс Браузера'],
    ['fail opens the download page', '', null, 'Открыли страницу загрузки Яндекс Браузера'],
  ])('%s', (name, installing, progress, message) => {
    const { store, actions } = setup({}, { installingPkg: installing, progress: { text: 'Скачиваю A-B', share: 0.2 } });
    const state = name.split(' ')[0];
    actions.onYandex({ state, share: state === 'load' ? 0.4 : state === 'run' ? 1 : 0 });
    expect(store.get().progress).toEqual(progress);
    expect(store.get().message).toEqual(message ? { text: message, kind: 'success' } : null);
  });

  it('after a "run" during an install, the next progress event brings the bar back', () => {
    const { store, actions } = setup({}, { installingPkg: 'A-B' });
    actions.onYandex({ state: 'run', share: 1 });
    actions.onProgress({ pkg: 'A-B', text: 'Распаковываю A-B', share: -1 });
    expect(store.get().progress).toEqual({ text: 'Распаковываю A-B', share: -1 });
  });
});

describe('selecting a game', () => {
  it('drops the answers of an older selection, failures included', async () => {
    const answers: Record<string, Deferred<any>> = {};
    const pending = (key: string) => (answers[key] = deferred());
    const { store, actions } = setup(
      { Mods: (id: string) => pending(`Mods ${id}`).promise, GameState: (id: string) => pending(`GameState ${id}`).promise },
      { games: [game('a'), game('b')], loading: false },
    );
    const first = actions.selectGame('a');
    const second = actions.selectGame('b');
    answers['Mods b'].resolve([mod('B-1')]);
    answers['GameState b'].resolve(found());
    await second;
    answers['Mods a'].reject(new Error('игра a не найдена'));
    answers['GameState a'].resolve(found({ old: '1' }));
    await first;
    const s = store.get();
    expect(s.selectedGameId).toBe('b');
    expect(s.mods.map((m) => m.pkg)).toEqual(['B-1']);
    expect(s.gameState?.installed).toEqual({});
    expect(s.message).toBeNull();
    expect(s.modsLoading).toBe(false);
  });

  it('resets the page but keeps the libraries chip', async () => {
    const { store, actions } = setup(
      { Mods: () => [mod('X-Y')], GameState: () => found() },
      {
        ...ready,
        openMod: mod('A-B'),
        modQuery: 'radar',
        tab: 'installed',
        visibleCount: 180,
        librariesShown: true,
      },
    );
    const done = actions.selectGame('g2');
    const s = store.get();
    expect([s.openMod, s.modQuery, s.tab, s.visibleCount, s.gameState, s.modsLoading]).toEqual([null, '', 'catalogue', 60, null, true]);
    expect(s.librariesShown).toBe(true);
    await done;
  });

  it('does nothing for the game already selected', async () => {
    const { actions, methods, store } = setup({}, { ...ready, modQuery: 'x' });
    await actions.selectGame('g1');
    expect(methods()).toEqual([]);
    expect(store.get().modQuery).toBe('x');
  });

  it('one failing call shows its text and stores neither answer', async () => {
    const { store, actions } = setup({
      Mods: () => [mod('A-B')],
      GameState: () => {
        throw new Error('Error: игра z не найдена');
      },
    });
    await actions.selectGame('z');
    expect(store.get().mods).toEqual([]);
    expect(store.get().gameState).toBeNull();
    expect(store.get().message).toEqual({ text: 'Игра z не найдена', kind: 'error' });
  });
});

describe('a failed mods load', () => {
  it('stays in place of the catalogue until a new selection of the same game loads it', async () => {
    let failing = true;
    const { store, actions, methods } = setup({
      Mods: () => {
        if (failing) throw new Error('нет связи с dravna.ru: timeout');
        return [mod('A-B')];
      },
      GameState: () => found(),
    });
    await actions.selectGame('g1');
    expect(store.get()).toMatchObject({ modsError: 'Нет связи с dravna.ru: timeout', modsLoading: false, mods: [] });
    await actions.selectGame('g1');
    expect(methods()).toEqual(['Mods', 'GameState', 'Mods', 'GameState']);
    failing = false;
    const retry = actions.selectGame('g1');
    expect(store.get()).toMatchObject({ modsError: '', modsLoading: true });
    await retry;
    expect(store.get()).toMatchObject({ modsError: '', modsLoading: false });
    expect(store.get().mods.map((m) => m.pkg)).toEqual(['A-B']);
    await actions.selectGame('g1');
    expect(methods()).toHaveLength(6);
  });

  it('scrolls the content to its top before the skeletons show', async () => {
    const store = createStore<PageState>({ ...initialState(), ...ready });
    const seen: Array<[string, boolean]> = [];
    const actions = createActions({
      call: (async () => null) as any,
      store,
      timers: { setTimeout: () => 0, clearTimeout: () => {} },
      scrollContentTop: () => seen.push([store.get().selectedGameId, store.get().modsLoading]),
    });
    await actions.selectGame('g2');
    // The first scroll comes while the old game is still drawn, before its skeletons.
    expect(seen[0]).toEqual(['g1', false]);
  });
});

describe('start-up', () => {
  it.each([
    ['b', 'b'],
    ['missing', 'a'],
    ['', 'a'],
  ])('lastGame %j selects %j', async (last, want) => {
    const { store, actions, methods } = setup({
      Games: () => [game('a'), game('b')],
      Info: () => ({ version: '0.1.0', lastGame: last }),
      FoundGames: () => null,
      Mods: () => null,
      GameState: () => found(),
    });
    await actions.startUp();
    expect(store.get().selectedGameId).toBe(want);
    expect(store.get().version).toBe('0.1.0');
    expect(store.get().loading).toBe(false);
    expect(store.get().mods).toEqual([]);
    expect(methods().slice(0, 3)).toEqual(['Games', 'Info', 'FoundGames']);
  });

  it('a failure shows the error screen and stores nothing; retry succeeds', async () => {
    let fail = true;
    const { store, actions } = setup({
      Games: () => {
        if (fail) throw new Error('Error: нет связи с dravna.ru: timeout');
        return [game('a')];
      },
      Info: () => ({ version: '0.1.0', lastGame: '' }),
    });
    await actions.startUp();
    expect(store.get()).toMatchObject({ loadError: 'Нет связи с dravna.ru: timeout', loading: false, games: [], version: '' });
    fail = false;
    const retry = actions.startUp();
    expect(store.get()).toMatchObject({ loadError: '', loading: true });
    await retry;
    expect(store.get()).toMatchObject({ loadError: '', loading: false, selectedGameId: 'a' });
  });

  it('an empty catalogue selects nothing', async () => {
    const { store, actions, methods } = setup({ Games: () => null, Info: () => ({ version: '0.1.0', lastGame: 'x' }) });
    await actions.startUp();
    expect(store.get().games).toEqual([]);
    expect(store.get().selectedGameId).toBe('');
    expect(methods()).not.toContain('Mods');
  });
});

describe('background refresh', () => {
  it('makes no call while an install runs', async () => {
    const { actions, methods } = setup({}, { ...ready, gameState: null, installingPkg: 'A-B' });
    await actions.backgroundRefresh();
    expect(methods()).toEqual([]);
  });

  it.each<[string, string[] | null | Error, string[], GameState | null, string[], string[]]>([
    ['same ids, found game: FoundGames only', ['a', 'b'], ['a', 'b'], found(), ['FoundGames'], ['a', 'b']],
    ['same ids in another order are replaced', ['b', 'a'], ['a', 'b'], found(), ['FoundGames'], ['b', 'a']],
    ['null counts as an empty list', null, ['a'], found(), ['FoundGames'], []],
    ['a failure keeps the ids', new Error('x'), ['a'], found(), ['FoundGames'], ['a']],
    ['absent game state is fetched', ['a'], ['a'], null, ['FoundGames', 'GameState'], ['a']],
    ['a game not found is asked again', ['a'], ['a'], { ...found(), found: false }, ['FoundGames', 'GameState'], ['a']],
  ])('%s', async (_, answer, before, gameState, calls, after) => {
    const { store, actions, methods } = setup(
      {
        FoundGames: () => {
          if (answer instanceof Error) throw answer;
          return answer;
        },
        GameState: () => found(),
      },
      { ...ready, foundIds: before, gameState },
    );
    await actions.backgroundRefresh();
    expect(methods()).toEqual(calls);
    expect(store.get().foundIds).toEqual(after);
  });
});

describe('hero actions', () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }));
  afterEach(() => vi.useRealTimers());

  it.each([
    [true, false, 'Моды выключены — игра запустится без них'],
    [false, true, 'Моды включены'],
    // The message follows the refreshed state, not the wish.
    [true, true, 'Моды включены'],
  ])('switch from %s, refreshed %s -> %j', async (before, after, text) => {
    const { store, actions, log } = setup(
      { GameState: () => ({ ...found(), modsEnabled: after }) },
      { ...ready, gameState: { ...found(), modsEnabled: before } },
    );
    await actions.toggleMods();
    expect(log[0]).toEqual({ method: 'SetModsEnabled', args: ['g1', !before] });
    expect(store.get().message).toEqual({ text, kind: 'success' });
  });

  it('switched on with a Proton problem shows that problem', async () => {
    const problem = 'моды включены, но не удалось настроить Proton для модов: нет доступа';
    const { store, actions, methods } = setup(
      { SetModsEnabled: () => problem, GameState: () => ({ ...found(), modsEnabled: true }) },
      { ...ready, gameState: { ...found(), modsEnabled: false } },
    );
    await actions.toggleMods();
    expect(methods()).toEqual(['SetModsEnabled', 'GameState']);
    expect(store.get().message).toEqual({ text: problem, kind: 'error' });
  });

  it.each([
    ['', [], null],
    ['C:\\Games\\X', ['GameState', 'Updates'], { text: 'Папка игры сохранена', kind: 'success' }],
  ])('choose folder answering %j', async (folder, after, message) => {
    const { store, actions, methods } = setup({ ChooseFolder: () => folder, GameState: () => found() }, ready);
    await actions.chooseFolder();
    expect(methods()).toEqual(['ChooseFolder', ...after]);
    expect(store.get().message).toEqual(message);
  });

  it.each(['launch', 'openFolder', 'chooseFolder', 'toggleMods', 'uninstall'] as const)(
    '%s shows a failure and does not refresh',
    async (name) => {
      const boom = () => {
        throw new Error('Error: папка игры не найдена');
      };
      const { store, actions, methods } = setup(
        { Launch: boom, OpenFolder: boom, ChooseFolder: boom, SetModsEnabled: boom, Uninstall: boom },
        ready,
      );
      await (name === 'uninstall' ? actions.uninstall(mod('A-B')) : actions[name]());
      expect(store.get().message).toEqual({ text: 'Папка игры не найдена', kind: 'error' });
      expect(methods()).not.toContain('GameState');
      vi.advanceTimersByTime(7000);
      expect(store.get().message).toBeNull();
    },
  );

  it('uninstall refreshes and names the mod', async () => {
    const { store, actions, log } = setup({ GameState: () => found() }, ready);
    await actions.uninstall(mod('A-B'));
    expect(log.map((c) => [c.method, c.args])).toEqual([
      ['Uninstall', ['g1', 'A-B']],
      ['GameState', ['g1']],
      ['Updates', ['g1']],
    ]);
    expect(store.get().message).toEqual({ text: 'Мод A-B удалён', kind: 'success' });
  });
});

describe('paging and filters', () => {
  it.each([
    ['setTab', () => ['installed']],
    ['setModQuery', () => ['x']],
    ['toggleLibraries', () => []],
  ] as const)('%s returns the visible count to 60', (name, args) => {
    const { store, actions } = setup({}, { ...ready, visibleCount: 240, modQuery: 'keep' });
    (actions[name] as (...a: unknown[]) => void)(...args());
    expect(store.get().visibleCount).toBe(60);
    if (name === 'setTab') expect(store.get().modQuery).toBe('keep');
  });

  it('showMore grows by 60 only while mods are left', () => {
    const { store, actions } = setup({}, ready);
    actions.showMore(61);
    expect(store.get().visibleCount).toBe(120);
    actions.showMore(61);
    expect(store.get().visibleCount).toBe(120);
  });
});

describe('update check', () => {
  const answer: Update[] = [{ name: 'A-B', installed: '1.0.0', latest: '1.1.0', explicit: true }];

  it('asks when a found game opens, and not on the background refresh', async () => {
    const { store, actions, log } = setup(
      { Mods: () => [mod('A-B')], GameState: () => found({ 'A-B': '1.0.0' }), Updates: () => answer, FoundGames: () => ['g1'] },
      { games: [game('g1')], loading: false },
    );
    await actions.selectGame('g1');
    await flush();
    expect(log.filter((c) => c.method === 'Updates')).toEqual([{ method: 'Updates', args: ['g1'] }]);
    expect(store.get().updates).toEqual(answer);
    await actions.backgroundRefresh();
    expect(log.filter((c) => c.method === 'Updates')).toHaveLength(1);
  });

  it.each<[string, Partial<PageState>]>([
    ['a game not found', { gameState: { ...found(), found: false } }],
    ['an unsupported game', { games: [game('g1', false)] }],
  ])('does not ask for %s', async (_, state) => {
    const { actions, methods } = setup({}, { ...ready, ...state });
    await actions.checkUpdates();
    expect(methods()).toEqual([]);
  });

  it('keeps the marks when the check fails, and drops an answer for a game left meanwhile', async () => {
    const slow = deferred<Update[]>();
    let reply: () => unknown = () => {
      throw new Error('нет связи с thunderstore.io');
    };
    const { store, actions } = setup({ Updates: () => reply() }, { ...ready, updates: answer });
    await actions.checkUpdates();
    expect(store.get().updates).toEqual(answer);
    expect(store.get().message).toBeNull();
    reply = () => slow.promise;
    const late = actions.checkUpdates();
    store.set({ selectedGameId: 'g2' });
    slow.resolve([]);
    await late;
    expect(store.get().updates).toEqual(answer);
  });

  it('an older answer never marks a package an install has brought up to date', () => {
    const s = { ...initialState(), ...ready, updates: answer, gameState: found({ 'A-B': '1.1.0' }) };
    expect(pendingUpdates(s)).toEqual([]);
    expect(pendingUpdates({ ...s, gameState: found({ 'a-b': '1.0.0' }) })).toEqual(answer);
  });
});

describe('«Обновить всё»', () => {
  const u = (name: string, explicit: boolean): Update => ({ name, installed: '1.0.0', latest: '2.0.0', explicit });
  const explicitState = (installed: Record<string, string>) => ({
    ...found(installed),
    explicit: { 'Ns-A': true, 'Ns-B': true, 'Ns-C': true },
  });
  const catalogue = [{ ...mod('Ns-B'), deps: ['Ns-Lib-1.0.0'] }, { ...mod('Ns-C'), deps: ['Ns-Lib-1.0.0'] }, mod('Ns-A')];
  // Each Install brings the package and, for B and C, the library to 2.0.0.
  function world(failOn = '') {
    const installed: Record<string, string> = { 'Ns-A': '1.0.0', 'Ns-B': '1.0.0', 'Ns-C': '1.0.0', 'Ns-Lib': '1.0.0' };
    return {
      installed,
      handlers: {
        YandexOffer: () => ({ show: false, link: '' }),
        Install: (_: string, name: string) => {
          if (name === failOn) throw new Error('Error: нет связи с thunderstore.io');
          installed[name] = '2.0.0';
          if (name !== 'Ns-A') installed['Ns-Lib'] = '2.0.0';
          return [name];
        },
        GameState: () => explicitState({ ...installed }),
        Updates: () => [],
      },
    };
  }
  const updates = [u('Ns-A', true), u('Ns-Lib', false), u('Ns-C', true)];
  const start = (w: ReturnType<typeof world>) =>
    setup(w.handlers, { ...ready, mods: catalogue, gameState: explicitState({ ...w.installed }), updates });
  const installs = (log: Array<{ method: string; args: unknown[] }>) =>
    log.filter((c) => c.method === 'Install').map((c) => c.args[1]);

  it('installs one after another in the order of the updates, skipping what arrived on the way', async () => {
    const w = world();
    const { store, actions, log } = start(w);
    await actions.updateAll();
    // The library arrives with B, so C is installed for its own update only.
    expect(installs(log)).toEqual(['Ns-A', 'Ns-B', 'Ns-C']);
    expect(log.filter((c) => c.method === 'YandexOffer')).toHaveLength(1);
    expect(store.get().message).toEqual({ text: 'Обновлено 3 мода', kind: 'success' });
    expect(store.get()).toMatchObject({ installingPkg: '', progress: null });
    expect(log[log.length - 1].method).toBe('Updates');
  });

  it('a dependency-only update is one Install of the first package that pulls it in', async () => {
    const w = world();
    const { store, actions, log } = start(w);
    store.set({ updates: [u('Ns-Lib', false)] });
    await actions.updateAll();
    expect(installs(log)).toEqual(['Ns-B']);
    // One update: named, by its full name where the catalogue does not list it.
    expect(store.get().message).toEqual({ text: 'Ns-Lib обновлён до 2.0.0', kind: 'success' });
  });

  it('stops at the first failure, names the mod and keeps what was updated', async () => {
    const w = world('Ns-B');
    const { store, actions, log } = start(w);
    await actions.updateAll();
    expect(installs(log)).toEqual(['Ns-A', 'Ns-B']);
    expect(w.installed['Ns-A']).toBe('2.0.0');
    expect(store.get().gameState?.installed?.['Ns-A']).toBe('2.0.0');
    expect(store.get().message).toEqual({
      text: 'Обновлён 1 мод, но не удалось обновить Мод Ns-B. Нет связи с thunderstore.io',
      kind: 'error',
    });
    expect(store.get()).toMatchObject({ installingPkg: '', progress: null });
  });

  it('a failure of the first says only what failed', async () => {
    const w = world('Ns-A');
    const { store, actions } = start(w);
    await actions.updateAll();
    expect(store.get().message?.text).toBe('Не удалось обновить Мод Ns-A. Нет связи с thunderstore.io');
  });

  it('one card\'s «Обновить» installs that package and names the new version', async () => {
    const w = world();
    const { store, actions, log } = start(w);
    await actions.updateMod(mod('Ns-C'));
    expect(installs(log)).toEqual(['Ns-C']);
    expect(store.get().message).toEqual({ text: 'Мод Ns-C обновлён до 2.0.0', kind: 'success' });
  });

  it('marks each package as installing in turn and refuses a second run meanwhile', async () => {
    const gate = deferred<string[]>();
    const w = world();
    const { store, actions, log } = start({ ...w, handlers: { ...w.handlers, Install: (() => gate.promise) as any } });
    const run = actions.updateAll();
    await flush();
    expect(store.get().installingPkg).toBe('Ns-A');
    await actions.updateAll();
    await actions.install(mod('Ns-C'));
    expect(installs(log)).toEqual(['Ns-A']);
    gate.resolve(['Ns-A']);
    await run;
  });
});

describe('install by code', () => {
  it('installs the missing mods in the list\'s order and counts them', async () => {
    const installed: Record<string, string> = { 'Ns-A': '1.0.0' };
    const { store, actions, log } = setup(
      {
        YandexOffer: () => ({ show: false, link: '' }),
        Install: (_: string, name: string) => {
          installed[name] = '1.0.0';
          // C comes along as B's dependency.
          if (name === 'Ns-B') installed['Ns-C'] = '1.0.0';
          return [name];
        },
        GameState: () => found({ ...installed }),
      },
      { ...ready, gameState: found({ ...installed }), importOpen: true },
    );
    await actions.installList(['ns-a', 'Ns-B', 'Ns-C', 'Ns-D']);
    expect(log.filter((c) => c.method === 'Install').map((c) => c.args)).toEqual([['g1', 'Ns-B'], ['g1', 'Ns-D']]);
    expect(store.get().message).toEqual({ text: 'Установлено 2 мода', kind: 'success' });
    expect(store.get().importOpen).toBe(false);
  });

  it('stops at a failure and says which mod failed', async () => {
    const { store, actions, log } = setup(
      {
        YandexOffer: () => ({ show: false, link: '' }),
        Install: (_: string, name: string) => {
          if (name === 'Ns-B') throw new Error('пакет Ns-B: не найден в репозитории');
          return [name];
        },
        GameState: () => found({ 'Ns-A': '1' }),
      },
      ready,
    );
    await actions.installList(['Ns-A', 'Ns-B', 'Ns-C']);
    expect(log.filter((c) => c.method === 'Install').map((c) => c.args[1])).toEqual(['Ns-A', 'Ns-B']);
    expect(store.get().message).toEqual({
      text: 'Установлен 1 мод, но не удалось установить Ns-B. Пакет Ns-B: не найден в репозитории',
      kind: 'error',
    });
  });
});

describe('sharing the list', () => {
  it.each<[string, { writeText(t: string): Promise<void> } | undefined, string, string]>([
    ['copies to the clipboard', { writeText: async () => {} }, '', 'Код списка скопирован — отправьте его друзьям'],
    ['shows the code where the clipboard is refused', { writeText: () => Promise.reject(new Error('NotAllowedError')) }, 'DRV1-x', ''],
    ['shows the code without a clipboard', undefined, 'DRV1-x', ''],
  ])('%s', async (_, clipboard, shown, message) => {
    const written: string[] = [];
    const spy = clipboard && { writeText: (t: string) => (written.push(t), clipboard.writeText(t)) };
    const { store, actions } = setup({}, ready, spy);
    await actions.shareList('DRV1-x');
    expect(store.get().shareCode).toBe(shown);
    expect(store.get().message?.text ?? '').toBe(message);
    if (clipboard) expect(written).toEqual(['DRV1-x']);
  });
});
