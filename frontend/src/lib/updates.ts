import type { GameState, Mod, Update } from '../types';
import { findPackage, installedKey } from './packages';

const lower = (s: string) => s.toLowerCase();

export function updateOf(updates: Update[], pkg: string): Update | undefined {
  return findPackage(updates, pkg, (u) => u.name);
}

// The packages the player chose, in the manifest's order.
export function explicitNames(gameState: GameState | null): string[] {
  const installed = gameState?.installed ?? {};
  const explicit = gameState?.explicit ?? {};
  return Object.keys(installed).filter((name) => installed[name] && explicit[name] === true);
}

// "Ns-Name-1.2.3" -> "ns-name"; a dependency's version is never honoured.
const depName = (dep: string) => lower(dep.replace(/-\d+\.\d+\.\d+$/, ''));

// Everything the catalogue says a package pulls in, directly or not. A package
// the catalogue does not list pulls in nothing that the page could know of.
function reach(pkg: string, deps: Map<string, string[]>): Set<string> {
  const seen = new Set<string>();
  const walk = (name: string) => {
    for (const d of deps.get(name) ?? []) {
      if (seen.has(d)) continue;
      seen.add(d);
      walk(d);
    }
  };
  walk(lower(pkg));
  return seen;
}

// One Install of an explicit package, and the updates it is meant to bring.
export interface PlannedInstall {
  name: string;
  reasons: Update[];
}

// The explicit packages to install so that the given updates arrive, in the
// order of the updates. A dependency's update goes to the explicit packages
// that pull it in by the catalogue; when none is known to, to every explicit
// package, since an Install brings a package's whole tree to the newest releases.
export function planUpdates(updates: Update[], gameState: GameState | null, mods: Mod[]): PlannedInstall[] {
  const explicit = explicitNames(gameState);
  const deps = new Map(mods.map((m) => [lower(m.pkg), (m.deps ?? []).map(depName)]));
  const reaches = new Map(explicit.map((name) => [name, reach(name, deps)]));
  const plan = new Map<string, PlannedInstall>();
  const add = (name: string, u: Update) => {
    const entry = plan.get(name) ?? { name, reasons: [] };
    entry.reasons.push(u);
    plan.set(name, entry);
  };
  for (const u of updates) {
    const own = findPackage(explicit, u.name, (name) => name);
    if (own || u.explicit) {
      add(own ?? u.name, u);
      continue;
    }
    const pullers = explicit.filter((name) => reaches.get(name)!.has(lower(u.name)));
    for (const name of pullers.length > 0 ? pullers : explicit) add(name, u);
  }
  return [...plan.values()];
}

// Whether a version differs from the one an update started from: the update
// arrived (or the package went away), so an Install for it would be wasted.
export function arrived(u: Update, installed: Record<string, string>): boolean {
  const key = installedKey(installed, u.name);
  return !key || installed[key] !== u.installed;
}
