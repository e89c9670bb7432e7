import { Icon } from './Icon';
import './Screens.css';

// The catalogue answered, but with no games: a blank window would look broken.
export function NoGamesScreen({ onRefresh }: { onRefresh: () => void }) {
  return (
    <main class="screen">
      <div class="screen-box">
        <h1 class="screen-title">Список игр пуст</h1>
        <div>Сервер Дравны не прислал ни одной игры. Обычно это ненадолго — обновите список чуть позже.</div>
        <button type="button" class="pill" onClick={onRefresh}>
          <Icon name="refresh" size={16} />
          Обновить
        </button>
      </div>
    </main>
  );
}
