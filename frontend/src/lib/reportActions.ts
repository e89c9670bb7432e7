// The notice about the game's last run: asked when a game page opens, and
// after a start from Дравна on each background refresh until the game's
// process has come and gone. Nothing leaves the machine but the clipboard.
import { createContext } from 'preact';
import type { GameReport, GameState, Mod } from '../types';
import type { CallFn } from './actions';
import type { ConfigDocument } from './configs';
import { failureText } from './failure';
import type { MessageKind } from './messages';
import { helpText, noticeKind, type ReportAction, type ReportContext } from './report';
import { installedMap, pendingUpdates, selectedGame, type PageState } from './state';
import type { Store } from './store';

export interface ReportShown {
  gameId: string;
  report: GameReport;
  notStarted: boolean;
  // The help text, shown in a field when the clipboard refused it.
  copyText: string;
}

export interface ReportDeps {
  call: CallFn;
  store: Store<PageState>;
  showMessage: (text: string, kind?: MessageKind) => void;
  install: (mod: Mod) => Promise<void>;
  openFolder: () => Promise<void>;
  refreshGameState: () => Promise<GameState | null>;
  clipboard?: { writeText(text: string): Promise<void> };
  now?: () => number;
}

const CORE_CONFIG = 'BepInEx/config/BepInEx.cfg';

// How long a start is watched for the game's process to show up (polls of 8 s).
export const WATCH_POLLS = 75;

export function reportContext(s: PageState): ReportContext {
  return { mods: s.mods, installed: installedMap(s), updates: pendingUpdates(s) };
}

export function createReportActions(d: ReportDeps) {
  const { call, store } = d;
  const now = d.now ?? Date.now;
  let watch: { gameId: string; launched: number; seenRunning: boolean; polls: number } | null = null;
  let checked = '';

  async function ask(gameId: string): Promise<GameReport | null> {
    try {
      return await call<GameReport>('GameReport', gameId);
    } catch {
      // No report is no news: the notice simply does not show.
      return null;
    }
  }

  function show(gameId: string, report: GameReport, launched?: number) {
    const s = store.get();
    if (s.selectedGameId !== gameId) return;
    const kind = noticeKind(report, s.gameState, launched);
    if (kind) store.set({ report: { gameId, report, notStarted: kind === 'not-started', copyText: '' } });
  }

  async function check(): Promise<void> {
    const gameId = store.get().selectedGameId;
    if (!gameId) return;
    const report = await ask(gameId);
    if (report) show(gameId, report);
  }

  // Called on every change of the page's state: a game page whose state has
  // arrived is checked once per opening.
  function onState() {
    const s = store.get();
    if (!s.gameState?.found || s.selectedGameId === checked) {
      if (!s.gameState) checked = '';
      return;
    }
    checked = s.selectedGameId;
    void check();
  }
  store.subscribe(onState);

  function launched() {
    const gameId = store.get().selectedGameId;
    if (gameId) watch = { gameId, launched: now(), seenRunning: false, polls: 0 };
  }

  async function poll(): Promise<void> {
    const w = watch;
    if (!w) return;
    // Another game's page, or a game that never showed up, ends the watch.
    if (store.get().selectedGameId !== w.gameId || (++w.polls > WATCH_POLLS && !w.seenRunning)) {
      watch = null;
      return;
    }
    const report = await ask(w.gameId);
    if (!report || watch !== w) return;
    if (report.running) {
      w.seenRunning = true;
      return;
    }
    if (!w.seenRunning && !report.unseen) return;
    watch = null;
    show(w.gameId, report, w.seenRunning ? w.launched : undefined);
  }

  const shown = () => store.get().report;

  // Straight from the click, so the web view counts the write as the player's.
  async function copy(): Promise<void> {
    const s = store.get();
    const r = shown();
    const game = selectedGame(s);
    if (!r || !game) return;
    const text = helpText({
      game,
      version: s.version,
      gameState: s.gameState,
      disabled: (s.gameState as { disabled?: string[] | null } | null)?.disabled,
      report: r.report,
      notStarted: r.notStarted,
      context: reportContext(s),
    });
    try {
      if (!d.clipboard) throw new Error('no clipboard');
      await d.clipboard.writeText(text);
      d.showMessage('Сведения скопированы — вставьте их в чат поддержки');
    } catch {
      store.set({ report: { ...r, copyText: text } });
    }
  }

  // One value of BepInEx.cfg, changed by the config editor's own operations:
  // SetConfig writes only over the file as Config last read it.
  async function enableUnityLog(): Promise<void> {
    const r = shown();
    if (!r) return;
    try {
      const { modified } = await call<ConfigDocument>('Config', r.gameId, CORE_CONFIG);
      await call('SetConfig', r.gameId, CORE_CONFIG, [{ section: 'Logging.Disk', key: 'WriteUnityLog', value: 'true' }], modified);
    } catch (err) {
      d.showMessage(failureText(err), 'error');
      return;
    }
    const now = shown();
    if (now) store.set({ report: { ...now, report: { ...now.report, unityLog: true } } });
    d.showMessage('Подробный журнал включён — он заработает со следующего запуска');
  }

  async function disable(pkg: string): Promise<void> {
    const r = shown();
    if (!r) return;
    try {
      await call('SetPackageEnabled', r.gameId, pkg, false);
    } catch (err) {
      d.showMessage(failureText(err), 'error');
      return;
    }
    await d.refreshGameState();
    d.showMessage(`${pkg} выключен`);
  }

  async function act(a: ReportAction): Promise<void> {
    if (a.kind === 'install') return d.install(a.mod);
    if (a.kind === 'disable') return disable(a.pkg);
    return d.openFolder();
  }

  return {
    launched,
    poll,
    check,
    copy,
    enableUnityLog,
    act,
    dismiss: () => store.set({ report: null }),
  };
}

export type ReportActions = ReturnType<typeof createReportActions>;

// Given around the page beside the page's own context; absent in tests of other components.
export const ReportActionsContext = createContext<ReportActions | null>(null);
