import type { Actions } from '../lib/actions';
import { useActions, usePage } from '../lib/page';
import type { Game, GameState } from '../types';
import { guideUrl } from '../lib/site';
import { Icon } from './Icon';
import './Hero.css';

interface Props {
  game: Game;
  gameState: GameState | null;
  actions: Actions;
}

function Warning({ text }: { text: string }) {
  return (
    <span class="warn">
      <Icon name="alert" size={15} />
      {text}
    </span>
  );
}

function HeroActions({ game, gameState, actions }: Props) {
  if (!game.supported)
    return (
      <>
        <Warning text="Ставить моды для этой игры клиент пока не умеет" />
        <button type="button" class="pill" onClick={() => actions.openUrl(guideUrl(game.id))}>
          Инструкция на сайте
        </button>
      </>
    );
  if (!gameState) return null;
  if (!gameState.found)
    return (
      <>
        <Warning text="Игра не найдена в Steam" />
        <button type="button" class="pill" onClick={actions.chooseFolder}>
          <Icon name="folder" size={16} />
          Указать папку
        </button>
      </>
    );
  const on = gameState.modsEnabled;
  return (
    <>
      <button type="button" class="pill light play" onClick={actions.launch}>
        <Icon name="play" size={18} />
        Играть
      </button>
      {gameState.bepinex && (
        <button type="button" class={`pill switch${on ? ' on' : ''}`} role="switch" aria-checked={on} onClick={actions.toggleMods}>
          <span class="track" aria-hidden="true">
            <span class="knob" />
          </span>
          {on ? 'Моды включены' : 'Моды выключены'}
        </button>
      )}
      <button
        type="button"
        class="pill round"
        aria-label="Открыть папку игры"
        title={gameState.path}
        onClick={actions.openFolder}
      >
        <Icon name="folder" size={16} />
      </button>
    </>
  );
}

export function Hero({ game }: { game: Game }) {
  const gameState = usePage((s) => s.gameState);
  const actions = useActions();
  const picture = game.hero || game.cover || '';
  return (
    <section class="hero">
      {picture && <img class="hero-pic" src={picture} alt="" />}
      <div class="hero-shade" />
      <div class="hero-body">
        <div class="kicker">Моды для игры</div>
        <h1 class="head hero-title">{game.name}</h1>
        {game.blurb && <p class="hero-blurb">{game.blurb}</p>}
        <div class="hero-actions">
          <HeroActions game={game} gameState={gameState} actions={actions} />
        </div>
        {game.supported && gameState?.proton === 'first-run' && (
          <p class="hero-note">Запустите игру один раз через Steam — после этого моды заработают.</p>
        )}
      </div>
    </section>
  );
}
