// @vitest-environment happy-dom
import { options, render, type VNode } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { createActions } from '../lib/actions';
import { PageContext } from '../lib/page';
import { initialState, type PageState } from '../lib/state';
import { createStore } from '../lib/store';
import type { Mod } from '../types';
import { App } from './App';

const mod = (pkg: string): Mod => ({ slug: pkg, name: pkg, author: 'a', pkg, version: '1', desc: '', dlText: '1', rarity: 'common', lib: false });

const page: Partial<PageState> = {
  loading: false,
  games: [{ id: 'g1', name: 'G1', mods: 2, supported: true }],
  selectedGameId: 'g1',
  mods: [mod('A-B'), mod('C-D')],
  gameState: { path: 'C:\\g1', found: true, manual: false, bepinex: true, modsEnabled: true, installed: {}, explicit: {} },
};

const settle = () => new Promise((r) => setTimeout(r, 20));
let root: HTMLElement | null = null;
afterEach(() => {
  if (root) render(null, root);
  root = null;
});

// The names of the components drawn again after a change of the store.
async function redrawn(patch: Partial<PageState>): Promise<string[]> {
  const store = createStore<PageState>({ ...initialState(), ...page });
  const actions = createActions({ call: (async () => null) as never, store, timers: { setTimeout: () => 0, clearTimeout: () => {} } });
  root = document.createElement('div');
  render(
    <PageContext.Provider value={{ store, actions }}>
      <App contentRef={{ current: null }} />
    </PageContext.Provider>,
    root,
  );
  await settle();
  const names = new Set<string>();
  const before = options.diffed;
  options.diffed = (vnode: VNode) => {
    if (typeof vnode.type === 'function') names.add(vnode.type.name);
    before?.(vnode);
  };
  try {
    store.set(patch);
    await settle();
  } finally {
    options.diffed = before;
  }
  return [...names];
}

describe('components draw their own slice of the page state', () => {
  it.each<[string, Partial<PageState>, string[], string[]]>([
    ['a progress event', { progress: { text: 'Скачиваю A-B', share: 0.5 } }, ['Toast'], ['App', 'GameList', 'GamePage', 'ModCard', 'Hero']],
    ['a game search', { gameQuery: 'g' }, ['GameList'], ['App', 'GamePage', 'ModCard', 'Toast']],
    // A redrawn component draws its children again; the rest of the page stays.
    ['a mod search', { modQuery: 'A' }, ['GamePage', 'ToolRow'], ['App', 'GameList', 'Toast']],
    ['an install starting', { installingPkg: 'A-B' }, ['GamePage', 'ModCard'], ['App', 'GameList']],
  ])('%s', async (_, patch, drawn, untouched) => {
    const names = await redrawn(patch);
    for (const name of drawn) expect(names).toContain(name);
    for (const name of untouched) expect(names).not.toContain(name);
  });
});
