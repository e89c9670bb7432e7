import type { Game, GameState, Mod } from '../../types';
import { initialState, type PageState } from '../state';
import { createStore } from '../store';
import { createActions } from '.';
import { checkCall } from '../../mock/methods';

// The procedures' tests share one native side whose answers each test chooses.
export interface Deferred<T = unknown> {
  promise: Promise<T>;
  resolve(v: T): void;
  reject(e: unknown): void;
}
export function deferred<T = unknown>(): Deferred<T> {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

type Handler = (...args: any[]) => unknown;

// A native side whose answers the test chooses: a value, a thrown error,
// or a promise the test settles later.
export function setup(
  handlers: Record<string, Handler> = {},
  state: Partial<PageState> = {},
  clipboard?: { writeText(text: string): Promise<void> },
) {
  const log: Array<{ method: string; args: unknown[] }> = [];
  const call = (<T,>(method: string, ...args: unknown[]): Promise<T> => {
    log.push({ method, args });
    const h = handlers[method];
    try {
      checkCall(method, args);
      if (!h) return Promise.resolve(null as T);
      return Promise.resolve(h(...args) as T);
    } catch (err) {
      return Promise.reject(err);
    }
  }) as any;
  const store = createStore<PageState>({ ...initialState(), ...state });
  const actions = createActions({
    call,
    store,
    timers: { setTimeout: (f, ms) => setTimeout(f, ms), clearTimeout: (h) => clearTimeout(h as any) },
    clipboard,
  });
  const methods = () => log.map((c) => c.method);
  return { store, actions, log, methods };
}

export const flush = () => new Promise((r) => setTimeout(r, 0));
export const game = (id: string, supported = true): Game => ({ id, name: id.toUpperCase(), mods: 1, supported });
export const found = (installed: Record<string, string> = {}): GameState => ({
  path: 'C:\\Games\\x',
  found: true,
  manual: false,
  bepinex: true,
  modsEnabled: true,
  installed,
  explicit: {},
});
export const mod = (pkg: string): Mod => ({
  slug: pkg,
  name: `Мод ${pkg}`,
  author: 'a',
  pkg,
  version: '1',
  desc: '',
  dlText: '1',
  rarity: 'common',
  lib: false,
});
export const ready = { games: [game('g1')], selectedGameId: 'g1', gameState: found(), loading: false };

