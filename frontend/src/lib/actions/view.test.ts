import { describe, expect, it } from 'vitest';
import { ready, setup } from './testing';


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

describe('sharing a list cut short', () => {
  it.each<[number, string]>([
    [1, 'Код списка скопирован, но без последних модов: 1 мод не поместился в код'],
    [3, 'Код списка скопирован, но без последних модов: 3 мода не поместились в код'],
    [12, 'Код списка скопирован, но без последних модов: 12 модов не поместились в код'],
  ])('%i left out: says so', async (left, text) => {
    const { store, actions } = setup({}, ready, { writeText: async () => {} });
    await actions.shareList('DRV1-x', left);
    expect(store.get().message).toEqual({ text, kind: 'success' });
  });

  it('keeps the number for the dialog where the clipboard is refused, and forgets it on close', async () => {
    const { store, actions } = setup({}, ready);
    await actions.shareList('DRV1-x', 7);
    expect(store.get()).toMatchObject({ shareCode: 'DRV1-x', shareLeft: 7 });
    actions.closeShare();
    expect(store.get()).toMatchObject({ shareCode: '', shareLeft: 0 });
  });
});
