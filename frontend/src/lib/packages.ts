import type { Game, Mod } from '../types';

// The manifest, the catalogue and a shared list may each spell a package in
// another letter case; every lookup by package name goes through here.
export function findPackage<T>(items: readonly T[], name: string, nameOf: (item: T) => string): T | undefined {
  const key = name.toLowerCase();
  return items.find((item) => nameOf(item).toLowerCase() === key);
}

// The manifest's own spelling of a package, or undefined when it has none.
export function installedKey(installed: Record<string, string>, name: string): string | undefined {
  return findPackage(Object.keys(installed), name, (k) => k);
}

// Whether the manifest holds the package with a version, in any spelling.
export function isInstalled(installed: Record<string, string>, name: string): boolean {
  const present = Object.keys(installed).filter((k) => installed[k]);
  return findPackage(present, name, (k) => k) !== undefined;
}

// A package as the player knows it: the catalogue's name, else the full name.
export function packageLabel(mods: readonly Mod[], name: string): string {
  return findPackage(mods, name, (m) => m.pkg)?.name ?? name;
}

// Whether the package is one of the game's mod loader packages, which go on
// and off with «Моды включены», never by a switch of their own. The game names
// them: Valheim's loader is not the one Lethal Company has.
export function isLoaderPackage(game: Game | null, pkg: string): boolean {
  return findPackage(game?.modloaders ?? [], pkg, (l) => l.id) !== undefined;
}

// The installed packages that no catalogue mod stands for (another game's
// mod from a code, one taken out of the catalogue): the installed tab shows
// them as plain cards, so they can still be removed. The mod loader is no
// such package: it goes on and off with «Моды включены», never away.
export function strayPackages(installed: Record<string, string>, mods: readonly Mod[], game: Game | null): string[] {
  const listed = new Set(mods.map((m) => m.pkg));
  return Object.keys(installed).filter((name) => !!installed[name] && !listed.has(name) && !isLoaderPackage(game, name));
}
