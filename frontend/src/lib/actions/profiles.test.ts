import { describe, expect, it } from 'vitest';
import type { ProfileView } from '../../types';
import { flush, found, mod, ready, setup } from './testing';

const view: ProfileView = {
  name: 'Рейд',
  mods: [
    { name: 'A-Have', version: '1.0.0', enabled: true, missing: false },
    { name: 'A-Off', version: '1.0.0', enabled: false, missing: false },
    { name: 'A-Breaks', version: '1.0.0', enabled: true, missing: false },
    { name: 'X-Stranger', version: '1.0.0', enabled: true, missing: false },
    { name: 'Gone-Mod', version: '1.0.0', enabled: true, missing: true },
  ],
  configs: ['BepInEx/config/a.cfg', 'BepInEx/config/b.cfg'],
  refused: [],
};

function world() {
  return setup(
    {
      ImportProfile: () => view,
      Install: (_: string, name: string) => {
        if (name === 'A-Breaks') throw new Error('не удалось скачать A-Breaks: соединение прервано');
        return [name];
      },
      GameState: () => found({ 'A-Have': '1.0.0' }),
      ApplyProfileConfigs: (_g: string, _s: string, paths: string[]) => ({ applied: paths, refused: [] }),
    },
    { ...ready, gameState: found({ 'A-Have': '1.0.0' }), mods: [mod('A-Off'), mod('A-Breaks'), mod('A-Have')] },
  );
}

describe('a profile of another manager', () => {
  it('reads the profile and writes nothing before the yes', async () => {
    const { store, actions, methods } = world();
    await actions.importProfile('0196de8b-396d-de01-5f61-6e729bce98af');
    expect(store.get().profile?.view?.name).toBe('Рейд');
    expect(methods()).toEqual(['ImportProfile']);
    actions.closeImport();
    expect(store.get().profile).toBeNull();
  });

  it('installs past a failure, switches the profile`s switched-off mods off, names the failures, then asks about configs', async () => {
    const { store, actions, log } = world();
    await actions.importProfile('key');
    await actions.installProfile();
    const calls = log.filter((c) => c.method === 'Install' || c.method === 'SetPackageEnabled').map((c) => [c.method, ...c.args]);
    expect(calls).toEqual([
      ['Install', 'g1', 'A-Off'],
      ['SetPackageEnabled', 'g1', 'A-Off', false],
      ['Install', 'g1', 'A-Breaks'],
      ['Install', 'g1', 'X-Stranger'],
    ]);
    expect(store.get().message?.text).toBe(
      'Установлено 2 мода. Не удалось: Мод A-Breaks (Не удалось скачать A-Breaks: соединение прервано)',
    );
    expect(log.some((c) => c.method === 'ApplyProfileConfigs')).toBe(false);
    expect(store.get().profile?.askConfigs).toBe(true);

    await actions.answerConfigs(true);
    const apply = log.find((c) => c.method === 'ApplyProfileConfigs');
    expect(apply?.args).toEqual(['g1', 'key', ['BepInEx/config/a.cfg', 'BepInEx/config/b.cfg']]);
    expect(store.get().importOpen).toBe(false);
  });

  it('«Оставить мои» applies nothing', async () => {
    const { actions, log } = world();
    await actions.importProfile('key');
    await actions.installProfile();
    await actions.answerConfigs(false);
    await flush();
    expect(log.some((c) => c.method === 'ApplyProfileConfigs')).toBe(false);
  });

  it('a failed import shows its Russian error in the dialog', async () => {
    const { store, actions } = setup(
      { ImportProfile: () => { throw new Error('Код профиля не найден: он истёк или набран с ошибкой.'); } },
      ready,
    );
    await actions.importProfile('key');
    expect(store.get().profile?.error).toBe('Код профиля не найден: он истёк или набран с ошибкой.');
  });

  it('the export key goes to the clipboard, or into the field where it is refused', async () => {
    const copied: string[] = [];
    const ok = setup({ ExportProfile: () => 'k-1' }, ready, { writeText: async (t) => void copied.push(t) });
    await ok.actions.exportCode();
    expect(copied).toEqual(['k-1']);
    const refused = setup({ ExportProfile: () => 'k-2' }, ready, { writeText: () => Promise.reject(new Error('no')) });
    await refused.actions.exportCode();
    expect(refused.store.get().shareCode).toBe('k-2');
  });

  it('a cancelled save dialog saves nothing', async () => {
    const { actions, methods } = setup({ ChooseProfileFile: () => '' }, ready);
    await actions.saveProfile();
    expect(methods()).toEqual(['ChooseProfileFile']);
  });
});
