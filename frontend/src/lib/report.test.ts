import { describe, expect, it } from 'vitest';
import type { Game, GameReport, GameState, LogProblem, Mod } from '../types';
import { explain, helpText, modForGuid, noticeKind, noticeTitle, NOT_STARTED, versionText, type ReportContext } from './report';

const mod = (name: string, pkg: string): Mod => ({ slug: name, name, author: '', pkg, version: '1.0.0', desc: '', dlText: '', rarity: '', lib: true });
const MODS = [mod('ShipLib', 'Mirelle-ShipLib'), mod('MoreEmotes', 'Kovrik-MoreEmotes'), mod('Lighting Lib', 'Frost-LightingLib')];

const problem = (p: Partial<LogProblem>): LogProblem => ({
  kind: 'exception', plugin: 'X', version: '1.0', guid: '', package: '', need: '', needVersion: '', found: '', detail: '', lines: [], ...p,
});
const ctx = (installed: Record<string, string> = {}, updates: ReportContext['updates'] = []): ReportContext => ({ mods: MODS, installed, updates });
const labels = (e: ReturnType<typeof explain>) => e.actions.map((a) => a.label);

describe('explanations', () => {
  const cases: Array<[string, Partial<LogProblem>, ReportContext, string, string[]]> = [
    ['a missing library the catalogue has',
      { kind: 'missing-dependency', plugin: 'LethalLib', need: 'com.mirelle.shiplib', needVersion: '2.0' }, ctx(),
      'LethalLib не загрузился: нужна библиотека ShipLib 2.0 или новее', ['Установить']],
    ['the same library installed, too old (BepInEx 5 says "missing")',
      { kind: 'missing-dependency', plugin: 'LethalLib', need: 'com.mirelle.shiplib', needVersion: '2.0' }, ctx({ 'Mirelle-ShipLib': '1.4.0' }),
      'LethalLib не загрузился: нужна библиотека ShipLib 2.0 или новее', ['Обновить']],
    ['a library nobody knows, without a version',
      { kind: 'missing-dependency', plugin: 'Snow Trails', need: 'com.example.weathercore' }, ctx(),
      'Snow Trails не загрузился: нужна библиотека com.example.weathercore', []],
    ['a dependency that did not load itself',
      { kind: 'missing-dependency', plugin: 'Storm Eye' }, ctx(),
      'Storm Eye не загрузился: не загрузилась библиотека, которая ему нужна', []],
    ['an incompatible version with what is there',
      { kind: 'incompatible', plugin: 'Lantern Plus', need: 'com.example.lightinglib', needVersion: '2.0.0', found: '1.8.3' }, ctx(),
      'Lantern Plus не загрузился: нужна библиотека Lighting Lib 2.0.0 или новее, а установлена 1.8.3', ['Обновить']],
    ['a range that is no plain version',
      { kind: 'incompatible', plugin: 'Cloth', need: 'com.x.mesh', needVersion: '>=1.0.0 <2.0.0' }, ctx(),
      'Cloth не загрузился: нужна библиотека com.x.mesh версии >=1.0.0 <2.0.0', []],
    ['incompatible with another mod',
      { kind: 'incompatible', plugin: 'Night Owl', need: 'com.example.earlybird', package: 'A-NightOwl' }, ctx(),
      'Night Owl не загрузился: он несовместим с com.example.earlybird — выключите один из них', ['Выключить']],
    ['a duplicate',
      { kind: 'duplicate', plugin: 'More Emotes', detail: 'More Emotes 1.3.1' }, ctx(),
      'More Emotes установлен дважды — загружена копия More Emotes 1.3.1, лишнюю удалите из папки игры', ['Открыть папку']],
    ['an exception of a known package with an update',
      { kind: 'exception', plugin: 'MoreEmotes', package: 'Kovrik-MoreEmotes', detail: 'NullReferenceException: x' },
      ctx({}, [{ name: 'Kovrik-MoreEmotes', installed: '1.0.0', latest: '1.1.0', explicit: true }]),
      'MoreEmotes упал при запуске — обновите мод или выключите его', ['Обновить', 'Выключить']],
    ['an exception of an unknown package', { kind: 'exception', plugin: 'Storm Caller' }, ctx(),
      'Storm Caller упал при запуске — обновите мод или выключите его', []],
    ['a patcher', { kind: 'patcher', plugin: 'FogPatcher.Patcher', package: 'A-Fog' }, ctx(),
      'Патчер FogPatcher.Patcher не сработал — обновите мод или выключите его', ['Выключить']],
  ];
  for (const [name, p, c, text, actions] of cases)
    it(name, () => {
      const e = explain(problem(p), c);
      expect(e.text).toBe(text);
      expect(labels(e)).toEqual(actions);
    });

  it('the install action carries the catalogue mod, the switch its package', () => {
    const e = explain(problem({ kind: 'missing-dependency', need: 'com.mirelle.shiplib' }), ctx());
    expect(e.actions[0]).toMatchObject({ kind: 'install', mod: { pkg: 'Mirelle-ShipLib' } });
    const off = explain(problem({ kind: 'exception', package: 'Kovrik-MoreEmotes' }), ctx());
    expect(off.actions).toEqual([{ kind: 'disable', label: 'Выключить', pkg: 'Kovrik-MoreEmotes' }]);
  });

  it('titles count mods, not problems, in the right form', () => {
    const two = [problem({ plugin: 'A' }), problem({ plugin: 'A', kind: 'missing-dependency' }), problem({ plugin: 'B' })];
    expect(noticeTitle(two)).toBe('При последнем запуске 2 мода не загрузились');
    expect(noticeTitle([problem({})])).toBe('При последнем запуске 1 мод не загрузился');
    expect(noticeTitle('ABCDE'.split('').map((plugin) => problem({ plugin })))).toBe('При последнем запуске 5 модов не загрузились');
  });

  it('finds the catalogue mod of a GUID by name or package, never by a short piece', () => {
    expect(modForGuid(MODS, 'com.mirelle.shiplib')?.name).toBe('ShipLib');
    expect(modForGuid(MODS, 'Frost-LightingLib')?.name).toBe('Lighting Lib');
    expect(modForGuid(MODS, 'com.x.ab')).toBeUndefined();
    expect(modForGuid(MODS, '')).toBeUndefined();
    expect(versionText('v2.0')).toBe('2.0 или новее');
  });
});

