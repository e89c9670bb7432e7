import type { Mod } from '../../types';
import { brokenWithout, modNames, offNeeds } from '../deps';
import { installedKey } from '../packages';
import { modsDone } from '../plural';
import { installedMap, type Question } from '../state';
import { checkUpdates, refreshGameState } from './catalogue';
import { fail, type Answer, type Context } from './context';

// Switching single mods off and on, and removing the libraries nothing needs.

function ask(c: Context, question: Question): Promise<Answer> {
  c.session.answerQuestion?.('cancel');
  c.store.set({ question });
  return new Promise((resolve) => {
    c.session.answerQuestion = resolve;
  });
}

export function answerQuestion(c: Context, answer: Answer): void {
  const resolve = c.session.answerQuestion;
  c.session.answerQuestion = null;
  c.store.set({ question: null });
  resolve?.(answer);
}

const names = (c: Context, list: string[]) => modNames(list, c.store.get().mods);
// SetPackageEnabled and Uninstall look the manifest's spelling up exactly.
const manifestName = (c: Context, pkg: string) => installedKey(installedMap(c.store.get()), pkg) ?? pkg;

// Switches each package in turn; the first failure ends it. Answers whether all went.
async function switchAll(c: Context, gameId: string, list: string[], on: boolean): Promise<boolean> {
  try {
    for (const name of list) await c.call('SetPackageEnabled', gameId, name, on);
    return true;
  } catch (err) {
    fail(c, err);
    return false;
  } finally {
    await refreshGameState(c, gameId);
  }
}

export async function setPackageEnabled(c: Context, mod: Mod, on: boolean): Promise<void> {
  const { gameState: gs, selectedGameId: gameId } = c.store.get();
  const name = manifestName(c, mod.pkg);
  let list = [name];
  if (!on) {
    const broken = brokenWithout(gs, name);
    const text = `Без неё не будут работать: ${names(c, broken)}. Всё равно выключить?`;
    if (broken.length > 0 && (await ask(c, { title: `Выключить ${mod.name}?`, text, yes: 'Выключить' })) !== 'yes') return;
  } else {
    const off = offNeeds(gs, name);
    if (off.length > 0) {
      const text = `Для работы ему нужны выключенные: ${names(c, off)}. Включить их тоже?`;
      const a = await ask(c, { title: `Включить ${mod.name}?`, text, yes: 'Включить все', no: 'Только этот' });
      if (a === 'cancel') return;
      if (a === 'yes') list = [...off, name];
    }
  }
  if (await switchAll(c, gameId, list, on)) c.showMessage(`${mod.name} ${on ? 'включён' : 'выключен'}`);
}

// After an Uninstall: offers to remove the libraries no chosen mod needs any more.
export async function offerUnused(c: Context, gameId: string): Promise<void> {
  let unused: string[];
  try {
    unused = (await c.call<string[] | null>('Unused', gameId)) ?? [];
  } catch {
    return; // only an offer: the removal itself went well
  }
  if (unused.length === 0 || c.store.get().selectedGameId !== gameId) return;
  const text = `Больше не нужны: ${names(c, unused)}. Удалить их тоже?`;
  if ((await ask(c, { title: 'Убрать лишние библиотеки?', text, yes: 'Удалить' })) !== 'yes') return;
  let done = 0;
  try {
    for (const name of unused) {
      await c.call('Uninstall', gameId, name);
      done++;
    }
  } catch (err) {
    fail(c, err);
  }
  await refreshGameState(c, gameId);
  void checkUpdates(c);
  if (done === unused.length) c.showMessage(modsDone(done, 'Удалён', 'Удалено'));
}

// An Install by name switches a package on; a run that keeps switches
// («Обновить всё», a shared list) switches it off again.
export async function keepOff(c: Context, gameId: string, pkg: string): Promise<void> {
  await refreshGameState(c, gameId);
  await c.call('SetPackageEnabled', gameId, manifestName(c, pkg), false);
}
