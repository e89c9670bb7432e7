import { firstChar } from '../lib/mods';
import { shownName } from '../lib/names';

// An installed package the game's catalogue does not list (another game's
// mod brought by a code, one taken out of the catalogue): only what the
// manifest knows, and a way to remove it.
export function PlainCard({ pkg, version, disabled, onRemove }: {
  pkg: string;
  version: string;
  disabled: boolean;
  onRemove: (mod: { pkg: string; name: string }) => void;
}) {
  const dash = pkg.indexOf('-');
  const name = shownName(pkg.slice(dash + 1));
  const author = shownName(pkg.slice(0, dash));
  return (
    <div class="card plain">
      <span class="slot">
        <span class="head">{firstChar(name)}</span>
      </span>
      <span class="card-body">
        <span class="head card-name">
          <bdi>{name}</bdi>
        </span>
        <span class="card-desc">
          от <bdi>{author}</bdi> · версия {shownName(version, 24)}
        </span>
        <span class="card-meta">нет в каталоге этой игры</span>
      </span>
      <button
        type="button"
        class="pill small plain-remove"
        aria-label={`Удалить ${name}`}
        disabled={disabled}
        onClick={() => onRemove({ pkg, name })}
      >
        Удалить
      </button>
    </div>
  );
}
