import { describe, expect, it, vi } from 'vitest';
import type { GameReport, GameState, LogProblem } from '../types';
import { createReportActions, WATCH_POLLS } from './reportActions';
import { checkCall } from '../mock/methods';
import { initialState, type PageState } from './state';
import { createStore } from './store';

type Handler = (...args: any[]) => unknown;
const flush = () => new Promise((r) => setTimeout(r, 0));

const problem: LogProblem = {
  kind: 'exception', plugin: 'MoreEmotes', version: '1.0', guid: '', package: 'Kovrik-MoreEmotes', need: '', needVersion: '', found: '', detail: 'X', lines: [],
};
const report = (r: Partial<GameReport> = {}): GameReport => ({
  log: true, started: true, version: '5.4.23.2', logTime: '2026-03-02T11:08:54Z', stale: false, unseen: true, running: false,
  loaded: 1, unityLog: false, system: 'Windows', problems: [problem], tail: ['a', 'b'], ...r,
});
const found: GameState = { path: 'C:\\Users\\Ivan\\Games\\LC', found: true, manual: false, bepinex: true, modsEnabled: true, installed: { 'Kovrik-MoreEmotes': '1.0' }, explicit: {}, proton: '' };

function setup(handlers: Record<string, Handler>, clipboard?: { writeText(t: string): Promise<void> }) {
  const log: Array<{ method: string; args: unknown[] }> = [];
  const call = (<T,>(method: string, ...args: unknown[]): Promise<T> => {
    log.push({ method, args });
    try {
      checkCall(method, args);
      return Promise.resolve((handlers[method]?.(...args) ?? null) as T);
    } catch (err) {
      return Promise.reject(err);
    }
  }) as any;
  const store = createStore<PageState>({ ...initialState(), games: [{ id: 'lc', name: 'Lethal Company', mods: 0, supported: true }], version: '0.1.0' });
  const messages: string[] = [];
  let clock = Date.parse('2026-03-02T12:00:00Z');
  const deps = {
    call,
    store,
    showMessage: (t: string) => void messages.push(t),
    install: vi.fn(async () => {}),
    openFolder: vi.fn(async () => {}),
    refreshGameState: vi.fn(async () => null),
    clipboard,
    now: () => clock,
  };
  const actions = createReportActions(deps);
  const asked = () => log.filter((c) => c.method === 'GameReport').length;
  const open = async () => {
    store.set({ selectedGameId: 'lc', gameState: found });
    await flush();
  };
  return { store, actions, log, messages, deps, asked, open, tick: (ms: number) => (clock += ms) };
}

