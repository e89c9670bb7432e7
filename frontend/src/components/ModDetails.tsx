import { useEffect, useRef } from 'preact/hooks';
import type { Mod } from '../types';
import { longDate } from '../lib/dates';
import { dependencyList, rarityClass, rarityLabel } from '../lib/mods';
import { useActions, usePage } from '../lib/page';
import { downloadsNoun } from '../lib/plural';
import { modUrl } from '../lib/site';
import { canInstall as installable, installedMap, pendingUpdates } from '../lib/state';
import { updateOf } from '../lib/updates';
import { useReturnFocus } from '../lib/useReturnFocus';
import { Icon } from './Icon';
import './ModDetails.css';

export function ModDetails({ mod, gameId }: { mod: Mod; gameId: string }) {
  const [installedVersion, update, busy, canInstall] = usePage(
    (s) =>
      [
        installedMap(s)[mod.pkg] ?? '',
        updateOf(pendingUpdates(s), mod.pkg),
        s.installingPkg === mod.pkg,
        installable(s),
      ] as const,
  );
  const { closeDetails: onClose, install: onInstall, updateMod: onUpdate, uninstall: onRemove, openUrl: onOpenAddress } =
    useActions();
  const closeRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  useReturnFocus();
  // Keyboard users land inside the panel; a new mod starts at its top.
  useEffect(() => {
    closeRef.current?.focus({ preventScroll: true });
    panelRef.current?.scrollTo(0, 0);
  }, [mod.pkg]);

  const deps = dependencyList(mod.deps);
  const shots = mod.shots ?? [];
  const rar = rarityLabel(mod.rarity);
  return (
    <>
      <div class="backdrop" onClick={onClose} />
      <div class={`details ${rarityClass(mod.rarity)}`} role="dialog" aria-label={mod.name} ref={panelRef}>
        <button type="button" class="x" aria-label="Закрыть" onClick={onClose} ref={closeRef}>
          <Icon name="close" />
        </button>
        <div class="d-head">
          <span class="slot d-slot">
            {mod.icon && <img src={mod.icon} alt="" />}
            <span class="corner" />
          </span>
          <div class="d-title">
            <h2 class="head">{mod.name}</h2>
            <div class="d-author">от {mod.author}</div>
          </div>
        </div>
        <div class="facts">
          {rar && (
            <span class="fact rar">
              <i />
              {rar}
            </span>
          )}
          <span class="fact">
            <b class="num">{mod.dlText}</b>&nbsp;{downloadsNoun(mod.dlText)}
          </span>
          {mod.version && (
            <span class="fact">
              Версия&nbsp;<b>{mod.version}</b>
            </span>
          )}
          {mod.updated && (
            <span class="fact">
              Обновлён&nbsp;<b>{longDate(mod.updated)}</b>
            </span>
          )}
          {(mod.tags ?? []).map((t) => (
            <span class="fact" key={t}>
              {t}
            </span>
          ))}
        </div>
        <div class="d-actions">
          {installedVersion ? (
            <>
              {update ? (
                <button type="button" class="d-main" disabled={busy || !canInstall} onClick={() => onUpdate(mod)}>
                  {busy ? <span class="spin dark-spin" aria-hidden="true" /> : <Icon name="refresh" size={18} />}
                  {busy ? 'Обновляю…' : `Обновить до ${update.latest}`}
                </button>
              ) : (
                <span class="d-badge">
                  <Icon name="check" size={16} />
                  Установлен · {installedVersion}
                </span>
              )}
              <button type="button" class="ghost" disabled={busy} onClick={() => onRemove(mod)}>
                <Icon name="trash" size={16} />
                Удалить
              </button>
            </>
          ) : (
            <button type="button" class="d-main" disabled={busy || !canInstall} onClick={() => onInstall(mod)}>
              {busy ? <span class="spin dark-spin" aria-hidden="true" /> : <Icon name="download" size={18} />}
              {busy ? 'Ставлю…' : 'Установить'}
            </button>
          )}
          <button
            type="button"
            class="ghost round"
            title="Открыть на сайте"
            aria-label="Открыть на сайте"
            onClick={() => onOpenAddress(modUrl(gameId, mod.slug))}
          >
            <Icon name="link" size={16} />
          </button>
        </div>
        {update && installedVersion && <p class="d-note">Сейчас установлена версия {installedVersion}.</p>}
        {!canInstall && !installedVersion && (
          <p class="d-note">Сначала найдите игру на компьютере — кнопка «Указать папку» вверху.</p>
        )}
        <p class="d-desc">{mod.desc}</p>
        {shots.length > 0 && (
          <div class="shots">
            {shots.map((src, i) => (
              <img key={i} src={src} alt="" loading="lazy" />
            ))}
          </div>
        )}
        {deps.length > 0 && (
          <>
            <h3 class="head deps-head">
              Нужны для работы <span>{deps.length}</span>
            </h3>
            <p class="d-hint">Дравна поставит их сама вместе с модом.</p>
            <ul class="deps">
              {deps.map((d, i) => (
                <li key={i}>
                  <Icon name="layers" size={14} />
                  {d}
                </li>
              ))}
            </ul>
          </>
        )}
      </div>
    </>
  );
}
