import type { AppInfo, Game, GameState, Mod, Update } from '../../types';
import { failureText } from '../failure';
import { PAGE_SIZE } from '../mods';
import { canInstall } from '../state';
import { fail, type Context } from './context';

// The games, the selected game's catalogue and state, and what the hero's buttons do to it.

// Answers the fresh state of the game, or null when it could not be read.
export async function refreshGameState(c: Context, id = c.store.get().selectedGameId): Promise<GameState | null> {
  if (!id) return null;
  try {
    const gameState = await c.call<GameState>('GameState', id);
    if (c.store.get().selectedGameId === id) c.store.set({ gameState });
    return gameState;
  } catch {
    // The previous state stays; the background refresh tries again.
    return null;
  }
}

// Asked when a game page opens and after installs and removals, never on
// the background refresh: each call asks the repository about every package.
export async function checkUpdates(c: Context): Promise<void> {
  const s = c.store.get();
  const id = s.selectedGameId;
  if (!id || !canInstall(s)) return;
  const mine = ++c.session.updatesAsked;
  try {
    const updates = (await c.call<Update[] | null>('Updates', id)) ?? [];
    if (mine === c.session.updatesAsked && c.store.get().selectedGameId === id) c.store.set({ updates });
  } catch {
    // The marks stay as they were: an update check is no action of the player's.
  }
}

// Selecting the game already shown does nothing, unless its load failed: then it retries.
export async function selectGame(c: Context, id: string): Promise<void> {
  const { store } = c;
  const now = store.get();
  if (id === now.selectedGameId && !now.modsError) return;
  const mine = ++c.session.selection;
  // Back to the top first, so the skeletons do not show at the old game's scroll position.
  c.scrollContentTop?.();
  store.set({
    selectedGameId: id,
    openMod: null,
    modQuery: '',
    tab: 'catalogue',
    visibleCount: PAGE_SIZE,
    mods: [],
    gameState: null,
    updates: [],
    modsLoading: true,
    modsError: '',
  });
  const [mods, state] = await Promise.allSettled([
    c.call<Mod[] | null>('Mods', id),
    c.call<GameState>('GameState', id),
  ]);
  if (mine !== c.session.selection) return;
  if (mods.status === 'fulfilled' && state.status === 'fulfilled') {
    store.set({ mods: mods.value ?? [], gameState: state.value });
    void checkUpdates(c);
  } else {
    const err = mods.status === 'rejected' ? mods.reason : (state as PromiseRejectedResult).reason;
    fail(c, err);
    store.set({ modsError: failureText(err) });
  }
  store.set({ modsLoading: false });
  c.scrollContentTop?.();
}

export async function startUp(c: Context): Promise<void> {
  const { store } = c;
  store.set({ loading: true, loadError: '' });
  let games: Game[];
  let info: AppInfo;
  try {
    const answers = await Promise.all([c.call<Game[] | null>('Games'), c.call<AppInfo>('Info')]);
    games = answers[0] ?? [];
    info = answers[1];
  } catch (err) {
    store.set({ loadError: failureText(err), loading: false });
    return;
  }
  store.set({ games, version: info?.version ?? '' });
  const first = games.find((g) => g.id === info?.lastGame) ?? games[0];
  c.call<string[] | null>('FoundGames').then(
    (ids) => store.set({ foundIds: ids ?? [] }),
    () => {},
  );
  if (first) await selectGame(c, first.id);
  store.set({ loading: false });
}

export async function backgroundRefresh(c: Context): Promise<void> {
  const { store } = c;
  if (store.get().installingPkg) return;
  try {
    const ids = (await c.call<string[] | null>('FoundGames')) ?? [];
    if (ids.join(',') !== store.get().foundIds.join(',')) store.set({ foundIds: ids });
  } catch {
    // Found ids stay as they were.
  }
  const s = store.get();
  if (s.selectedGameId && !s.gameState?.found) await refreshGameState(c);
}

export async function chooseFolder(c: Context): Promise<void> {
  let folder: string;
  try {
    folder = await c.call<string>('ChooseFolder', c.store.get().selectedGameId);
  } catch (err) {
    fail(c, err);
    return;
  }
  if (!folder) return;
  await refreshGameState(c);
  void checkUpdates(c);
  c.showMessage('Папка игры сохранена');
}

export async function toggleMods(c: Context): Promise<void> {
  const { gameState, selectedGameId } = c.store.get();
  if (!gameState) return;
  try {
    await c.call('SetModsEnabled', selectedGameId, !gameState.modsEnabled);
  } catch (err) {
    fail(c, err);
    return;
  }
  await refreshGameState(c);
  c.showMessage(c.store.get().gameState?.modsEnabled ? 'Моды включены' : 'Моды выключены — игра запустится без них');
}

// A call about the selected game whose only answer the player sees is a failure (Launch, OpenFolder).
export async function gameCall(c: Context, method: string): Promise<void> {
  try {
    await c.call(method, c.store.get().selectedGameId);
  } catch (err) {
    fail(c, err);
  }
}
