import type { Game } from '../types';
import { firstChar } from '../lib/mods';
import { modsCount } from '../lib/plural';

interface Props {
  game: Game;
  current: boolean;
  found: boolean;
  onSelect: (id: string) => void;
}

export function GameItem({ game, current, found, onSelect }: Props) {
  const cls = `game${current ? ' current' : ''}${game.supported ? '' : ' soon'}`;
  return (
    <button
      type="button"
      class={cls}
      data-game={game.id}
      title={game.name}
      aria-current={current ? 'true' : undefined}
      onClick={() => onSelect(game.id)}
    >
      <span class="game-tile">
        {game.cover ? (
          <img src={game.cover} alt="" width={38} height={38} decoding="async" />
        ) : (
          <span class="head">{firstChar(game.name)}</span>
        )}
      </span>
      <span class="game-text">
        <span class="game-name">{game.name}</span>
        <span class="game-sub">{game.supported ? modsCount(game.mods) : 'скоро в Дравне'}</span>
      </span>
      {found && <span class="game-dot" role="img" aria-label="Игра установлена" title="Игра установлена" />}
    </button>
  );
}
