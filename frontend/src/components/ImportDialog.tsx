import { useEffect, useRef, useState } from 'preact/hooks';
import { isInstalled, packageLabel } from '../lib/packages';
import { useActions, usePage } from '../lib/page';
import { modsCount } from '../lib/plural';
import { decodeList, wrongGame, type Decoded } from '../lib/share';
import { installedMap } from '../lib/state';
import type { Game } from '../types';
import { Dialog } from './Dialog';
import { Icon } from './Icon';
import './CodeDialogs.css';

export function ImportDialog({ game }: { game: Game }) {
  const [games, mods, installed, busy] = usePage(
    (s) => [s.games, s.mods, installedMap(s), s.installingPkg !== ''] as const,
  );
  const { installList: onInstall, closeImport: onClose } = useActions();
  const field = useRef<HTMLTextAreaElement>(null);
  const [decoded, setDecoded] = useState<Decoded | null>(null);
  const asked = useRef(0);
  useEffect(() => {
    field.current?.focus({ preventScroll: true });
  }, []);

  async function read(text: string) {
    const mine = ++asked.current;
    const answer = text.trim() === '' ? null : await decodeList(text);
    if (mine === asked.current) setDecoded(answer);
  }

  const list = decoded?.list;
  const error = decoded?.error ?? (list ? wrongGame(list, game.id, games) : '');
  const shown = !error && list ? list.names : [];
  const have = (name: string) => isInstalled(installed, name);
  const missing = shown.filter((n) => !have(n));

  return (
    <Dialog class="code-dlg" labelledBy="import-title" onClose={onClose}>
      <div class="kicker">{game.name}</div>
      <h2 class="head dlg-title" id="import-title">
        Установить по коду
      </h2>
      <p class="dlg-text">Вставьте код списка модов, который прислал друг.</p>
      <textarea
        class="code-field"
        ref={field}
        rows={3}
        spellcheck={false}
        placeholder="DRV1-…"
        aria-label="Код списка модов"
        aria-invalid={!!error}
        aria-describedby={error ? 'import-error' : undefined}
        onInput={(e) => void read(e.currentTarget.value)}
      />
      {error && (
        <p class="code-error" id="import-error" role="alert">
          <Icon name="alert" size={16} />
          {error}
        </p>
      )}
      {shown.length > 0 && (
        <>
          <p class="code-sum">
            В списке {modsCount(shown.length)}, уже установлено: {shown.length - missing.length}
          </p>
          <ul class="deps code-list">
            {shown.map((n) => (
              <li key={n} class={have(n) ? 'have' : ''}>
                <span class="code-name">{packageLabel(mods, n)}</span>
                {have(n) ? (
                  <span class="code-mark">
                    <Icon name="check" size={14} />
                    Установлен
                  </span>
                ) : (
                  <span class="code-mark">Будет установлен</span>
                )}
              </li>
            ))}
          </ul>
        </>
      )}
      <div class="dlg-row">
        <button
          type="button"
          class="pill light"
          disabled={missing.length === 0 || busy}
          onClick={() => onInstall(shown)}
        >
          <Icon name="download" size={18} />
          {shown.length > 0 && missing.length === 0 ? 'Всё уже установлено' : 'Установить всё'}
        </button>
      </div>
    </Dialog>
  );
}
