// GameReport in the mock: a log without news, or (option `report`) a
// fresh log of Lethal Company's last run with three failed mods.
import type { GameReport } from '../types';

const QUIET: GameReport = {
  log: true,
  started: true,
  version: '5.4.2100',
  logTime: '2026-03-02T11:08:54Z',
  stale: false,
  unseen: false,
  running: false,
  loaded: 4,
  unityLog: false,
  system: 'Windows',
  problems: [],
  tail: [],
};

export function mockReport(gameId: string, withProblems: boolean): GameReport {
  if (!withProblems || gameId !== 'lethal-company') return QUIET;
  const line = (level: string, text: string) => `[${level.padEnd(7)}:   BepInEx] ${text}`;
  const missing = line('Error', 'Could not load [LethalLib 0.16.0] because it has missing dependencies: com.mirelle.shiplib (v2.0 or newer)');
  const tail = [
    line('Message', 'BepInEx 5.4.2100 - Lethal Company'),
    line('Message', 'Chainloader started'),
    missing,
    line('Info', 'Loading [MoreCompany 0.9.1]'),
    '[Error  : Unity Log] NullReferenceException: Object reference not set to an instance of an object',
    'MoreCompany.Plugin.Awake () loading ~/.config/morecompany.json',
    line('Message', 'Chainloader startup complete'),
  ];
  return {
    ...QUIET,
    unseen: true,
    problems: [
      { kind: 'missing-dependency', plugin: 'LethalLib', version: '0.16.0', guid: 'evaisa.lethallib', package: '', need: 'com.mirelle.shiplib', needVersion: '2.0', found: '', detail: '', lines: [missing] },
      { kind: 'exception', plugin: 'MoreCompany', version: '0.9.1', guid: 'me.swipez.melonloader.morecompany', package: 'Kovrik-MoreCompany', need: '', needVersion: '', found: '', detail: 'NullReferenceException: Object reference not set to an instance of an object', lines: tail.slice(4, 6) },
    ],
    tail,
  };
}
