import type { Game } from '../types';

export function matchesGame(game: Game, query: string): boolean {
  if (query === '') return true;
  // Used as typed: a trailing space still has to match the space after the name.
  const text = `${game.name} ${game.ru ?? ''}`.toLowerCase();
  return text.includes(query.toLowerCase());
}

export interface GameGroup {
  key: 'found' | 'other' | 'soon';
  title: string;
  games: Game[];
}

export function groupGames(games: Game[], query: string, foundIds: string[]): GameGroup[] {
  const found = new Set(foundIds);
  const shown = games.filter((g) => matchesGame(g, query));
  const groups: GameGroup[] = [
    { key: 'found', title: 'На компьютере', games: shown.filter((g) => found.has(g.id)) },
    {
      key: 'other',
      title: foundIds.length > 0 ? 'Другие игры' : 'Игры',
      games: shown.filter((g) => g.supported && !found.has(g.id)),
    },
    { key: 'soon', title: 'Скоро', games: shown.filter((g) => !g.supported) },
  ];
  return groups.filter((g) => g.games.length > 0);
}
