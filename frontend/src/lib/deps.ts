import type { GameState, Mod } from '../types';

// What needs what among the installed packages, by the dependencies the game
// folder's manifest recorded at install. Names are compared without regard to
// letter case: the catalogue and the repository may spell them differently.

const lower = (s: string) => s.toLowerCase();

export function isDisabled(gs: GameState | null, pkg: string): boolean {
  return (gs?.disabled ?? []).some((d) => lower(d) === lower(pkg));
}

// Installed name (as the manifest spells it) -> its recorded dependencies,
// all in lower case; null where none were recorded.
function graph(gs: GameState | null): Map<string, string[] | null> {
  const installed = gs?.installed ?? {};
  const deps = gs?.deps ?? {};
  const g = new Map<string, string[] | null>();
  for (const name of Object.keys(installed)) if (installed[name]) g.set(lower(name), deps[name]?.map(lower) ?? null);
  return g;
}

const spelling = (gs: GameState | null) => {
  const names = new Map<string, string>();
  for (const name of Object.keys(gs?.installed ?? {})) names.set(lower(name), name);
  return names;
};

// Everything the package needs, directly or not, that is installed.
export function needsOf(gs: GameState | null, pkg: string): string[] {
  const g = graph(gs);
  const seen = new Set<string>();
  const walk = (name: string) => {
    for (const d of g.get(name) ?? []) {
      if (seen.has(d) || !g.has(d)) continue;
      seen.add(d);
      walk(d);
    }
  };
  walk(lower(pkg));
  seen.delete(lower(pkg));
  const names = spelling(gs);
  return [...seen].map((d) => names.get(d)!);
}

// The installed packages that need this one directly («Нужен модам»).
export function neededBy(gs: GameState | null, pkg: string): string[] {
  const key = lower(pkg);
  const names = spelling(gs);
  return [...graph(gs)].filter(([name, deps]) => name !== key && deps?.includes(key)).map(([name]) => names.get(name)!);
}

// The switched-on packages that stop working when this one goes off: those
// that need it, directly or through another package.
export function brokenWithout(gs: GameState | null, pkg: string): string[] {
  return Object.keys(gs?.installed ?? {}).filter(
    (name) => lower(name) !== lower(pkg) && !isDisabled(gs, name) && needsOf(gs, name).some((d) => lower(d) === lower(pkg)),
  );
}

// The switched-off packages this one needs, to switch on with it.
export function offNeeds(gs: GameState | null, pkg: string): string[] {
  return needsOf(gs, pkg).filter((d) => isDisabled(gs, d));
}

// Installed libraries no package the player chose needs any more. A needed
// package without recorded dependencies might need anything: then none is
// certain. isLoader marks the game's mod loader, which is never offered.
export function unusedPackages(gs: GameState | null, isLoader: (name: string) => boolean): string[] {
  const g = graph(gs);
  const explicit = gs?.explicit ?? {};
  const needed = new Set(Object.keys(explicit).filter((n) => explicit[n] && g.has(lower(n))).map(lower));
  const walk = [...needed];
  while (walk.length > 0) {
    const deps = g.get(walk.pop()!);
    if (deps === null) return [];
    for (const d of deps ?? [])
      if (g.has(d) && !needed.has(d)) {
        needed.add(d);
        walk.push(d);
      }
  }
  return Object.keys(gs?.installed ?? {}).filter((n) => g.has(lower(n)) && !needed.has(lower(n)) && !isLoader(n));
}

// The installed tab: switched-off mods after the others, each group in catalogue order.
export function offLast(mods: Mod[], gs: GameState | null): Mod[] {
  if ((gs?.disabled ?? []).length === 0) return mods;
  return [...mods.filter((m) => !isDisabled(gs, m.pkg)), ...mods.filter((m) => isDisabled(gs, m.pkg))];
}

// Names as the player knows them: the catalogue's, else the package's own name.
export function modNames(names: string[], mods: Mod[]): string {
  return names
    .map((n) => mods.find((m) => lower(m.pkg) === lower(n))?.name ?? n.slice(n.indexOf('-') + 1))
    .join(', ');
}
