// Records as the native side sends them. Lists may arrive as null.

// A package that forms the game's mod loader, and the folder it goes to.
export interface Modloader {
  id: string;
  root: string;
}

export interface Game {
  id: string;
  name: string;
  ru?: string;
  cover?: string;
  hero?: string;
  blurb?: string;
  mods: number;
  steamId?: string;
  steamFolder?: string;
  exe?: string[] | null;
  loader?: string;
  supported: boolean;
  modloaders?: Modloader[] | null;
}

export interface Mod {
  slug: string;
  name: string;
  author: string;
  pkg: string;
  version: string;
  desc: string;
  lang?: string;
  icon?: string;
  dl?: number;
  dlText: string;
  rarity: string;
  lib: boolean;
  tags?: string[] | null;
  deps?: string[] | null;
  updated?: string;
  shots?: string[] | null;
}

export interface GameState {
  path: string;
  found: boolean;
  manual: boolean;
  bepinex: boolean;
  modsEnabled: boolean;
  installed: Record<string, string> | null;
  explicit: Record<string, boolean> | null;
  proton?: '' | 'ready' | 'first-run'; // Linux: the game's Proton prefix and its winhttp override
  disabled?: string[] | null; // the switched-off packages
  deps?: Record<string, string[] | null> | null; // each package's recorded dependencies; null: none recorded
}

export interface AppInfo {
  version: string;
  lastGame: string;
}

export interface Progress {
  pkg: string;
  text: string;
  share: number;
}

export interface Offer {
  show: boolean;
  link: string;
}

export interface YandexEvent {
  state: string;
  share: number;
}

// One package of the game folder whose newest release differs from the installed one.
export interface Update {
  name: string;
  installed: string;
  latest: string;
  explicit: boolean;
}

// One plugin or patcher that failed in the game's last run, from BepInEx's log.
export interface LogProblem {
  kind: 'missing-dependency' | 'incompatible' | 'duplicate' | 'exception' | 'patcher';
  plugin: string;
  version: string;
  guid: string;
  package: string; // the installed package it belongs to, '' when unknown
  need: string; // the GUID it needs or conflicts with
  needVersion: string;
  found: string; // the version of `need` that is there
  detail: string;
  lines: string[] | null;
}

// What BepInEx/LogOutput.log says about the last run (GameReport).
export interface GameReport {
  log: boolean;
  started: boolean;
  version: string;
  logTime: string;
  stale: boolean;
  unseen: boolean; // newer than the previous answer's log
  running: boolean;
  loaded: number;
  unityLog: boolean; // exceptions in plugins reach the log
  system: string;
  problems: LogProblem[] | null;
  tail: string[] | null; // home folder shortened, user name taken out
}

// One mod of another manager's profile (ImportProfile).
export interface ProfileMod {
  name: string;
  version: string;
  enabled: boolean;
  missing: boolean; // the repository does not know it
}

export interface ProfileView {
  name: string;
  mods: ProfileMod[] | null;
  configs: string[] | null; // "BepInEx/config/..." under the game folder
  refused: string[] | null; // the profile's other files, never applied
}

export interface ConfigsApplied {
  applied: string[] | null;
  refused: string[] | null;
}
