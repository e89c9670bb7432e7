import { useEffect, useState } from 'preact/hooks';
import { useActions, usePage } from '../lib/page';
import { encodeList } from '../lib/share';
import { pendingUpdates } from '../lib/state';
import { explicitNames } from '../lib/updates';
import type { Game } from '../types';
import { Icon } from './Icon';
import './InstalledBar.css';

// The share code is made ahead, so the click can hand it to the clipboard at
// once: the web views accept a write only while they count the click as the
// player's gesture.
function useShareCode(gameId: string, names: string[]): string {
  const key = names.join('\n');
  const [code, setCode] = useState('');
  useEffect(() => {
    let live = true;
    setCode('');
    if (names.length > 0)
      encodeList({ gameId, names }).then(
        (c) => live && setCode(c),
        () => {},
      );
    return () => {
      live = false;
    };
  }, [gameId, key]);
  return code;
}

export function InstalledBar({ game }: { game: Game }) {
  const actions = useActions();
  const [gameState, busy, updates] = usePage(
    (s) => [s.gameState, s.installingPkg !== '', pendingUpdates(s).length] as const,
  );
  const names = explicitNames(gameState);
  const code = useShareCode(game.id, names);
  return (
    <div class="ibar">
      {updates > 0 && (
        <div class="ibar-upd" role="status">
          <span>
            Доступны обновления: <b class="num">{updates}</b>
          </span>
          <button type="button" class="pill small light" disabled={busy} onClick={actions.updateAll}>
            <Icon name="refresh" size={16} />
            Обновить всё
          </button>
        </div>
      )}
      <div class="ibar-share">
        <button
          type="button"
          class="pill small"
          disabled={!code}
          title={names.length > 0 ? 'Скопировать код списка для друзей' : 'Сначала установите моды'}
          onClick={() => void actions.shareList(code)}
        >
          <Icon name="link" size={16} />
          Поделиться списком
        </button>
        <button type="button" class="pill small" disabled={busy} onClick={actions.openImport}>
          <Icon name="download" size={16} />
          Установить по коду
        </button>
      </div>
    </div>
  );
}
