import { useEffect, useRef } from 'preact/hooks';
import type { GameState, Mod } from '../types';
import { longDate } from '../lib/dates';
import { isDisabled, modNames, neededBy } from '../lib/deps';
import { dependencyList, rarityClass, rarityLabel } from '../lib/mods';
import { useConfigs } from '../lib/configEditor';
import { filesOf } from '../lib/configs';
import { useActions, usePage } from '../lib/page';
import { useSelect } from '../lib/useStore';
import { downloadsNoun } from '../lib/plural';
import { modUrl } from '../lib/site';
import { isLoaderPackage } from '../lib/packages';
import { canInstall as installable, installedMap, pendingUpdates, selectedGame } from '../lib/state';
import { updateOf } from '../lib/updates';
import { useReturnFocus } from '../lib/useReturnFocus';
import { Icon } from './Icon';
import { PackageSwitch } from './PackageSwitch';
import './ModDetails.css';

// A dependency's state in this game folder.
function depState(gs: GameState | null, dep: string): string {
  const name = dep.replace(/-\d+\.\d+\.\d+$/, '').toLowerCase();
  const installed = Object.keys(gs?.installed ?? {}).find((k) => k.toLowerCase() === name);
  if (!installed) return 'не установлена';
  return isDisabled(gs, installed) ? 'выключена' : 'установлена';
}

export function ModDetails({ mod, gameId }: { mod: Mod; gameId: string }) {
  const [installedVersion, update, busy, canInstall, gameState, mods, held, switchable] = usePage(
    (s) =>
      [
        installedMap(s)[mod.pkg] ?? '',
        updateOf(pendingUpdates(s), mod.pkg),
        s.installingPkg === mod.pkg,
        installable(s),
        s.gameState,
        s.mods,
        // Another mod installs: no switch meanwhile.
        s.installingPkg !== '' && s.installingPkg !== mod.pkg,
        !isLoaderPackage(selectedGame(s), mod.pkg),
      ] as const,
  );
  const { closeDetails: onClose, install: onInstall, updateMod: onUpdate, uninstall: onRemove, openUrl: onOpenAddress } =
    useActions();
  const { setPackageEnabled: onSwitch } = useActions();
  const configs = useConfigs();
  // An installed mod's details ask which config files it has.
  const hasSettings = useSelect(configs.store, (c) => c.gameId === gameId && filesOf(c.files, mod.pkg).length > 0);
  useEffect(() => {
    if (installedVersion) void configs.loadFiles(gameId);
  }, [mod.pkg, gameId, !!installedVersion]);
  const closeRef = useRef<HTMLButtonElement>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  useReturnFocus();
  // Keyboard users land inside the panel; a new mod starts at its top.
  useEffect(() => {
    closeRef.current?.focus({ preventScroll: true });
    panelRef.current?.scrollTo(0, 0);
  }, [mod.pkg]);

  const rawDeps = (mod.deps ?? []).filter((d) => !d.toLowerCase().startsWith('bepinex-bepinexpack'));
  const deps = dependencyList(rawDeps);
  const users = installedVersion ? neededBy(gameState, mod.pkg) : [];
  const shots = mod.shots ?? [];
  const rar = rarityLabel(mod.rarity);
  return (
    <>
      <div class="backdrop" onClick={onClose} />
      <div class={`details ${rarityClass(mod.rarity)}`} role="dialog" aria-label={mod.name} ref={panelRef}>
        <button type="button" class="x" aria-label="Закрыть описание" onClick={onClose} ref={closeRef}>
          <Icon name="close" />
        </button>
        <div class="d-head">
          <span class="slot d-slot">
            {mod.icon && <img src={mod.icon} alt="" width={76} height={76} decoding="async" />}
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
                <button type="button" class="d-main" disabled={busy || held || !canInstall} onClick={() => onUpdate(mod)}>
                  {busy ? <span class="spin dark-spin" aria-hidden="true" /> : <Icon name="refresh" size={18} />}
                  {busy ? 'Обновляю…' : `Обновить до ${update.latest}`}
                </button>
              ) : (
                <span class="d-badge">
                  <Icon name="check" size={16} />
                  Установлен · {installedVersion}
                </span>
              )}
              {switchable && (
                <PackageSwitch mod={mod} on={!isDisabled(gameState, mod.pkg)} disabled={busy || held} onSwitch={onSwitch} />
              )}
              {hasSettings && (
                <button type="button" class="ghost" onClick={() => void configs.open(gameId, mod.pkg)}>
                  Настройки
                </button>
              )}
              <button type="button" class="ghost" disabled={busy} onClick={() => onRemove(mod)}>
                <Icon name="trash" size={16} />
                Удалить
              </button>
            </>
          ) : (
            <button type="button" class="d-main" disabled={busy || held || !canInstall} onClick={() => onInstall(mod)}>
              {busy ? <span class="spin dark-spin" aria-hidden="true" /> : <Icon name="download" size={18} />}
              {busy ? 'Устанавливаю…' : 'Установить'}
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
            <p class="d-hint">Дравна установит их сама вместе с модом.</p>
            <ul class="deps">
              {deps.map((d, i) => (
                <li key={i}>
                  <Icon name="layers" size={14} />
                  {d}
                  <span class="dep-state">{depState(gameState, rawDeps[i])}</span>
                </li>
              ))}
            </ul>
          </>
        )}
        {users.length > 0 && (
          <>
            <h3 class="head deps-head">
              Нужен модам <span>{users.length}</span>
            </h3>
            <p class="d-hint">{modNames(users, mods)}</p>
          </>
        )}
      </div>
    </>
  );
}
