import type { Mod, Progress, Update } from '../../types';
import { failureText } from '../failure';
import { isInstalled, packageLabel } from '../packages';
import { modsDone } from '../plural';
import { installedMap, pendingUpdates } from '../state';
import { arrived, planUpdates, updateOf } from '../updates';
import { checkUpdates, refreshGameState } from './catalogue';
import { fail, type Context } from './context';
import { afterOffer, askOffer } from './offer';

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
    c.showMessage(
      placed.length > 1
        ? `${mod.name} установлен вместе с зависимостями (${placed.length - 1})`
        : `${mod.name} установлен`,
    );
  } catch (err) {
    fail(c, err);
  }
  store.set({ installingPkg: '', progress: null });
  afterOffer(c, answer);
}

// Installs packages one after another under the one progress bar, with one
// browser offer for the whole run. skip is asked before each Install with
// the game's fresh installed map; the first failure ends the run, and what
// was installed before it stays. finish gets the number of Installs done.
async function installEach(
  c: Context,
  names: string[],
  skip: (name: string, installed: Record<string, string>) => boolean,
  finish: (done: number, failure: Failure | null, installed: Record<string, string>) => void,
): Promise<void> {
  if (busy(c) || names.length === 0) return;
  const { store } = c;
  const gameId = store.get().selectedGameId;
  let installed = installedMap(store.get());
  const answer = await askOffer(c);
  let done = 0;
  let failure: Failure | null = null;
  for (const name of names) {
    if (skip(name, installed)) continue;
    store.set({ installingPkg: name, progress: { text: PREPARING, share: -1 } });
    try {
      await c.call<string[] | null>('Install', gameId, name);
    } catch (error) {
      failure = { name, error };
      break;
    }
    done++;
    installed = (await refreshGameState(c, gameId))?.installed ?? installed;
  }
  finish(done, failure, installed);
  store.set({ installingPkg: '', progress: null });
  if (done > 0) void checkUpdates(c);
  afterOffer(c, answer);
}

// Installs the explicit packages that bring the given updates (all pending
// ones by default); a package whose updates have all arrived meanwhile, with
// an earlier package of the run, is skipped.
export async function updateAll(c: Context, only?: Update[]): Promise<void> {
  const s = c.store.get();
  const chosen = only ?? pendingUpdates(s);
  const plan = planUpdates(chosen, s.gameState, s.mods);
  const reasons = new Map(plan.map((p) => [p.name, p.reasons]));
  await installEach(
    c,
    plan.map((p) => p.name),
    (name, installed) => reasons.get(name)!.every((u) => arrived(u, installed)),
    (_, failure, installed) => {
      const count = chosen.filter((u) => arrived(u, installed)).length;
      const doneText = modsDone(count, 'Обновлён', 'Обновлено');
      if (failure) {
        const lead = count > 0 ? `${doneText}, но не удалось` : 'Не удалось';
        c.showMessage(`${lead} обновить ${label(c, failure.name)}. ${failureText(failure.error)}`, 'error');
      } else if (chosen.length === 1 && count === 1) {
        c.showMessage(`${label(c, chosen[0].name)} обновлён до ${chosen[0].latest}`);
      } else {
        c.showMessage(doneText);
      }
    },
  );
}

// One card's or panel's «Обновить»: an Install of the explicit package, or of
// those that bring a dependency's update.
export async function updateMod(c: Context, mod: Mod): Promise<void> {
  const u = updateOf(pendingUpdates(c.store.get()), mod.pkg);
  if (u) await updateAll(c, [u]);
}

// «Установить всё» of a shared list: the mods not installed yet, in the list's order.
export async function installList(c: Context, names: string[]): Promise<void> {
  if (busy(c)) return;
  c.store.set({ importOpen: false });
  const missing = names.filter((n) => !isInstalled(installedMap(c.store.get()), n));
  await installEach(c, missing, (name, installed) => isInstalled(installed, name), (done, failure) => {
    const doneText = modsDone(done, 'Установлен', 'Установлено');
    if (!failure) return c.showMessage(doneText);
    const lead = done > 0 ? `${doneText}, но не удалось` : 'Не удалось';
    c.showMessage(`${lead} установить ${label(c, failure.name)}. ${failureText(failure.error)}`, 'error');
  });
}

export async function uninstall(c: Context, mod: Mod): Promise<void> {
  try {
    await c.call('Uninstall', c.store.get().selectedGameId, mod.pkg);
  } catch (err) {
    fail(c, err);
    return;
  }
  await refreshGameState(c);
  void checkUpdates(c);
  c.showMessage(`${mod.name} удалён`);
}

// The record's pkg is not compared: a dependency's line shows too.
export function onProgress(c: Context, p: Progress): void {
  if (!c.store.get().installingPkg || !p) return;
  c.store.set({ progress: { text: p.text, share: p.share } });
}
