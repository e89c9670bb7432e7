// What the page makes of GameReport: the notice's title, a Russian
// explanation and a fitting action per problem, and the text for a chat.
import type { Game, GameReport, GameState, LogProblem, Mod, Update } from '../types';
import { plural } from './plural';
import { updateOf } from './updates';

export type ReportAction =
  | { kind: 'install'; label: string; mod: Mod }
  | { kind: 'disable'; label: string; pkg: string }
  | { kind: 'folder'; label: string };

export interface Explained {
  text: string;
  detail: string;
  actions: ReportAction[];
}

export interface ReportContext {
  mods: Mod[];
  installed: Record<string, string>;
  updates: Update[];
}

export const NOT_STARTED = 'BepInEx не запустился — проверьте, что моды включены';
export const PROTON_HINT =
  'Игра идёт через Proton: сначала запустите её один раз через Steam и проверьте, что строка о первом запуске пропала.';
export const UNITY_LOG_HINT = 'Падения отдельных модов при запуске сейчас не видны: BepInEx не записывает их в журнал.';
export const TAIL_LINES = 60;

// Letters and digits in lower case: "Ship Lib", "ShipLib" and "ship_lib" meet.
const key = (s: string) => s.toLowerCase().replace(/[^\p{L}\p{N}]/gu, '');

// The catalogue's mod that a plugin GUID names: "com.mirelle.shiplib" ->
// the mod called "ShipLib" (or whose package is "Mirelle-ShipLib").
export function modForGuid(mods: Mod[], guid: string): Mod | undefined {
  const last = key(guid.split('.').pop() ?? '');
  const whole = key(guid);
  if (!whole) return undefined;
  const keys = (m: Mod) => [key(m.name), key(m.pkg.slice(m.pkg.indexOf('-') + 1)), key(m.pkg)];
  return mods.find((m) => keys(m).some((k) => k === whole)) ?? (last.length >= 3 ? mods.find((m) => keys(m).includes(last)) : undefined);
}

// "2.0" -> "2.0 или новее"; a range that is no plain version stays as it is.
export function versionText(v: string): string {
  if (!v) return '';
  return /^v?\d[\w.+-]*$/.test(v) ? `${v.replace(/^v/, '')} или новее` : `версии ${v}`;
}

// How many mods the problems are about: one plugin with two missing libraries counts once.
export function failedCount(problems: LogProblem[]): number {
  return new Set(problems.map((p) => p.plugin)).size;
}

export function noticeTitle(problems: LogProblem[]): string {
  const n = failedCount(problems);
  return `При последнем запуске ${n} ${plural(n, 'мод', 'мода', 'модов')} ${plural(n, 'не загрузился', 'не загрузились', 'не загрузились')}`;
}

const installed = (ctx: ReportContext, mod: Mod) =>
  Object.keys(ctx.installed).some((k) => k.toLowerCase() === mod.pkg.toLowerCase());

function needAction(ctx: ReportContext, mod: Mod | undefined, update: boolean): ReportAction[] {
  if (!mod) return [];
  const label = update || installed(ctx, mod) ? 'Обновить' : 'Установить';
  return [{ kind: 'install', label, mod }];
}

// «Обновить» when a newer release waits, «Выключить» when the package is known.
function ownActions(p: LogProblem, ctx: ReportContext): ReportAction[] {
  if (!p.package) return [];
  const actions: ReportAction[] = [];
  const mod = ctx.mods.find((m) => m.pkg.toLowerCase() === p.package.toLowerCase());
  if (mod && updateOf(ctx.updates, mod.pkg)) actions.push({ kind: 'install', label: 'Обновить', mod });
  actions.push({ kind: 'disable', label: 'Выключить', pkg: p.package });
  return actions;
}

