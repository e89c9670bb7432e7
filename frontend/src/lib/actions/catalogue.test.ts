import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GameState, Update } from '../../types';
import { initialState, installedCount, pendingUpdates, type PageState } from '../state';
import { createStore } from '../store';
import { createActions } from '.';
import { deferred, flush, found, game, mod, ready, setup, type Deferred } from './testing';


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

  it('loads the game already selected again when asked («Обновить» under an empty catalogue)', async () => {
    const { actions, methods, store } = setup({ Mods: () => [mod('A-B')] }, { ...ready, mods: [] });
    await actions.reloadGame();
    expect(methods().slice(0, 2)).toEqual(['Mods', 'GameState']);
    expect(store.get().mods.map((m) => m.pkg)).toEqual(['A-B']);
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
      ['Unused', ['g1']],
    ]);
    expect(store.get().message).toEqual({ text: 'Мод A-B удалён', kind: 'success' });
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

describe('updates the repository\'s version order allows', () => {
  const u = (installed: string, latest: string): Update => ({ name: 'A-B', installed, latest, explicit: true });
  it.each<[string, string, number]>([
    ['1.0.0', '1.1.0', 1],
    ['1.9.0', '1.10.0', 1],
    // The author deleted the installed release: no «Обновить до» an older one.
    ['1.2.0', '1.1.0', 0],
    ['1.10.0', '1.9.0', 0],
  ])('installed %s, latest %s -> %i pending', (installed, latest, n) => {
    const s = { ...initialState(), ...ready, updates: [u(installed, latest)], gameState: found({ 'A-B': installed }) };
    expect(pendingUpdates(s)).toHaveLength(n);
  });

  // Counted as the tab shows them: the catalogue's cards, then plain cards for
  // what it lacks; the game's own loader is neither, unless the catalogue lists it.
  const LETHAL = 'BepInEx-BepInExPack';
  const VALHEIM = 'denikson-BepInExPack_Valheim';
  it.each<[string, string, Record<string, string>, string[], number]>([
    ['the catalogue lacks some', LETHAL, { 'A-B': '1', 'Other-Mod': '2', 'Gone-X': '', [LETHAL]: '5.4.2100' }, [], 2],
    ['a loader of another name, spelled otherwise', VALHEIM, { 'A-B': '1', 'denikson-bepinexpack_valheim': '5.4.2102' }, [], 1],
    // Another game's loader in this folder is a package like any other: the player may remove it.
    ['another game\'s loader', VALHEIM, { 'A-B': '1', [VALHEIM]: '5.4.2102', [LETHAL]: '5.4.2100' }, [], 2],
    ['the loader in the catalogue: its card', VALHEIM, { 'A-B': '1', [VALHEIM]: '5.4.2102' }, [VALHEIM], 2],
  ])('counts on «Установлено»: %s', (_, loader, installed, listed, n) => {
    const games = [{ ...game('g1'), modloaders: [{ id: loader, root: 'BepInExPack' }] }];
    const mods = [mod('A-B'), mod('C-D'), ...listed.map(mod)];
    const s = { ...initialState(), ...ready, games, mods, gameState: found(installed) };
    expect(installedCount(s)).toBe(n);
  });
});

describe('update check on focus and on «Проверить обновления»', () => {
  const answer: Update[] = [{ name: 'A-B', installed: '1.0.0', latest: '1.1.0', explicit: true }];
  const start = (state: Partial<PageState> = {}) =>
    setup({ Updates: () => answer }, { ...ready, gameState: found({ 'A-B': '1.0.0' }), ...state });
  const asked = (methods: () => string[]) => methods().filter((m) => m === 'Updates').length;

  afterEach(() => vi.useRealTimers());

  it('asks on focus at most once per 10 minutes', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-12-17T10:00:00Z'));
    const { store, actions, methods } = start();
    actions.onFocus();
    await flush();
    expect(store.get().updates).toEqual(answer);
    for (const [minutes, want] of [[1, 1], [9.9, 1], [10, 2], [15, 2], [20.5, 3]] as const) {
      vi.setSystemTime(new Date(Date.parse('2026-12-17T10:00:00Z') + minutes * 60_000));
      actions.onFocus();
      await flush();
      expect(asked(methods), `at ${minutes} min`).toBe(want);
    }
  });

  it.each<[string, Partial<PageState>]>([
    ['a game not found', { gameState: { ...found(), found: false } }],
    ['an install running', { installingPkg: 'X-Y' }],
  ])('does not ask on focus with %s, nor count it as asked', async (_, state) => {
    const { store, actions, methods } = start(state);
    actions.onFocus();
    store.set({ installingPkg: '', gameState: found({ 'A-B': '1.0.0' }) });
    actions.onFocus();
    await flush();
    expect(asked(methods)).toBe(1);
  });

  it.each<[string, () => unknown, { text: string; kind: string }]>([
    ['an update', () => answer, { text: 'Доступны обновления: 1', kind: 'success' }],
    ['nothing newer', () => [{ ...answer[0], latest: '0.9.0' }], { text: 'Обновлений нет: установлены последние версии', kind: 'success' }],
    ['nothing', () => [], { text: 'Обновлений нет: установлены последние версии', kind: 'success' }],
    [
      'a failure',
      () => {
        throw new Error('нет связи с thunderstore.io');
      },
      { text: 'Нет связи с thunderstore.io', kind: 'error' },
    ],
  ])('the button says what it found: %s', async (_, reply, message) => {
    const { store, actions } = setup({ Updates: reply }, { ...ready, gameState: found({ 'A-B': '1.0.0' }) });
    await actions.checkUpdatesNow();
    expect(store.get().message).toEqual(message);
  });
});
