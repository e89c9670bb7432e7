import { describe, expect, it } from 'vitest';
import type { GameState, Mod } from '../types';
import { createPackageActions, manifestName } from './packageActions';
import { initialState, type PageState } from './state';
import { createStore } from './store';

const PACK = 'BepInEx-BepInExPack';
// MoreCompany and ShipLib need NetCore; Radar (off) needs ShipLib.
const gs = (disabled: string[] = []): GameState => ({
  path: '/g', found: true, manual: false, bepinex: true, modsEnabled: true,
  installed: { [PACK]: '5', 'Kovrik-MoreCompany': '1', 'Mirelle-ShipLib': '1', 'Ns-NetCore': '1', 'Ns-Radar': '1' },
  explicit: { 'Kovrik-MoreCompany': true, 'Ns-Radar': true },
  deps: { [PACK]: [], 'Kovrik-MoreCompany': [PACK, 'Mirelle-ShipLib', 'Ns-NetCore'], 'Mirelle-ShipLib': ['Ns-NetCore'], 'Ns-NetCore': [], 'Ns-Radar': ['Mirelle-ShipLib'] },
  disabled,
});
const mod = (pkg: string, name: string) => ({ pkg, name }) as Mod;
const mods = [mod('Kovrik-MoreCompany', 'MoreCompany'), mod('Mirelle-ShipLib', 'ShipLib'), mod('ns-netcore', 'NetCore'), mod('Ns-Radar', 'Radar')];

// A native side that keeps the switches and answers Unused from a list.
function setup(disabled: string[] = [], unused: string[] = [], refuse = '') {
  const store = createStore<PageState>({ ...initialState(), selectedGameId: 'g', gameState: gs(disabled), mods });
  const log: string[] = [];
  const off = new Set(disabled);
  const call = (async (method: string, ...args: any[]) => {
    log.push(`${method} ${args.slice(1).join(' ')}`.trim());
    if (method === 'SetPackageEnabled') {
      if (args[1] === refuse) throw new Error('закройте Игра перед удалением модов');
      if (args[2]) off.delete(args[1]);
      else off.add(args[1]);
    }
    if (method === 'Unused') return unused;
    return null;
  }) as any;
  const messages: string[] = [];
  const actions = createPackageActions({
    call,
    store,
    refresh: async () => {
      const fresh = gs([...off]);
      store.set({ gameState: fresh });
      return fresh;
    },
    showMessage: (t) => messages.push(t),
    fail: (err) => messages.push(`ошибка: ${(err as Error).message}`),
    checkUpdates: async () => {},
  });
  return { store, actions, log, messages };
}
const tick = () => new Promise((r) => setTimeout(r, 0));

describe('switching one mod', () => {
  it('asks before switching off a library that switched-on mods need, and does nothing on «Отмена»', async () => {
    const { store, actions, log } = setup(['Ns-Radar']);
    const done = actions.setEnabled(mod('ns-netcore', 'NetCore'), false);
    await tick();
    expect(store.get().question?.text).toBe('Без неё не будут работать: MoreCompany, ShipLib. Всё равно выключить?');
    actions.answerQuestion('cancel');
    await done;
    expect(log).toEqual([]);
    expect(store.get().question).toBeNull();
  });

  it('switches off after «Выключить», under the manifest spelling', async () => {
    const { store, actions, log, messages } = setup();
    const done = actions.setEnabled(mod('ns-netcore', 'NetCore'), false);
    await tick();
    actions.answerQuestion('yes');
    await done;
    expect(log).toEqual(['SetPackageEnabled Ns-NetCore false']);
    expect(store.get().gameState?.disabled).toEqual(['Ns-NetCore']);
    expect(messages).toEqual(['NetCore выключен']);
  });

  it('switches a mod nothing needs without asking', async () => {
    const { store, actions, log } = setup();
    await actions.setEnabled(mods[0], false);
    expect(log).toEqual(['SetPackageEnabled Kovrik-MoreCompany false']);
    expect(store.get().question).toBeNull();
  });

  it.each<[string, 'yes' | 'no' | 'cancel', string[]]>([
    ['both', 'yes', ['SetPackageEnabled Mirelle-ShipLib true', 'SetPackageEnabled Ns-Radar true']],
    ['only the mod', 'no', ['SetPackageEnabled Ns-Radar true']],
    ['nothing', 'cancel', []],
  ])('offers to switch on a mod with its switched-off dependency: %s', async (_, answer, calls) => {
    const { store, actions, log } = setup(['Ns-Radar', 'Mirelle-ShipLib']);
    const done = actions.setEnabled(mods[3], true);
    await tick();
    expect(store.get().question?.text).toBe('Для работы ему нужны выключенные: ShipLib. Включить их тоже?');
    actions.answerQuestion(answer);
    await done;
    expect(log).toEqual(calls);
  });

  it('shows a refusal and the state as it is', async () => {
    const { store, actions, messages } = setup([], [], 'Kovrik-MoreCompany');
    await actions.setEnabled(mods[0], false);
    expect(messages).toEqual(['ошибка: закройте Игра перед удалением модов']);
    expect(store.get().gameState?.disabled).toEqual([]);
  });
});

describe('the unused-removal offer', () => {
  it('offers the libraries Unused names and removes them on «Удалить»', async () => {
    const { store, actions, log, messages } = setup([], ['Mirelle-ShipLib', 'Ns-NetCore']);
    const done = actions.offerUnused('g');
    await tick();
    expect(store.get().question?.text).toBe('Больше не нужны: ShipLib, NetCore. Удалить их тоже?');
    actions.answerQuestion('yes');
    await done;
    expect(log).toEqual(['Unused', 'Uninstall Mirelle-ShipLib', 'Uninstall Ns-NetCore']);
    expect(messages).toEqual(['Удалено 2 мода']);
  });

  it('asks nothing when nothing is unused, and removes nothing when declined', async () => {
    const none = setup();
    await none.actions.offerUnused('g');
    expect(none.store.get().question).toBeNull();
    const declined = setup([], ['Ns-NetCore']);
    const done = declined.actions.offerUnused('g');
    await tick();
    declined.actions.answerQuestion('cancel');
    await done;
    expect(declined.log).toEqual(['Unused']);
  });

  it('finds the manifest spelling of a catalogue name', () => {
    expect(manifestName(gs(), 'NS-NETCORE')).toBe('Ns-NetCore');
    expect(manifestName(null, 'A-B')).toBe('A-B');
  });
});
