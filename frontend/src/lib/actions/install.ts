import type { Mod, Progress, Update } from '../../types';
import { isDisabled } from '../deps';
import { failureReason } from '../failure';
import { installedKey, isInstalled, packageLabel } from '../packages';
import { modsDone, plural } from '../plural';
import { installedMap, pendingUpdates } from '../state';
import { arrived, planUpdates, updateOf } from '../updates';
import { checkUpdates, refreshGameState } from './catalogue';
import { fail, type Context } from './context';
import { afterOffer, askOffer } from './offer';
import { keepOff as switchOffAgain, offerUnused } from './switches';

// Installs, removals and updates: one procedure at a time under the one progress bar.

export const PREPARING = 'Готовлю установку…';

interface Failure {
  name: string;
  error: unknown;
}

const busy = (c: Context) => !!c.store.get().installingPkg || c.session.preparing;
const label = (c: Context, name: string) => packageLabel(c.store.get().mods, name);

export async function install(c: Context, mod: Mod): Promise<void> {
  if (busy(c)) return;
  const { store } = c;
  const gameId = store.get().selectedGameId;
  const answer = await askOffer(c);
  store.set({ installingPkg: mod.pkg, progress: { text: PREPARING, share: -1 } });
  try {
    const placed = (await c.call<string[] | null>('Install', gameId, mod.pkg)) ?? [];
    await refreshGameState(c);
    void checkUpdates(c);
    c.showMessage(installedText(mod.name, placed.length));
  } catch (err) {
    fail(c, err);
  }
  store.set({ installingPkg: '', progress: null });
  afterOffer(c, answer);
}

export function installedText(name: string, placed: number): string {
  const deps = placed - 1;
  if (deps < 1) return `${name} установлен`;
  return `${name} установлен вместе с ${deps} ${plural(deps, 'зависимостью', 'зависимостями', 'зависимостями')}`;
}

// Installs packages one after another under the one progress bar, with one
// browser offer for the whole run. skip is asked before each Install with
// the game's fresh installed map. A failure does not end the run: the next
// package may well install; finish gets the number of Installs done, the
// failures in order and the installed map before and after the run.
async function installEach(
  c: Context,
  names: string[],
  skip: (name: string, installed: Record<string, string>) => boolean,
  finish: (done: number, failures: Failure[], before: Record<string, string>, after: Record<string, string>) => void,
  keepOff: string[] = [],
): Promise<void> {
  if (busy(c) || names.length === 0) return;
  const { store } = c;
  const gameId = store.get().selectedGameId;
  const before = installedMap(store.get());
  let installed = before;
  const answer = await askOffer(c);
  let done = 0;
  const failures: Failure[] = [];
  for (const name of names) {
    if (skip(name, installed)) continue;
    store.set({ installingPkg: name, progress: { text: PREPARING, share: -1 } });
    try {
      await c.call<string[] | null>('Install', gameId, name);
      if (keepOff.some((n) => n.toLowerCase() === name.toLowerCase())) await switchOffAgain(c, gameId, name);
      done++;
    } catch (error) {
      failures.push({ name, error });
    }
    installed = (await refreshGameState(c, gameId))?.installed ?? installed;
  }
  finish(done, failures, before, installed);
  store.set({ installingPkg: '', progress: null });
  if (done > 0) void checkUpdates(c);
  afterOffer(c, answer);
}

// "Не удалось установить Ghost: такого мода нет в репозитории; Other: …"
function failuresText(c: Context, verb: string, failures: Failure[]): string {
  const items = failures.map((f) => `${label(c, f.name)}: ${failureReason(f.error, f.name)}`);
  return `Не удалось ${verb} ${items.join('; ')}`;
}

// The packages a run brought to another version, in the manifest's order.
export function changedPackages(before: Record<string, string>, after: Record<string, string>): string[] {
  return Object.keys(before).filter((name) => {
    const key = installedKey(after, name);
    return !!before[name] && !!key && !!after[key] && after[key] !== before[name];
  });
}

// Installs the explicit packages that bring the given updates (all pending
// ones by default); a package whose updates have all arrived meanwhile, with
// an earlier package of the run, is skipped. The message names every package
// that changed, the dependencies that came along too.
export async function updateAll(c: Context, only?: Update[]): Promise<void> {
  const s = c.store.get();
  const chosen = only ?? pendingUpdates(s);
  const plan = planUpdates(chosen, s.gameState, s.mods);
  const reasons = new Map(plan.map((p) => [p.name, p.reasons]));
  await installEach(
    c,
    plan.map((p) => p.name),
    (name, installed) => reasons.get(name)!.every((u) => arrived(u, installed)),
    (_, failures, before, after) => {
      const changed = changedPackages(before, after);
      const names = changed.map((n) => label(c, n));
      let text = '';
      if (changed.length === 1) text = `${names[0]} обновлён до ${after[installedKey(after, changed[0])!]}`;
      else if (changed.length > 1) text = `${modsDone(changed.length, 'Обновлён', 'Обновлено')}: ${names.join(', ')}`;
      if (failures.length === 0) return c.showMessage(text || modsDone(0, 'Обновлён', 'Обновлено'));
      const failed = failuresText(c, 'обновить', failures);
      c.showMessage(text ? `${text}. ${failed}` : failed, 'error');
    },
    [...reasons.keys()].filter((n) => isDisabled(s.gameState, n)),
  );
}

// One card's or panel's «Обновить»: an Install of the explicit package, or of
// those that bring a dependency's update.
export async function updateMod(c: Context, mod: Mod): Promise<void> {
  const u = updateOf(pendingUpdates(c.store.get()), mod.pkg);
  if (u) await updateAll(c, [u]);
}

// «Установить всё» of a shared list: the mods not installed yet, in the list's order.
export async function installList(c: Context, names: string[], off: string[] = []): Promise<void> {
  if (busy(c)) return;
  c.store.set({ importOpen: false });
  const missing = names.filter((n) => !isInstalled(installedMap(c.store.get()), n));
  await installEach(c, missing, (name, installed) => isInstalled(installed, name), (done, failures) => {
    const doneText = modsDone(done, 'Установлен', 'Установлено');
    if (failures.length === 0) return c.showMessage(doneText);
    const failed = failuresText(c, 'установить', failures);
    c.showMessage(done > 0 ? `${doneText}. ${failed}` : failed, 'error');
  }, off);
}

export async function uninstall(c: Context, mod: Pick<Mod, 'pkg' | 'name'>): Promise<void> {
  const gameId = c.store.get().selectedGameId;
  try {
    await c.call('Uninstall', gameId, mod.pkg);
  } catch (err) {
    fail(c, err);
    return;
  }
  await refreshGameState(c);
  void checkUpdates(c);
  c.showMessage(`${mod.name} удалён`);
  await offerUnused(c, gameId);
}

// The record's pkg is not compared: a dependency's line shows too.
export function onProgress(c: Context, p: Progress): void {
  if (!c.store.get().installingPkg || !p) return;
  c.store.set({ progress: { text: p.text, share: p.share } });
}