const report = (r: Partial<GameReport> = {}): GameReport => ({
  log: true, started: true, version: '5.4.23.2', logTime: '2026-03-02T11:08:54Z', stale: false, unseen: true, running: false,
  loaded: 3, unityLog: false, system: 'Linux', problems: [problem({})], tail: [], ...r,
});
const state = (g: Partial<GameState> = {}): GameState => ({
  path: '/home/ivan/.steam/steam/steamapps/common/Frostline', found: true, manual: false, bepinex: true, modsEnabled: true,
  installed: { 'Frost-StormCaller': '0.9.1', 'Mirelle-ShipLib': '1.4.0' }, explicit: {}, proton: '', ...g,
});

describe('when the notice shows', () => {
  const launched = Date.parse('2026-03-02T12:00:00Z');
  const cases: Array<[string, GameReport, GameState | null, number | undefined, string | null]> = [
    ['a new log with problems', report(), state(), undefined, 'problems'],
    ['a log seen before', report({ unseen: false }), state(), undefined, null],
    ['a log older than the last install', report({ stale: true }), state(), undefined, null],
    ['the game still runs', report({ running: true }), state(), undefined, null],
    ['a new log without problems', report({ problems: [] }), state(), undefined, null],
    ['a new log where the chainloader never started', report({ started: false }), state(), undefined, 'not-started'],
    ['mods switched off: BepInEx was not meant to start', report({ started: false }), state({ modsEnabled: false }), undefined, null],
    ['a start from Дравна that left the log as it was', report({ unseen: false }), state(), launched, 'not-started'],
    ['a start from Дравна and no log at all', report({ log: false, logTime: '' }), state(), launched, 'not-started'],
    ['a start from Дравна that wrote a healthy log', report({ logTime: '2026-03-02T12:00:30Z', problems: [] }), state(), launched, null],
    ['no game state yet', report(), null, undefined, null],
  ];
  for (const [name, r, gs, at, kind] of cases) it(name, () => expect(noticeKind(r, gs, at)).toBe(kind));
});

describe('the text for a chat', () => {
  const game: Game = { id: 'frostline', name: 'Frostline', mods: 0, supported: true };
  const input = (r: GameReport, gs = state()) => ({
    game, version: '0.1.0', gameState: gs, disabled: ['frost-stormcaller'], report: r, notStarted: false, context: ctx(),
  });

  it('holds the game, versions, system, mods with their switches, problems and the log lines', () => {
    const tail = Array.from({ length: 70 }, (_, i) => `line ${i}`);
    const text = helpText(input(report({ tail, problems: [problem({ plugin: 'Storm Caller', guid: 'com.x.storm', package: 'Frost-StormCaller', detail: 'NullReferenceException: boom' })] }), state({ proton: 'ready' })));
    expect(text).toContain('Игра: Frostline');
    expect(text).toContain('Дравна: 0.1.0');
    expect(text).toContain('Система: Linux (Proton)');
    expect(text).toContain('BepInEx: 5.4.23.2');
    expect(text).toContain('Моды включены:\n- Frost-StormCaller 0.9.1 (выключен)\n- Mirelle-ShipLib 1.4.0\n');
    expect(text).toContain('- Storm Caller упал при запуске — обновите мод или выключите его [com.x.storm] (Frost-StormCaller)\n  NullReferenceException: boom');
    expect(text).toContain('Журнал, последние строки (60):\nline 10\n');
    expect(text.endsWith('line 69')).toBe(true);
    expect(text).not.toContain('line 9\n');
  });

  it('never carries the game folder or the player\'s name', () => {
    const text = helpText(input(report({ tail: ['[Info   :   BepInEx] ~/x by <имя>'] })));
    expect(text).not.toContain('/home/ivan');
    expect(text).not.toContain('ivan');
    expect(text).not.toContain(state().path);
  });

  it('says so when BepInEx did not start', () => {
    const text = helpText({ ...input(report({ started: false, version: '', problems: [] })), notStarted: true });
    expect(text).toContain(`- ${NOT_STARTED}`);
    expect(text).toContain('BepInEx: не найден в журнале, не запустился');
  });
});
