import type { ConfigsApplied, ProfileView } from '../../types';
import { failureText } from '../failure';
import { modsDone, plural } from '../plural';
import { profileRows, toInstall } from '../profile';
import { installedMap, type ProfileShown } from '../state';
import { checkUpdates, refreshGameState } from './catalogue';
import { fail, type Context } from './context';
import { PREPARING } from './install';
import { afterOffer, askOffer } from './offer';

// Profiles of the other managers: a profile code or a .r2z read into the
// import dialog (nothing written), its mods installed on «Установить всё»,
// its configs on a second yes; our own list sent as a code or a file.

const busy = (c: Context) => !!c.store.get().installingPkg || c.session.preparing;

function setProfile(c: Context, change: Partial<ProfileShown> | null): void {
  c.store.set((s) => ({ profile: change && s.profile ? { ...s.profile, ...change } : null }));
}

// Reads a key or a .r2z path; an older read's answer is dropped.
export async function importProfile(c: Context, source: string): Promise<void> {
  const gameId = c.store.get().selectedGameId;
  c.store.set({ importOpen: true, profile: { source, loading: true, view: null, error: '', askConfigs: false } });
  let view: ProfileView | null = null;
  let error = '';
  try {
    view = await c.call<ProfileView>('ImportProfile', gameId, source);
  } catch (err) {
    error = failureText(err);
  }
  if (c.store.get().profile?.source !== source) return;
  setProfile(c, { loading: false, view, error });
}

export const forgetProfile = (c: Context) => setProfile(c, null);

// «Установить всё»: the missing mods one after another, going on past a
// failure; a mod the profile has switched off is switched off after its
// install. The failures are named together at the end.
export async function installProfile(c: Context): Promise<void> {
  const shown = c.store.get().profile;
  if (busy(c) || !shown?.view) return;
  const { store } = c;
  const gameId = store.get().selectedGameId;
  const rows = toInstall(profileRows(shown.view, installedMap(store.get()), store.get().mods));
  const answer = await askOffer(c);
  const failed: string[] = [];
  let done = 0;
  for (const row of rows) {
    store.set({ installingPkg: row.name, progress: { text: PREPARING, share: -1 } });
    try {
      await c.call('Install', gameId, row.name);
      done++;
      if (!row.enabled) await c.call('SetPackageEnabled', gameId, row.name, false);
    } catch (err) {
      failed.push(`${row.label} (${failureText(err)})`);
    }
  }
  store.set({ installingPkg: '', progress: null });
  await refreshGameState(c, gameId);
  if (done > 0) void checkUpdates(c);
  afterOffer(c, answer);
  const doneText = modsDone(done, 'Установлен', 'Установлено');
  if (failed.length > 0) c.showMessage(`${doneText}. Не удалось: ${failed.join('; ')}`, 'error');
  else c.showMessage(doneText);
  if ((shown.view.configs ?? []).length > 0) setProfile(c, { askConfigs: true });
  else store.set({ importOpen: false, profile: null });
}

export const configsQuestion = (n: number) =>
  `Настройки из профиля: ${n} ${plural(n, 'файл', 'файла', 'файлов')} — заменить мои?`;

// The player's answer to the configs question.
export async function answerConfigs(c: Context, replace: boolean): Promise<void> {
  const shown = c.store.get().profile;
  c.store.set({ importOpen: false, profile: null });
  if (!replace || !shown?.view) return;
  try {
    const r = await c.call<ConfigsApplied>(
      'ApplyProfileConfigs',
      c.store.get().selectedGameId,
      shown.source,
      shown.view.configs ?? [],
    );
    const applied = (r.applied ?? []).length;
    const refused = r.refused ?? [];
    const text = `Заменено ${applied} ${plural(applied, 'файл', 'файла', 'файлов')} настроек, старые сохранены рядом (.bak-)`;
    if (refused.length > 0) c.showMessage(`${text}. Не заменены: ${refused.join('; ')}`, 'error');
    else c.showMessage(text);
  } catch (err) {
    fail(c, err);
  }
}

// «Код для других менеджеров»: the key is shown, and copied where the web view lets us.
export async function exportCode(c: Context): Promise<void> {
  let key: string;
  try {
    key = await c.call<string>('ExportProfile', c.store.get().selectedGameId);
  } catch (err) {
    return fail(c, err);
  }
  try {
    if (!c.clipboard) throw new Error('no clipboard');
    await c.clipboard.writeText(key);
    c.showMessage(`Код профиля скопирован: ${key}`);
  } catch {
    c.store.set({ shareCode: key });
  }
}

export async function saveProfile(c: Context): Promise<void> {
  try {
    const path = await c.call<string>('ChooseProfileFile', true);
    if (!path) return;
    await c.call('SaveProfile', c.store.get().selectedGameId, path);
    c.showMessage(`Профиль сохранён: ${path}`);
  } catch (err) {
    fail(c, err);
  }
}

export async function openProfileFile(c: Context): Promise<void> {
  let path: string;
  try {
    path = await c.call<string>('ChooseProfileFile', false);
  } catch (err) {
    return fail(c, err);
  }
  if (path) await importProfile(c, path);
}

// A .r2z dropped on the window.
export function onProfileDropped(c: Context, e: { path: string }): void {
  if (busy(c) || !e?.path) return;
  void importProfile(c, e.path);
}
