import { describe, expect, it } from 'vitest';
import type { Game } from '../types';
import { groupGames, matchesGame } from './games';

const game = (id: string, name: string, ru: string | undefined, supported = true): Game => ({
  id,
  name,
  ru,
  mods: 1,
  supported,
});

const valheim = game('valheim', 'Valheim', 'ВАЛЬХЕЙМ');
const lethal = game('lethal', 'Lethal Company', 'Летал Компани');
const peak = game('peak', 'PEAK', undefined, false);
const repo = game('repo', 'R.E.P.O.', 'Репо');
const schedule = game('schedule', 'Schedule I', 'Шедул', false);
const all = [valheim, lethal, peak, repo, schedule];

describe('matchesGame', () => {
  it.each([
    ['', valheim, true],
    ['val', valheim, true],
    ['вальх', valheim, true], // lower-case Cyrillic against a capitalised Russian name
    ['ЛЕТАЛ', lethal, true],
    ['valheim ', valheim, true], // the space between name and ru
    ['valheim  ', valheim, false],
    ['peak ', peak, true], // missing ru still leaves the space
    ['peak x', peak, false],
    [' ', repo, true], // a lone space is typed text too
    ['company', valheim, false],
  ])('%j in %s -> %s', (q, g, want) => {
    expect(matchesGame(g, q)).toBe(want);
  });
});

describe('groupGames', () => {
  const shape = (groups: ReturnType<typeof groupGames>) => groups.map((g) => [g.title, g.games.map((x) => x.id)]);

  it('without found ids puts the supported games under "Игры"', () => {
    expect(shape(groupGames(all, '', []))).toEqual([
      ['Игры', ['valheim', 'lethal', 'repo']],
      ['Скоро', ['peak', 'schedule']],
    ]);
  });

  it('moves found games first and retitles the second group', () => {
    expect(shape(groupGames(all, '', ['repo', 'valheim']))).toEqual([
      ['На компьютере', ['valheim', 'repo']],
      ['Другие игры', ['lethal']],
      ['Скоро', ['peak', 'schedule']],
    ]);
  });

  it('drops empty groups after filtering and keeps the list order', () => {
    expect(shape(groupGames(all, 'е', ['lethal']))).toEqual([
      ['На компьютере', ['lethal']],
      ['Другие игры', ['valheim', 'repo']],
      ['Скоро', ['schedule']],
    ]);
    expect(shape(groupGames(all, 'ничего', ['lethal']))).toEqual([]);
  });
});
