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
