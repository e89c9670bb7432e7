import type { GameState, Mod } from '../types';
import { brokenWithout, isDisabled, modNames, offNeeds } from './deps';
import { modsDone } from './plural';
import type { PageState, Question } from './state';
import type { Store } from './store';

type Call = <T = unknown>(method: string, ...args: unknown[]) => Promise<T>;
type Answer = 'yes' | 'no' | 'cancel';

interface Deps {
  call: Call;
  store: Store<PageState>;
  refresh: (id?: string) => Promise<GameState | null>;
  showMessage: (text: string, kind?: 'error') => void;
  fail: (err: unknown) => void;
  checkUpdates: () => Promise<void>;
}

// The manifest's spelling of a package, which SetPackageEnabled and Uninstall
// look up exactly; the catalogue may spell it in another letter case.
export function manifestName(gs: GameState | null, pkg: string): string {
  return Object.keys(gs?.installed ?? {}).find((k) => k.toLowerCase() === pkg.toLowerCase()) ?? pkg;
}

// Switching single mods off and on, and removing the libraries nothing needs.
export function createPackageActions({ call, store, refresh, showMessage, fail, checkUpdates }: Deps) {
  let answer: ((a: Answer) => void) | null = null;

  function ask(question: Question): Promise<Answer> {
    answer?.('cancel');
    store.set({ question });
    return new Promise((resolve) => {
      answer = resolve;
    });
  }

  function reply(a: Answer) {
    const resolve = answer;
    answer = null;
    store.set({ question: null });
    resolve?.(a);
  }

  const names = (list: string[]) => modNames(list, store.get().mods);

  // Switches each package in turn; the first failure ends it. Answers whether all went.
  async function switchAll(gameId: string, list: string[], on: boolean): Promise<boolean> {
    try {
      for (const name of list) await call('SetPackageEnabled', gameId, name, on);
      return true;
    } catch (err) {
      fail(err);
      return false;
    } finally {
      await refresh(gameId);
    }
  }

  async function setEnabled(mod: Mod, on: boolean): Promise<void> {
    const { gameState: gs, selectedGameId: gameId } = store.get();
    const name = manifestName(gs, mod.pkg);
    let list = [name];
    if (!on) {
      const broken = brokenWithout(gs, name);
      const text = `Без неё не будут работать: ${names(broken)}. Всё равно выключить?`;
      if (broken.length > 0 && (await ask({ title: `Выключить ${mod.name}?`, text, yes: 'Выключить' })) !== 'yes') return;
    } else {
      const off = offNeeds(gs, name);
      if (off.length > 0) {
        const text = `Для работы ему нужны выключенные: ${names(off)}. Включить их тоже?`;
        const a = await ask({ title: `Включить ${mod.name}?`, text, yes: 'Включить все', no: 'Только этот' });
        if (a === 'cancel') return;
        if (a === 'yes') list = [...off, name];
      }
    }
    if (await switchAll(gameId, list, on)) showMessage(`${mod.name} ${on ? 'включён' : 'выключен'}`);
  }

  // After an Uninstall: offers to remove the libraries no chosen mod needs any more.
  async function offerUnused(gameId: string): Promise<void> {
    let unused: string[];
    try {
      unused = (await call<string[] | null>('Unused', gameId)) ?? [];
    } catch {
      return; // only an offer: the removal itself went well
    }
    if (unused.length === 0 || store.get().selectedGameId !== gameId) return;
    const text = `Больше не нужны: ${names(unused)}. Удалить их тоже?`;
    if ((await ask({ title: 'Убрать лишние библиотеки?', text, yes: 'Удалить' })) !== 'yes') return;
    let done = 0;
    try {
      for (const name of unused) {
        await call('Uninstall', gameId, name);
        done++;
      }
    } catch (err) {
      fail(err);
    }
    await refresh(gameId);
    void checkUpdates();
    if (done === unused.length) showMessage(modsDone(done, 'Удалён', 'Удалено'));
  }

  // An Install asked for by name switches a package on; a run that keeps
  // switches («Обновить всё», a shared list) switches it off again.
  async function keepOff(gameId: string, pkg: string): Promise<void> {
    const gs = await refresh(gameId);
    await call('SetPackageEnabled', gameId, manifestName(gs, pkg), false);
  }

  return { setEnabled, offerUnused, keepOff, answerQuestion: reply };
}

// The explicit packages now switched off, for a run that keeps switches.
export function switchedOff(gs: GameState | null, list: string[]): string[] {
  return list.filter((n) => isDisabled(gs, n));
}
