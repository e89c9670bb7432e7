import { describe, expect, it } from 'vitest';
import { checkCall } from '../mock/methods';
import { createConfigEditor, SAVED } from './configEditor';
import { editKey, type ConfigDocument, type ConfigFileInfo } from './configs';

const file = (path: string, pkg: string): ConfigFileInfo => ({ path, title: path, plugin: '', version: '', guid: '', package: pkg });

function doc(value: string, modified: string): ConfigDocument {
  return {
    path: 'BepInEx/config/a.cfg',
    title: 'A',
    plugin: 'A',
    version: '',
    guid: '',
    modified,
    sections: [
      {
        name: 'General',
        entries: [
          { key: 'Count', value, description: null, type: 'Int32', default: '1', hasDefault: true, min: '1', max: '10', values: null, flags: false },
          { key: 'On', value: 'true', description: null, type: 'Boolean', default: 'true', hasDefault: true, min: '', max: '', values: null, flags: false },
        ],
      },
    ],
  };
}

function setup(setConfig: (...a: any[]) => unknown) {
  const log: Array<{ method: string; args: unknown[] }> = [];
  const handlers: Record<string, (...a: any[]) => unknown> = {
    Configs: () => [file('BepInEx/config/other.cfg', 'X-Other'), file('BepInEx/config/a.cfg', 'Me-Mod')],
    Config: () => doc('3', '100'),
    SetConfig: setConfig,
  };
  const call = (<T,>(method: string, ...args: unknown[]): Promise<T> => {
    log.push({ method, args });
    try {
      checkCall(method, args);
      return Promise.resolve(handlers[method](...args) as T);
    } catch (err) {
      return Promise.reject(err);
    }
  }) as any;
  return { editor: createConfigEditor(call), log };
}

describe('the settings editor', () => {
  it('opens the package’s own file and saves only the changed values with the time it read', async () => {
    const { editor, log } = setup((_g, _p, changes: Array<{ value: string }>) => doc(changes[0].value, '101'));
    await editor.open('lc', 'me-mod');
    expect(log.map((c) => c.method)).toEqual(['Configs', 'Config']);
    expect(log[1].args).toEqual(['lc', 'BepInEx/config/a.cfg']);
    editor.edit('General', 'Count', '7');
    editor.edit('General', 'On', 'true'); // as it was: not sent
    await editor.save();
    expect(log[2]).toEqual({ method: 'SetConfig', args: ['lc', 'BepInEx/config/a.cfg', [{ section: 'General', key: 'Count', value: '7' }], '100'] });
    const s = editor.store.get();
    expect(s.note).toBe(SAVED);
    expect(s.doc?.modified).toBe('101');
    expect(s.edits).toEqual({});
  });

  it('sends nothing while a value is wrong, and shows a refusal', async () => {
    const { editor, log } = setup(() => {
      throw new Error('файл настроек изменился — откройте его заново');
    });
    await editor.open('lc');
    expect(editor.store.get().path).toBe('BepInEx/config/other.cfg');
    editor.edit('General', 'Count', '11');
    await editor.save();
    expect(log.some((c) => c.method === 'SetConfig')).toBe(false);
    expect(editor.store.get().noteError).toBe(true);
    editor.edit('General', 'Count', '2');
    await editor.save();
    expect(editor.store.get().note).toBe('Файл настроек изменился — откройте его заново');
    expect(editor.store.get().edits[editKey('General', 'Count')]).toBe('2');
  });
});
