import { describe, expect, it } from 'vitest';
import type { Update } from '../../types';
import { PREPARING } from '.';
import { deferred, flush, found, mod, ready, setup } from './testing';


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