export function explain(p: LogProblem, ctx: ReportContext): Explained {
  const name = p.plugin || p.guid;
  const lib = modForGuid(ctx.mods, p.need);
  const libName = lib?.name ?? p.need;
  switch (p.kind) {
    case 'missing-dependency':
      if (!p.need)
        return { text: `${name} не загрузился: не загрузилась библиотека, которая ему нужна`, detail: '', actions: [] };
      return {
        text: `${name} не загрузился: нужна библиотека ${libName}${p.needVersion ? ' ' + versionText(p.needVersion) : ''}`,
        detail: '',
        actions: needAction(ctx, lib, false),
      };
    case 'incompatible':
      if (!p.needVersion)
        return {
          text: `${name} не загрузился: он несовместим с ${libName} — выключите один из них`,
          detail: '',
          actions: ownActions(p, ctx).filter((a) => a.kind === 'disable'),
        };
      return {
        text: `${name} не загрузился: нужна библиотека ${libName} ${versionText(p.needVersion)}${p.found ? `, а установлена ${p.found}` : ''}`,
        detail: '',
        actions: needAction(ctx, lib, true),
      };
    case 'duplicate':
      return {
        text: `${name} установлен дважды — загружена копия ${p.detail || name}, лишнюю удалите из папки игры`,
        detail: '',
        actions: [{ kind: 'folder', label: 'Открыть папку' }],
      };
    case 'exception':
      return { text: `${name} упал при запуске — обновите мод или выключите его`, detail: p.detail, actions: ownActions(p, ctx) };
    case 'patcher':
      return { text: `Патчер ${name} не сработал — обновите мод или выключите его`, detail: p.detail, actions: ownActions(p, ctx) };
    default:
      return { text: `${name}: ${p.detail}`, detail: '', actions: [] };
  }
}

// When the page shows the notice for a report.
// launched: the moment the game was started from Дравна, when its process
// was seen and has ended since.
export type NoticeKind = 'problems' | 'not-started' | null;

export function noticeKind(report: GameReport, gs: GameState | null, launched?: number): NoticeKind {
  if (report.running || !gs?.bepinex || !gs.modsEnabled) return null;
  if (launched !== undefined && (!report.log || Date.parse(report.logTime) < launched - 1000)) return 'not-started';
  if (!report.unseen || report.stale) return null;
  if (!report.started) return 'not-started';
  return (report.problems ?? []).length > 0 ? 'problems' : null;
}

export interface HelpInput {
  game: Game;
  version: string;
  gameState: GameState | null;
  // Switched-off packages, where the native side tells them.
  disabled?: string[] | null;
  report: GameReport;
  notStarted: boolean;
  context: ReportContext;
}

// The compact report for a chat. The native side has already taken the home
// folder and the user name out of the log's lines; the game folder itself is
// never written here.
export function helpText(h: HelpInput): string {
  const { report, gameState } = h;
  const off = new Set((h.disabled ?? []).map((n) => n.toLowerCase()));
  const proton = gameState?.proton ? ' (Proton)' : '';
  const when = report.logTime ? new Date(report.logTime).toLocaleString('ru-RU') : '';
  const out = [
    `Игра: ${h.game.name}`,
    `Дравна: ${h.version || '—'}`,
    `Система: ${report.system || '—'}${proton}`,
    `BepInEx: ${report.version || 'не найден в журнале'}${report.started ? '' : ', не запустился'}`,
    `Журнал: ${report.log ? `${when}${report.stale ? ' (до последней установки)' : ''}` : 'нет'}; загружено модов: ${report.loaded}`,
    `Моды ${gameState?.modsEnabled ? 'включены' : 'выключены'}:`,
  ];
  const mods = Object.entries(gameState?.installed ?? {}).sort(([a], [b]) => a.localeCompare(b));
  for (const [name, v] of mods) out.push(`- ${name} ${v}${off.has(name.toLowerCase()) ? ' (выключен)' : ''}`);
  const problems = report.problems ?? [];
  out.push(problems.length || h.notStarted ? 'Что не так:' : 'Ошибок загрузки в журнале нет');
  if (h.notStarted) out.push(`- ${NOT_STARTED}`);
  for (const p of problems) {
    const e = explain(p, h.context);
    out.push(`- ${e.text}${p.guid ? ` [${p.guid}]` : ''}${p.package ? ` (${p.package})` : ''}`);
    if (e.detail) out.push(`  ${e.detail}`);
  }
  const tail = (report.tail ?? []).slice(-TAIL_LINES);
  if (tail.length) out.push(`Журнал, последние строки (${tail.length}):`, ...tail);
  return out.join('\n');
}