describe('the report notice', () => {
  it('shows a new report when the game page opens, once per opening', async () => {
    const t = setup({ GameReport: () => report() });
    await t.open();
    expect(t.store.get().report).toMatchObject({ gameId: 'lc', notStarted: false });
    t.store.set({ gameState: { ...found } });
    await flush();
    expect(t.asked()).toBe(1);
    t.actions.dismiss();
    expect(t.store.get().report).toBeNull();
  });

  it('after a start from Дравна: waits for the process to come and go, then shows what the run left', async () => {
    let answer = report({ unseen: false });
    const t = setup({ GameReport: () => answer });
    await t.open();
    expect(t.store.get().report).toBeNull();
    t.actions.launched();
    await t.actions.poll(); // Steam has not started it yet
    answer = report({ running: true, unseen: true, logTime: '2026-03-02T12:00:20Z' });
    await t.actions.poll();
    expect(t.store.get().report).toBeNull();
    answer = { ...answer, running: false };
    await t.actions.poll();
    expect(t.store.get().report?.notStarted).toBe(false);
    const asked = t.asked();
    await t.actions.poll(); // the watch has ended
    expect(t.asked()).toBe(asked);
  });

  it('a run that never touched the log: BepInEx did not start', async () => {
    let answer = report({ unseen: false, running: true });
    const t = setup({ GameReport: () => answer });
    await t.open();
    t.actions.launched();
    await t.actions.poll();
    answer = { ...answer, running: false };
    await t.actions.poll();
    expect(t.store.get().report?.notStarted).toBe(true);
  });

  it('a game that never shows up ends the watch', async () => {
    const t = setup({ GameReport: () => report({ unseen: false }) });
    await t.open();
    t.actions.launched();
    for (let i = 0; i < WATCH_POLLS + 5; i++) await t.actions.poll();
    expect(t.asked()).toBe(1 + WATCH_POLLS);
    expect(t.store.get().report).toBeNull();
  });

  it('«Включить подробный журнал» sets WriteUnityLog through the config editor', async () => {
    // As the method table takes it: four arguments, the last the time Config answered.
    const setConfig = (...args: unknown[]) => {
      if (args.length !== 4) throw new Error('неверные аргументы вызова SetConfig');
      if (args[3] !== '1700000000') throw new Error('файл настроек изменился — откройте его заново');
      return null;
    };
    const t = setup({ GameReport: () => report(), Config: () => ({ modified: '1700000000' }), SetConfig: setConfig });
    await t.open();
    await t.actions.enableUnityLog();
    expect(t.log.find((c) => c.method === 'Config')?.args).toEqual(['lc', 'BepInEx/config/BepInEx.cfg']);
    expect(t.log.find((c) => c.method === 'SetConfig')?.args).toEqual([
      'lc', 'BepInEx/config/BepInEx.cfg', [{ section: 'Logging.Disk', key: 'WriteUnityLog', value: 'true' }], '1700000000',
    ]);
    expect(t.store.get().report?.report.unityLog).toBe(true);
    expect(t.messages[t.messages.length - 1]).toBe('Подробный журнал включён — он заработает со следующего запуска');
  });

  it('a refused edit says why and keeps the hint', async () => {
    const t = setup({ GameReport: () => report(), Config: () => ({ modified: '1' }), SetConfig: () => { throw new Error('закройте игру, чтобы изменить настройки'); } });
    await t.open();
    await t.actions.enableUnityLog();
    expect(t.messages[t.messages.length - 1]).toBe('Закройте игру, чтобы изменить настройки');
    expect(t.store.get().report?.report.unityLog).toBe(false);
  });

  it('actions: install, switch off, open the folder', async () => {
    const t = setup({ GameReport: () => report(), SetPackageEnabled: () => null });
    await t.open();
    await t.actions.act({ kind: 'disable', label: 'Выключить', pkg: 'Kovrik-MoreEmotes' });
    expect(t.log[t.log.length - 1]).toEqual({ method: 'SetPackageEnabled', args: ['lc', 'Kovrik-MoreEmotes', false] });
    expect(t.deps.refreshGameState).toHaveBeenCalled();
    await t.actions.act({ kind: 'folder', label: 'Открыть папку' });
    expect(t.deps.openFolder).toHaveBeenCalled();
    const mod = { slug: 's', name: 'ShipLib', author: '', pkg: 'Mirelle-ShipLib', version: '2.0', desc: '', dlText: '', rarity: '', lib: true };
    await t.actions.act({ kind: 'install', label: 'Установить', mod });
    expect(t.deps.install).toHaveBeenCalledWith(mod);
  });

  it('copies the help text, or shows it where the clipboard refuses', async () => {
    const written: string[] = [];
    const t = setup({ GameReport: () => report() }, { writeText: async (s) => void written.push(s) });
    await t.open();
    await t.actions.copy();
    expect(written[0]).toContain('Игра: Lethal Company');
    expect(written[0]).not.toContain('Ivan');
    expect(t.messages[t.messages.length - 1]).toBe('Сведения скопированы — вставьте их в чат поддержки');

    const refused = setup({ GameReport: () => report() }, { writeText: () => Promise.reject(new Error('denied')) });
    await refused.open();
    await refused.actions.copy();
    expect(refused.store.get().report?.copyText).toContain('Журнал, последние строки (2):\na\nb');
  });
});
