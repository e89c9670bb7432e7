import { describe, expect, it } from 'vitest';
import type { GameState, Mod } from '../../types';
import { flush, ready, setup } from './testing';

const PACK = 'BepInEx-BepInExPack';
// MoreCompany and ShipLib need NetCore; Radar needs ShipLib.
const gs = (disabled: string[]): GameState => ({
  path: '/g', found: true, manual: false, bepinex: true, modsEnabled: true,
  installed: { [PACK]: '5', 'Kovrik-MoreCompany': '1', 'Mirelle-ShipLib': '1', 'Ns-NetCore': '1', 'Ns-Radar': '1' },
  explicit: { 'Kovrik-MoreCompany': true, 'Ns-Radar': true },
  deps: { [PACK]: [], 'Kovrik-MoreCompany': [PACK, 'Mirelle-ShipLib', 'Ns-NetCore'], 'Mirelle-ShipLib': ['Ns-NetCore'], 'Ns-NetCore': [], 'Ns-Radar': ['Mirelle-ShipLib'] },
  disabled,
});
const mod = (pkg: string, name: string) => ({ pkg, name }) as Mod;
const mods = [mod('Kovrik-MoreCompany', 'MoreCompany'), mod('Mirelle-ShipLib', 'ShipLib'), mod('ns-netcore', 'NetCore'), mod('Ns-Radar', 'Radar')];

// A native side that keeps the switches and answers Unused from a list.
function world(disabled: string[] = [], unused: string[] = [], refuse = '') {
  const off = new Set(disabled);
  const t = setup(
    {
      SetPackageEnabled: (_: string, name: string, on: boolean) => {
        if (name === refuse) throw new Error('закройте Игра перед удалением модов');
        if (on) off.delete(name);
        else off.add(name);
      },
      GameState: () => gs([...off]),
      Unused: () => unused,
    },
    { ...ready, gameState: gs(disabled), mods },
  );
  const changes = () => t.log.filter((c) => c.method === 'SetPackageEnabled' || c.method === 'Uninstall').map((c) => c.args.slice(1).join(' '));
  return { ...t, changes };
}

describe('switching one mod', () => {
  it('asks before switching off a library that switched-on mods need, and does nothing on «Отмена»', async () => {
    const { store, actions, changes } = world(['Ns-Radar']);
    const done = actions.setPackageEnabled(mod('ns-netcore', 'NetCore'), false);
    await flush();
    expect(store.get().question?.text).toBe('Без неё не будут работать: MoreCompany, ShipLib. Всё равно выключить?');
    actions.answerQuestion('cancel');
    await done;
    expect(changes()).toEqual([]);
    expect(store.get().question).toBeNull();
  });

  it('switches off after «Выключить», under the manifest spelling', async () => {
    const { store, actions, changes } = world();
    const done = actions.setPackageEnabled(mod('ns-netcore', 'NetCore'), false);
    await flush();
    actions.answerQuestion('yes');
    await done;
    expect(changes()).toEqual(['Ns-NetCore false']);
    expect(store.get().gameState?.disabled).toEqual(['Ns-NetCore']);
    expect(store.get().message?.text).toBe('NetCore выключен');
  });

  it('switches a mod nothing needs without asking', async () => {
    const { store, actions, changes } = world();
    await actions.setPackageEnabled(mods[0], false);
    expect(changes()).toEqual(['Kovrik-MoreCompany false']);
    expect(store.get().question).toBeNull();
  });

  it.each<[string, 'yes' | 'no' | 'cancel', string[]]>([
    ['both', 'yes', ['Mirelle-ShipLib true', 'Ns-Radar true']],
    ['only the mod', 'no', ['Ns-Radar true']],
    ['nothing', 'cancel', []],
  ])('offers to switch on a mod with its switched-off dependency: %s', async (_, answer, calls) => {
    const { store, actions, changes } = world(['Ns-Radar', 'Mirelle-ShipLib']);
    const done = actions.setPackageEnabled(mods[3], true);
    await flush();
    expect(store.get().question?.text).toBe('Для работы ему нужны выключенные: ShipLib. Включить их тоже?');
    actions.answerQuestion(answer);
    await done;
    expect(changes()).toEqual(calls);
  });

  it('shows a refusal and the state as it is', async () => {
    const { store, actions } = world([], [], 'Kovrik-MoreCompany');
    await actions.setPackageEnabled(mods[0], false);
    expect(store.get().message).toEqual({ text: 'Закройте Игра перед удалением модов', kind: 'error' });
    expect(store.get().gameState?.disabled).toEqual([]);
  });
});

describe('the unused-removal offer', () => {
  it('after an Uninstall offers the libraries Unused names and removes them on «Удалить»', async () => {
    const { store, actions, changes } = world([], ['Mirelle-ShipLib', 'Ns-NetCore']);
    const done = actions.uninstall(mods[0]);
    for (let i = 0; i < 5 && !store.get().question; i++) await flush();
    expect(store.get().question?.text).toBe('Больше не нужны: ShipLib, NetCore. Удалить их тоже?');
    actions.answerQuestion('yes');
    await done;
    expect(changes()).toEqual(['Kovrik-MoreCompany', 'Mirelle-ShipLib', 'Ns-NetCore']);
    expect(store.get().message?.text).toBe('Удалено 2 мода');
  });

  it('removes nothing more when declined', async () => {
    const { store, actions, changes } = world([], ['Ns-NetCore']);
    const done = actions.uninstall(mods[0]);
    for (let i = 0; i < 5 && !store.get().question; i++) await flush();
    actions.answerQuestion('cancel');
    await done;
    expect(changes()).toEqual(['Kovrik-MoreCompany']);
    expect(store.get().message?.text).toBe('MoreCompany удалён');
  });
});
