import { useEffect, useRef, useState } from 'preact/hooks';
import { isInstalled, packageLabel } from '../lib/packages';
import { useActions, usePage } from '../lib/page';
import { modsCount } from '../lib/plural';
import { configsQuestion } from '../lib/actions/profiles';
import { MARK_TEXT, profileRows, recogniseCode, toInstall } from '../lib/profile';
import { decodeList, wrongGame, type Decoded } from '../lib/share';
import { installedMap, type ProfileShown } from '../lib/state';
import type { Game, Mod } from '../types';
import { Dialog } from './Dialog';
import { Icon } from './Icon';
import './CodeDialogs.css';

// Another manager's profile: its mods with their marks, then the configs question.
function ProfilePart({ profile, mods, installed, busy }: {
  profile: ProfileShown;
  mods: Mod[];
  installed: Record<string, string>;
  busy: boolean;
}) {
  const { installProfile, answerConfigs } = useActions();
  if (profile.loading) return <p class="code-sum" role="status">Загружаю профиль…</p>;
  if (profile.error)
    return (
      <p class="code-error" id="import-error" role="alert">
        <Icon name="alert" size={16} />
        {profile.error}
      </p>
    );
  const view = profile.view;
  if (!view) return null;
  const configs = view.configs ?? [];
  if (profile.askConfigs)
    return (
      <div class="profile-configs">
        <p class="code-sum">{configsQuestion(configs.length)}</p>
        <ul class="deps code-list">
          {configs.map((p) => (
            <li key={p}>
              <span class="code-name">{p}</span>
            </li>
          ))}
        </ul>
        <div class="dlg-row">
          <button type="button" class="pill light" onClick={() => void answerConfigs(true)}>
            Заменить
          </button>
          <button type="button" class="pill" onClick={() => void answerConfigs(false)}>
            Оставить мои
          </button>
        </div>
      </div>
    );
  const rows = profileRows(view, installed, mods);
  const todo = toInstall(rows);
  return (
    <>
      <p class="code-sum">
        {view.name ? `«${view.name}»: в профиле` : 'В профиле'} {modsCount(rows.length)}, уже установлено:{' '}
        {rows.filter((r) => r.mark === 'installed').length}
      </p>
      <p class="dlg-text">Версии из профиля не закрепляются: Дравна ставит новейшие.</p>
      <ul class="deps code-list">
        {rows.map((r) => (
          <li key={r.name} class={r.mark === 'installed' ? 'have' : r.mark}>
            <span class="code-name">
              {r.label}
              {!r.enabled && ' (выключен)'}
            </span>
            <span class="code-mark">
              {r.mark === 'installed' && <Icon name="check" size={14} />}
              {MARK_TEXT[r.mark]}
            </span>
          </li>
        ))}
      </ul>
      <div class="dlg-row">
        <button type="button" class="pill light" disabled={todo.length === 0 || busy} onClick={() => void installProfile()}>
          <Icon name="download" size={18} />
          {todo.length === 0 ? 'Нечего устанавливать' : 'Установить всё'}
        </button>
      </div>
    </>
  );
}

export function ImportDialog({ game }: { game: Game }) {
  const [games, mods, installed, busy, profile] = usePage(
    (s) => [s.games, s.mods, installedMap(s), s.installingPkg !== '', s.profile] as const,
  );
  const { installList: onInstall, closeImport: onClose, importProfile, forgetProfile, openProfileFile } = useActions();
  const field = useRef<HTMLTextAreaElement>(null);
  const [decoded, setDecoded] = useState<Decoded | null>(null);
  const asked = useRef(0);
  useEffect(() => {
    field.current?.focus({ preventScroll: true });
  }, []);

  async function read(text: string) {
    const mine = ++asked.current;
    const code = recogniseCode(text);
    if (code.kind === 'profile') {
      setDecoded(null);
      if (profile?.source !== code.key) void importProfile(code.key);
      return;
    }
    if (profile) forgetProfile();
    const answer = code.kind === 'none' ? null : await decodeList(text);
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
      <p class="dlg-text">Вставьте код списка модов от друга: код Дравны (DRV1-…) или код профиля другого менеджера.</p>
      <textarea
        class="code-field"
        ref={field}
        rows={3}
        spellcheck={false}
        placeholder="DRV1-… или 0196de8b-…"
        aria-label="Код списка модов"
        aria-invalid={!!error || !!profile?.error}
        aria-describedby={error || profile?.error ? 'import-error' : undefined}
        onInput={(e) => void read(e.currentTarget.value)}
      />
      {profile && <ProfilePart profile={profile} mods={mods} installed={installed} busy={busy} />}
      {!profile && error && (
        <p class="code-error" id="import-error" role="alert">
          <Icon name="alert" size={16} />
          {error}
        </p>
      )}
      {!profile && shown.length > 0 && (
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
                  <span class="code-mark">
                    {list?.off?.includes(n) ? 'Будет установлен выключенным' : 'Будет установлен'}
                  </span>
                )}
              </li>
            ))}
          </ul>
        </>
      )}
      {!profile && (
        <div class="dlg-row">
          <button
            type="button"
            class="pill light"
            disabled={missing.length === 0 || busy}
            onClick={() => onInstall(shown, list?.off ?? [])}
          >
            <Icon name="download" size={18} />
            {shown.length > 0 && missing.length === 0 ? 'Всё уже установлено' : 'Установить всё'}
          </button>
          <button type="button" class="pill" disabled={busy} onClick={() => void openProfileFile()}>
            Открыть .r2z
          </button>
        </div>
      )}
    </Dialog>
  );
}
